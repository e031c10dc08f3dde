/*
 * Turns a window into an app window for the taskbar and sets its large and small icons from the
 * program's icon resource, loaded at the two system icon sizes.
 */
#include "ui/TaskbarButton.h"

#include "app/support/VrxCommon.h"
#include "resources/resource.h"

namespace {

// The program's icon at one size; shared icons stay loaded for the run and are never destroyed.
HICON LoadProgramIcon(int nWidthMetric, int nHeightMetric) {
    // m_hResModule is tried first, then the executable, and a null module is skipped; null comes
    // back when neither holds the icon at the asked size.
    for (const HINSTANCE hModule : {m_hResModule, GetModuleHandleW(nullptr)}) {
        if (!hModule) continue;
        const HANDLE hIcon = LoadImageW(hModule, MAKEINTRESOURCEW(IDI_DRALVEX), IMAGE_ICON, GetSystemMetrics(nWidthMetric),
                                        GetSystemMetrics(nHeightMetric), LR_SHARED);
        if (hIcon) return static_cast<HICON>(hIcon);
    }
    return nullptr;
}

}  // namespace

void GiveTaskbarButton(HWND hWnd) {
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, GetWindowLongPtrW(hWnd, GWL_EXSTYLE) | WS_EX_APPWINDOW);
    // Each size is set only when it loads, so a missing icon leaves that size as it was.
    if (const HICON hBig = LoadProgramIcon(SM_CXICON, SM_CYICON)) {
        SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hBig));
    }
    if (const HICON hSmall = LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)) {
        SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hSmall));
    }
}
