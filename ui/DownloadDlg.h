// CDownloadDlg: the download dialog. This is the part the module transfers and the download
// thread read: the window that receives their progress messages, the download list, and the
// pause and cancel flags the dialog's thread sets while the worker runs.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Dialog.h"

#include <atomic>

class CDownloadDlg : public CDialog {
public:
    explicit CDownloadDlg(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}

    // The items to download (the main dialog's checked items).
    CArray<CUpdateInfo>* m_pDownloadList = nullptr;
    // Set while the cancel question is open: the worker waits between blocks.
    std::atomic<int> m_bCancelAsked{0};
    // Set when the user confirmed the cancel: the worker stops at the next block.
    std::atomic<int> m_bCanceled{0};
    // Set while the dialog shows the message of a download result.
    std::atomic<int> m_bErrorShown{0};
    // Set for good once the user confirmed the cancel (m_bCanceled is set only while the
    // cancel is being applied): the transfer leaves its pause and the download thread ends.
    std::atomic<int> m_bCancelConfirmed{0};
};
