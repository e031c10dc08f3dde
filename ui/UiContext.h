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

    // The transfer workers' view of the dialogs below, and the proxy prompt's notice.
    IDownloadWindow* DownloadWindow() const override;
    CWnd* InstallWindow() const override;
    std::unique_ptr<CDialog> OpenProxyNotice() override;

    std::unique_ptr<CDialog> m_pInstallDlg;
    std::unique_ptr<CDialog> m_pDownloadDlg;
    int m_bRestartPending = 0;

private:
    CCurrentInstance<CUiContext> m_current;
};

// The run's dialog context (the application object, or the last context a test built).
CUiContext& UiContext();
// FALSE while no context exists (a dialog a test shows on its own): such a dialog keeps the
// template's font and defaults.
BOOL HasUiContext();
