// The stop question of the update check's checkpoints.
#include "app/StopQuestion.h"

#include "app/MessageBox.h"
#include "resources/resource.h"
#include "ui/GetFileListDlg.h"

// TRUE only when a Cancel is pending and the user answers Yes; with no progress window or no
// pending Cancel nothing is asked.
BOOL AskStopUpdateCheck(CWinApp* pApp, CGetFileListDlg* pProgress) {
    if (!pProgress || !pProgress->m_bCancel) return FALSE;
    const int nAnswer = ShowMessage(pApp, nullptr, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, nullptr, 0, 0);
    if (nAnswer == IDYES) return TRUE;
    // A No clears the Cancel, so later checkpoints stay silent until Cancel is pressed again.
    pProgress->m_bCancel = 0;
    return FALSE;
}
