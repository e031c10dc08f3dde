// The named events through which the hook library, inside the setup manager's process, tells
// this program what it saw. This program may run elevated while the setup manager does not:
// each event's security lets a process of the same user, also at medium integrity, open it
// for waiting and setting (SYNCHRONIZE | EVENT_MODIFY_STATE) and for nothing more.
#pragma once

#include "fw/Handle.h"

#include <windows.h>

// The rights the hook library opens a watch event with, and all that the event grants.
constexpr DWORD kWatchEventRights = SYNCHRONIZE | EVENT_MODIFY_STATE;

// Creates the auto-reset, non-signalled event pszName; null on failure.
CHandle CreateWatchEvent(const wchar_t* pszName);
