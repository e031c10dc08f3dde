// Answers by which a server or a proxy refuses access, which the user must hear as such
// (a refused password is not a connection failure).
#pragma once

#include "fw/String.h"

#include <windows.h>

// Whether an answer's status says the server (401, 403) or a proxy (407) refused access.
bool IsAccessRefusal(DWORD dwStatus);
// The log text of such a refusal, naming the status.
CString RefusalText(DWORD dwStatus);
