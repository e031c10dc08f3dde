/*
 * Asks the restart question in one of two wordings, chosen by the context's pending-restart flag,
 * and gives the dialog a taskbar button. Yes and No both end the dialog with IDOK, and only Yes
 * first records through CInstallDlg that a reboot is required. With a main dialog, the answer is
 * followed by WM_ONLINEUPDATE_CLOSE posted to it; without one, m_bAnswered is set to 1 instead.
 */
#include "ui/RestartConfrimDlg.h"

#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"
#include "ui/DialogLayout.h"
#include "ui/InstallDlg.h"
#include "ui/TaskbarButton.h"
#include "ui/UiContext.h"

namespace {
const wchar_t kSource[] = L"RestartConfrimDlg";
const int kTextLength = 1024;
// Posted by OnInitDialog: arrives once the dialog is shown.
const UINT kFocusYes = WM_APP + 1;

}  // namespace

CRestartConfrimDlg::CRestartConfrimDlg(CWnd* pMainDlg) : CDialog(IDD_RESTART_CONFIRM, pMainDlg), m_pMainDlg(pMainDlg) {}

BOOL CRestartConfrimDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CRestartConfrimDlg::OnInitDialog");
    if (HasUiContext()) ApplyDialogFont(m_hWnd, UiContext().m_fontDialog);
    GiveTaskbarButton(m_hWnd);
    // The dialog is still hidden here, and a hidden dialog is not promised to keep a focus it
    // is given: Yes gets it once the dialog is on screen.
    PostMessage(kFocusYes);

    // The pending wording also replaces the No button's text and may reshape the dialog for the UI
    // language; the after-install wording keeps the template's buttons and layout.
    if (HasUiContext() && UiContext().m_bRestartPending == 1) {
        SetDlgItemText(IDC_RESTART_TEXT, LoadStringLimited(IDS_RESTART_PENDING, kTextLength));
        SetDlgItemText(IDC_RESTART_NO, LoadStringLimited(IDS_RESTART_PENDING_NO, kTextLength));
        ApplyStartupNudges();
    } else {
        SetDlgItemText(IDC_RESTART_TEXT, LoadStringLimited(IDS_RESTART_AFTER_INSTALL, kTextLength));
    }
    SetForegroundWindow(m_hWnd);
    m_bAnswered = 0;
    // FALSE, so the dialog manager does not pick a focus of its own; the posted kFocusYes does
    // that.
    return FALSE;
}

BOOL CRestartConfrimDlg::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT& lResult) {
    if (msg != kFocusYes) return FALSE;
    // The dialog manager's own way, so that the default button follows the focus.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDC_RESTART_YES)), TRUE);
    lResult = 0;
    return TRUE;
}

BOOL CRestartConfrimDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Yes is routed to OnOK, the same path Enter takes.
    if (LOWORD(wParam) == IDC_RESTART_YES) {
        OnOK();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CRestartConfrimDlg::ApplyStartupNudges() {
    int nTaller = 0;
    int nButtonsDown = 0;
    // Any other language leaves the template's layout. For 1031, GrowWindow and the text get 16
    // and both buttons 14. For 1028 and 1042, nButtonsDown stays 0, so GrowWindow is skipped and
    // only the text is nudged, by 10.
    switch (GetUILanguageId()) {
    case 1028:
    case 1042: nTaller = 10; break;
    case 1031: nTaller = 16; nButtonsDown = 14; break;
    case 1041: nTaller = 10; nButtonsDown = 14; break;
    case 1049: nTaller = 6; nButtonsDown = 6; break;
    default: return;
    }
    if (nButtonsDown > 0) GrowWindow(m_hWnd, 0, nTaller);
    NudgeControl(m_hWnd, IDC_RESTART_TEXT, 0, 0, 0, nTaller);
    NudgeControl(m_hWnd, IDC_RESTART_YES, 0, nButtonsDown, 0, 0);
    NudgeControl(m_hWnd, IDC_RESTART_NO, 0, nButtonsDown, 0, 0);
}

void CRestartConfrimDlg::OnOK() {
    OnButtonRestart();
}

void CRestartConfrimDlg::OnButtonRestart() {
    DLV_TRACE_SCOPE(kSource, L"CRestartConfrimDlg::OnButtonRestart");
    CInstallDlg::SetRebootRequired();
    OnButtonNoRestart();
}

// Escape and the close box count as No.
void CRestartConfrimDlg::OnCancel() {
    OnButtonNoRestart();
}

void CRestartConfrimDlg::OnButtonNoRestart() {
    DLV_TRACE_SCOPE(kSource, L"CRestartConfrimDlg::OnButtonNoRestart");
    // The return code is the same for Yes and No; the choice is carried only by the reboot flag
    // that OnButtonRestart sets.
    EndDialog(IDOK);
    if (m_pMainDlg) {
        m_pMainDlg->PostMessage(WM_ONLINEUPDATE_CLOSE);
    } else {
        m_bAnswered = 1;
    }
}
