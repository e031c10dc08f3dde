/*
 * Moves and resizes dialog controls by pixel offsets, reading positions in screen coordinates and
 * writing them in the dialog's client coordinates.
 */
#include "ui/DialogLayout.h"

#include "fw/DeviceContext.h"

int GetScreenDpiX() {
    const CClientDC screen(nullptr);
    // Without a screen device context, the density falls back to 96.
    return screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
}

void NudgeControl(HWND hDlg, int nId, int dx, int dy, int dw, int dh) {
    NudgeWindow(hDlg, GetDlgItem(hDlg, nId), dx, dy, dw, dh);
}

void NudgeWindow(HWND hDlg, HWND hControl, int dx, int dy, int dw, int dh) {
    if (!hControl) return;
    RECT rc = {};
    GetWindowRect(hControl, &rc);
    // GetWindowRect gives screen coordinates; mapping both corners to the dialog gives the client
    // coordinates that MoveWindow expects.
    MapWindowPoints(nullptr, hDlg, reinterpret_cast<POINT*>(&rc), 2);
    MoveWindow(hControl, rc.left + dx, rc.top + dy, rc.right - rc.left + dw, rc.bottom - rc.top + dh, TRUE);
}

void PlaceControl(HWND hDlg, int nId, int x, int y, int dw, int dh) {
    const HWND hControl = GetDlgItem(hDlg, nId);
    if (!hControl) return;
    RECT rc = {};
    GetWindowRect(hControl, &rc);
    // Only the size is read here, so no mapping is needed.
    MoveWindow(hControl, x, y, rc.right - rc.left + dw, rc.bottom - rc.top + dh, TRUE);
}

void GrowWindow(HWND hWnd, int dw, int dh) {
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    SetWindowPos(hWnd, nullptr, 0, 0, rc.right - rc.left + dw, rc.bottom - rc.top + dh,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
