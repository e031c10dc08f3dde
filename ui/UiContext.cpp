/*
 * Implements the run's dialog context, which registers itself through m_current when built so that
 * UiContext can find it. It gives the transfer layer the download and install dialogs it owns and
 * opens the proxy notice.
 */
#include "ui/UiContext.h"

#include "app/support/VrxCommon.h"
#include "fw/ResourceHandle.h"
#include "resources/resource.h"
#include "transfer/DownloadWindow.h"
#include "ui/NotifyDlg.h"

CUiContext::CUiContext() : m_current(this) {}

CUiContext::~CUiContext() = default;

CUiContext& UiContext() {
    return CCurrentInstance<CUiContext>::Get();
}

BOOL HasUiContext() {
    return CCurrentInstance<CUiContext>::Exists();
}

IDownloadWindow* CUiContext::DownloadWindow() const {
    // Null when there is no download dialog or when it does not implement IDownloadWindow.
    return dynamic_cast<IDownloadWindow*>(m_pDownloadDlg.get());
}

CWnd* CUiContext::InstallWindow() const {
    return m_pInstallDlg.get();
}

std::unique_ptr<CDialog> CUiContext::OpenProxyNotice() {
    // The notice is advisory: when it cannot be created the prompt opens all the same.
    if (m_hResModule) AfxSetResourceHandle(m_hResModule);
    auto pNotice = std::make_unique<CNotifyDlg>();
    // A notice that fails to create is still returned, but it is never shown.
    if (pNotice->Create(IDD_PROXY_NOTIFY)) pNotice->ShowWindow(SW_SHOW);
    return pNotice;
}
