// What the dialogs keep for one run besides what the lower layers hold: the dialogs that
// outlive the function that opened them, and the restart flag.
#pragma once

#include "transfer/TransferContext.h"
#include "fw/CurrentInstance.h"
#include "fw/Dialog.h"

#include <memory>

class CUiContext : public CTransferContext {
public:
    CUiContext();
    ~CUiContext() override;

    std::unique_ptr<CDialog> m_pInstallDlg;
    std::unique_ptr<CDialog> m_pDownloadDlg;
    int m_bRestartPending = 0;

private:
    CCurrentInstance<CUiContext> m_current;
};

// The run's dialog context (the application object, or the last context a test built).
CUiContext& UiContext();
