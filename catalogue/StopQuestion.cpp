// The stop question of the update check's checkpoints.
#include "catalogue/StopQuestion.h"

#include "app/support/MessageBox.h"
#include "catalogue/CheckProgress.h"
#include "resources/resource.h"

BOOL AskStopUpdateCheck(CWinApp* pApp, ICheckProgress* pProgress) {
    if (!pProgress || !pProgress->CancelRequest()) return FALSE;
    // MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the check running.
    const int nAnswer = ShowMessage(pApp, nullptr, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, nullptr, 0, 0);
    if (nAnswer == IDYES) return TRUE;
    // Every answer other than Yes ends here; the reset means later checkpoints ask again only
    // after a new Cancel.
    pProgress->CancelRequest() = 0;
    return FALSE;
}
