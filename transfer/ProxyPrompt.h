// The system's credential prompt for a proxy that asks for one, with the program's notice
// beside it while it is open (the user interface gives it: CTransferContext::OpenProxyNotice).
#pragma once

#include "fw/HttpFile.h"

#include <windows.h>

// Shows the prompt for the request, owned by hParentWnd (may be null); returns its result
// (ERROR_INTERNET_FORCE_RETRY when the request should be sent again).
DWORD AskProxyCredential(CHttpFile& file, HWND hParentWnd);
