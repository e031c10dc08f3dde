/*
 * Shows the proxy notice: the heading takes the context's title font when one is loaded, and the
 * dialog moves to the bottom-right corner of the work area without changing size.
 */
#include "ui/NotifyDlg.h"

#include "app/support/Log.h"
#include "resources/resource.h"
#include "ui/UiContext.h"

namespace {
const wchar_t kSource[] = L"NotifyDlg";
}  // namespace

CNotifyDlg::CNotifyDlg() : CDialog(IDD_PROXY_NOTIFY) {}

BOOL CNotifyDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CNotifyDlg::OnInitDialog");
    if (HasUiContext() && UiContext().m_fontTitle.GetSafeHandle())
        CWnd(GetDlgItem(IDC_NOTIFY_TITLE)).SetFont(UiContext().m_fontTitle);
    RECT rcWork = {};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0)) {
        RECT rcWindow = {};
        GetWindowRect(&rcWindow);
        // Example: a work area ending at 1920 by 1040 and a 300 by 120 window give the top-left
        // corner (1620, 920).
        SetWindowPos(nullptr, rcWork.right - (rcWindow.right - rcWindow.left),
                     rcWork.bottom - (rcWindow.bottom - rcWindow.top), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}
