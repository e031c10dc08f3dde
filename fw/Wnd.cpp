#include "fw/Wnd.h"

CString CWnd::GetWindowText() const {
    CString strText;
    const int n = ::GetWindowTextLengthW(m_hWnd);
    if (n > 0) {
        const int nCopied = ::GetWindowTextW(m_hWnd, strText.GetBuffer(n + 1), n + 1);
        strText.ReleaseBuffer(nCopied > 0 ? nCopied : 0);
    }
    return strText;
}

CString CWnd::GetDlgItemText(int nID) const {
    return CWnd(GetDlgItem(nID)).GetWindowText();
}

RECT CWnd::GetRectInParent() const {
    RECT rc = {};
    ::GetWindowRect(m_hWnd, &rc);
    ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

void CWnd::CenterWindow() const {
    RECT rcWnd = {};
    ::GetWindowRect(m_hWnd, &rcWnd);
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT rcWork = mi.rcWork;
    RECT rcCentre = rcWork;
    const HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER);
    if (hOwner && ::IsWindowVisible(hOwner)) ::GetWindowRect(hOwner, &rcCentre);

    const int cx = rcWnd.right - rcWnd.left;
    const int cy = rcWnd.bottom - rcWnd.top;
    int x = (rcCentre.left + rcCentre.right - cx) / 2;
    int y = (rcCentre.top + rcCentre.bottom - cy) / 2;
    if (x + cx > rcWork.right) x = rcWork.right - cx;
    if (y + cy > rcWork.bottom) y = rcWork.bottom - cy;
    if (x < rcWork.left) x = rcWork.left;
    if (y < rcWork.top) y = rcWork.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
