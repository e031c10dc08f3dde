// The question the update check asks when the user pressed Cancel in its progress window.
#pragma once

#include <windows.h>

class CWinApp;
class ICheckProgress;

// When pProgress is given and its Cancel request is set, asks "Do you want to cancel the
// software installation?". TRUE for Yes (the request stays set); after No the request is
// cleared and the result is FALSE, as it is when nothing was requested.
BOOL AskStopUpdateCheck(CWinApp* pApp, ICheckProgress* pProgress);
