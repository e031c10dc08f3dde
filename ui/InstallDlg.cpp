/*
 * Drives the installation window. OnInitDialog centres the window in the work area, starts a
 * marquee bar, sums the progress steps of the list into the total of the "n of total" text and
 * starts the install worker through the UI context. The worker reports back with
 * WM_INST_ITEM_START, WM_INST_ITEM_FAILED and WM_INST_ALL_DONE. A failure shows a message while
 * m_hDownloadInstallEvent is reset. At the end, control either passes to the setup manager or goes
 * to the restart question or the completion window. Enter, Esc and the close box never end the
 * window.
 */
#include "ui/InstallDlg.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "fw/Controls.h"
#include "fw/WinApp.h"
#include "resources/resource.h"
#include "setupmgr/WndFunc.h"
#include "transfer/DownloadListLock.h"
#include "transfer/HttpDownload.h"
#include "ui/InstallCompletedDlg.h"
#include "ui/RestartConfrimDlg.h"
#include "ui/TaskbarButton.h"
#include "ui/UiContext.h"

namespace {
const wchar_t kSource[] = L"InstallDlg";
const int kTextLength = 260;
const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Writes the empty string value pszName under RunOnce; 0 on success.
int WriteRestartFlag(const wchar_t* pszName) {
    // The value carries no data (a null buffer of size 0), so only the presence of the named value
    // under RunOnce in HKEY_LOCAL_MACHINE marks the restart.
    const _RegistryValue value = {pszName, REG_SZ, nullptr, 0};
    return WriteRegistryValue(&value, HKEY_LOCAL_MACHINE, kRunOnceKey);
}
}  // namespace

CInstallDlg::CInstallDlg(CWnd* pMainDlg) : CDialog(IDD_INSTALL, pMainDlg), m_pMainDlg(pMainDlg) {}

CInstallDlg::~CInstallDlg() = default;

void CInstallDlg::SetNeedReboot() {
    if (WriteRestartFlag(L"Dralvex") != 0) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CInstallDlg::SetNeedReboot: write of restart flag failed.");
    }
}

void CInstallDlg::SetRebootRequired() {
    if (WriteRestartFlag(L"DralvexRebootRequired") != 0) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CInstallDlg::SetRebootRequired: write of restart flag failed.");
    }
}

BOOL CInstallDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CInstallDlg::OnInitDialog");
    CUiContext& context = UiContext();
    ApplyDialogFont(m_hWnd, context.m_fontDialog);
    GiveTaskbarButton(m_hWnd);
    RECT rcWork = {};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0)) {
        RECT rcWindow = {};
        GetWindowRect(&rcWindow);
        // Centres the window in the work area using its right and bottom edges, as if left and top
        // were 0. A 1920x1040 work area and a 500x200 window give (710, 420). When the query
        // fails, the window keeps its position.
        SetWindowPos(nullptr, (rcWork.right - (rcWindow.right - rcWindow.left)) / 2,
                     (rcWork.bottom - (rcWindow.bottom - rcWindow.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The local wrapper is attached only to start the marquee; the bar moves without any real
    // progress values.
    CProgressCtrl progress;
    progress.Attach(GetDlgItem(IDC_INSTALL_PROGRESS));
    progress.SetMarquee(TRUE, 20);

    m_strFormat = LoadStringLimited(IDS_INSTALL_PROGRESS, kTextLength);
    m_nInstallTotal = 0;
    const int nCount = m_pDownloadList ? m_pDownloadList->GetSize() : 0;
    // The total is the sum of each item's m_nProgressSteps, not the number of items: steps of 3
    // and 2 give 5. Without a list the total stays 0.
    for (int i = 0; i < nCount; ++i) m_nInstallTotal += CopyListItem(*m_pDownloadList, i).m_nProgressSteps;
    // The text reads 1 of the total before the worker's first WM_INST_ITEM_START arrives.
    ShowInstallCount(1);

    // The flag is set before the worker starts, so it is already 1 while the worker runs.
    context.m_bInstallStarted = 1;
    StartInstallThread();
    AdjustDialogWindow(m_hWnd);
    return TRUE;
}

void CInstallDlg::StartInstallThread() {
    // The application owns the worker: the end of the run stops it and waits for it.
    if (!UiContext().m_installWorker.Start(CHttpDownLoad::InstallThread, this)) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CInstallDlg::StartInstallThread: the install worker did not start.");
    }
}

void CInstallDlg::OnOK() {
    DLV_TRACE_SCOPE(kSource, L"CInstallDlg::OnOK");  // Enter does not end the installation
}

void CInstallDlg::OnCancel() {
    DLV_TRACE_SCOPE(kSource, L"CInstallDlg::OnCancel");  // nor does Esc
}

BOOL CInstallDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    switch (msg) {
    case WM_INST_ITEM_START:
        ShowInstallCount(static_cast<int>(lParam));
        return TRUE;
    case WM_INST_ALL_DONE:
        OnAllDone();
        return TRUE;
    case WM_INST_ITEM_FAILED:
        OnItemFailed(static_cast<int>(lParam));
        return TRUE;
    case WM_SET_FOREGROUND:
        SetForegroundEx(m_hWnd);
        return TRUE;
    case WM_CLOSE:
        // The window stays until the installations are over; it only draws attention.
        FlashWindow(m_hWnd, TRUE);
        return TRUE;
    default:
        return FALSE;
    }
}

void CInstallDlg::ShowInstallCount(int nNumber) {
    CString strText;
    // The format takes the current number and then the total, so 2 and 5 fill in as the second of
    // five.
    strText.Format(m_strFormat, nNumber, m_nInstallTotal);
    SetDlgItemText(IDC_INSTALL_TEXT, strText);
}

BOOL CInstallDlg::IsRestartNeeded() const {
    if (!m_pDownloadList) return FALSE;
    // The list is read under g_csDownloadList because the workers change it. Only items in state
    // ITEM_INSTALLED count, so a package that failed to install does not cause a restart even if
    // it asked for one.
    CSingleLock lock(g_csDownloadList);
    for (int i = 0; i < m_pDownloadList->GetSize(); ++i) {
        const CUpdateInfo& item = m_pDownloadList->GetAt(i);
        if (item.m_nProcState == ITEM_INSTALLED && item.m_bNeedReboot != 0) return TRUE;
    }
    return FALSE;
}

void CInstallDlg::HideDialogs() const {
    // The download dialog is hidden as well, so neither earlier window stays on the screen behind
    // the follow-up dialog.
    ShowWindow(SW_HIDE);
    const CUiContext& context = UiContext();
    if (context.m_pDownloadDlg) context.m_pDownloadDlg->ShowWindow(SW_HIDE);
}

void CInstallDlg::OnAllDone() {
    CUiContext& context = UiContext();
    // Once the worker has been told to stop, the end of the run is already under way, and no
    // further window or registry write follows.
    if (context.m_installWorker.StopRequested()) return;  // the run is already ending
    const BOOL bRestart = IsRestartNeeded();
    // With a setup-manager list, a needed restart goes through the setup manager's check. A result
    // of 1 records that a restart was asked for, 0 records that one is waiting, and any other
    // result writes nothing. The run then ends at once, without the completion window or the
    // restart question.
    if (context.m_bSetupManagerList == 1) {
        if (bRestart && context.m_pWndFunc) {
            ShowWindow(SW_HIDE);
            context.m_pWndFunc->FreeMask();
            const int nResult = context.m_pWndFunc->StartSetupManChecking();
            if (nResult == 1) {
                SetRebootRequired();
            } else if (nResult == 0) {
                SetNeedReboot();
            }
        }
        if (m_pMainDlg) m_pMainDlg->PostMessage(WM_ONLINEUPDATE_CLOSE);
        return;
    }
    HideDialogs();
    // Otherwise the pending restart is recorded before the restart question appears. Each
    // follow-up dialog is owned by its member and shown only when Create succeeds.
    if (bRestart) {
        SetNeedReboot();
        m_pRestartConfirmDlg = std::make_unique<CRestartConfrimDlg>(m_pMainDlg);
        if (m_pRestartConfirmDlg->Create(IDD_RESTART_CONFIRM, m_pMainDlg)) m_pRestartConfirmDlg->ShowWindow(SW_SHOW);
    } else {
        m_pCompletedDlg = std::make_unique<CInstallCompletedDlg>(m_pMainDlg);
        if (m_pCompletedDlg->Create(IDD_INSTALL_COMPLETED, m_pMainDlg)) m_pCompletedDlg->ShowWindow(SW_SHOW);
    }
}

void CInstallDlg::OnItemFailed(int nItem) {
    CUiContext& context = UiContext();
    if (context.m_installWorker.StopRequested()) return;  // no question while the run ends
    CString strTitle;
    // An index outside the list leaves the title empty, but the message is still shown.
    if (m_pDownloadList && nItem >= 0 && nItem < m_pDownloadList->GetSize()) {
        strTitle = CopyListItem(*m_pDownloadList, nItem).m_strTitle;
    }
    // The event is reset while the message is open and set again afterwards, so anything waiting
    // on m_hDownloadInstallEvent pauses until the user has closed the message.
    ResetEvent(context.m_hDownloadInstallEvent.Get());
    ShowMessage(AfxGetApp(), nullptr, IDS_CAPTION, IDS_MSG_INSTALL_FAILED, MB_ICONSTOP, nullptr, 0, 0,
                static_cast<const wchar_t*>(strTitle));
    SetEvent(context.m_hDownloadInstallEvent.Get());
}
