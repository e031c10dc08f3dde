// What the transfer subsystem reads and keeps for one run: the request settings (time-outs,
// retries, certificate and signature policy), the elevation bridge, the workers and the flags
// the dialogs and the workers share, and the windows of the user interface it reports to.
#pragma once

#include "bridge/DlvUACBridge_h.h"
#include "catalogue/CatalogueContext.h"
#include "fw/ComPtr.h"
#include "fw/Dialog.h"
#include "fw/Handle.h"
#include "fw/JoinableThread.h"
#include "fw/CurrentInstance.h"
#include "fw/String.h"

#include <atomic>
#include <memory>

class IDownloadWindow;

class CTransferContext : public CCatalogueContext {
public:
    CTransferContext();
    ~CTransferContext() override;

    // TRUE when the counting service's answer file at strPath says its return_info is "OK".
    BOOL CheckDownloadCountResult(const CString& strPath);

    // The user interface's windows, which the user interface's context gives (none here): the
    // download dialog and the install dialog while they exist, read by the install worker;
    // and the program's notice beside the proxy credential prompt, opened and shown on the
    // calling thread for as long as the prompt is open (closed with DestroyWindow).
    virtual IDownloadWindow* DownloadWindow() const { return nullptr; }
    virtual CWnd* InstallWindow() const { return nullptr; }
    virtual std::unique_ptr<CDialog> OpenProxyNotice() { return nullptr; }

    // Settings.
    int m_nDownRetryCount = 3;
    int m_nDownRetrySleep = 3000;
    int m_nConnectTimeout = -1;
    int m_nSendTimeout = -1;
    int m_nReceiveTimeout = -1;
    // 1: certificate errors of the update server are ignored (a private server with a
    // self-signed certificate); 0, the default, verifies certificates.
    int m_bIgnoreCertErrors = 0;
    int m_bSetupManagerList = 0;
    CString m_strModelParam;
    CString m_strUrlStartup;  // the counting service

    // The elevated bridge every installer runs through; null until the install action creates it.
    CComPtr<ITheUACBridge> m_pBridge;
    // The download and install workers. They use the dialogs, the main dialog's download list,
    // the bridge and the cooperation object: the application's StopWorkers ends them before
    // those go.
    CJoinableThread m_downloadWorker;
    CJoinableThread m_installWorker;
    // Set by the dialogs (user-interface thread) and read by the workers.
    std::atomic<int> m_bInstallStarted{0};
    std::atomic<int> m_bDownloadRetry{0};
    // Held by whichever of downloading and installing runs (auto-reset, created signalled).
    CHandle m_hDownloadInstallEvent;

private:
    CCurrentInstance<CTransferContext> m_current;
};

// The run's transfer context (the application object, or the last context a test built).
CTransferContext& TransferContext();
