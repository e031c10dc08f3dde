/*
 * Shows the completion window centred on the screen, with the dialog font from the UI context and
 * the title font on the heading. For some DPI and language combinations the controls are moved to
 * other positions. OK, Enter, Esc and the close box all go to one handler, which ends the dialog
 * and posts WM_ONLINEUPDATE_CLOSE to the main dialog.
 */
#include "ui/InstallCompletedDlg.h"

#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"
#include "ui/DialogLayout.h"
#include "ui/TaskbarButton.h"
#include "ui/UiContext.h"

#include <algorithm>
#include <iterator>

namespace {
const wchar_t kSource[] = L"InstallCompletedDlg";
}  // namespace

CInstallCompletedDlg::CInstallCompletedDlg(CWnd* pMainDlg)
    : CDialog(IDD_INSTALL_COMPLETED, pMainDlg), m_pMainDlg(pMainDlg) {}

BOOL CInstallCompletedDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CInstallCompletedDlg::OnInitDialog");
    const CUiContext& context = UiContext();
    ApplyDialogFont(m_hWnd, context.m_fontDialog);
    GiveTaskbarButton(m_hWnd);
    CWnd(GetDlgItem(IDC_COMPLETED_TITLE)).SetFont(context.m_fontTitle);

    RECT rcWindow = {};
    GetWindowRect(&rcWindow);
    // Centres on the full screen rather than the work area: a 1920-wide screen and a 400-wide
    // window give x = 960 - 200 = 760.
    SetWindowPos(nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - (rcWindow.right - rcWindow.left) / 2,
                 GetSystemMetrics(SM_CYSCREEN) / 2 - (rcWindow.bottom - rcWindow.top) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    const int nDpi = GetScreenDpiX();
    const LANGID wLanguage = GetUILanguageId();
    const LANGID kNudged[] = {1031, 1033, 1036, 1040, 1042, 1046, 1049, 3082};
    // bNudged is true only when the UI language id is one of kNudged. With 1031, the OK button is
    // placed with values of its own.
    const bool bNudged = std::find(std::begin(kNudged), std::end(kNudged), wLanguage) != std::end(kNudged);
    if (nDpi >= 97 && nDpi <= 120 && context.m_strOSVersion != L"5.1" && bNudged) {
        PlaceControl(m_hWnd, IDC_COMPLETED_TITLE, 27, 5, 0, 0);
        PlaceControl(m_hWnd, IDC_STATIC, 27, 20, 0, 10);
        if (wLanguage == 1031) {
            PlaceControl(m_hWnd, IDC_COMPLETED_OK, 297, 87, 30, 0);
        } else {
            PlaceControl(m_hWnd, IDC_COMPLETED_OK, 327, 87, 0, 0);
        }
    }
    AdjustDialogWindow(m_hWnd);
    return TRUE;
}

BOOL CInstallCompletedDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_COMPLETED_OK) {
        OnButtonCompleted();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CInstallCompletedDlg::OnOK() {
    OnButtonCompleted();
}

void CInstallCompletedDlg::OnCancel() {
    OnButtonCompleted();  // the close box and Esc end the run as OK does
}

void CInstallCompletedDlg::OnButtonCompleted() {
    DLV_TRACE_SCOPE(kSource, L"CInstallCompletedDlg::OnButtonCompleted");
    // Without a main dialog the handler returns at once. The window then stays open and no
    // end-of-run request goes out.
    if (!m_pMainDlg) return;
    // The dialog ends before the request is posted; the main dialog acts on the request later,
    // from its message queue.
    CDialog::OnOK();
    m_pMainDlg->PostMessage(WM_ONLINEUPDATE_CLOSE);
}
