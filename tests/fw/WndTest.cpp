// CWnd::CenterWindow: centred on a visible owner, otherwise on the work area, and never
// pushed off the work area by an owner near its edge.
#include "fw/Wnd.h"

#include <gtest/gtest.h>

namespace {

HWND MakeWindow(HWND hOwner, int x, int y, int cx, int cy) {
    const HWND hWnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, x, y, cx, cy, hOwner, nullptr, nullptr, nullptr);
    EXPECT_NE(nullptr, hWnd);
    return hWnd;
}

RECT WorkArea() {
    RECT rc = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0);
    return rc;
}

}  // namespace

TEST(CenterWindow, OnTheOwnerOrTheWorkAreaAndKeptOnIt) {
    const RECT rcWork = WorkArea();
    const struct {
        const char* pszCase;
        bool bOwner;
        int nOwnerX, nOwnerY;
        int nLeft, nTop;  // expected position of the 200 x 100 window
    } cases[] = {
        {"owner", true, rcWork.left + 100, rcWork.top + 100, rcWork.left + 200, rcWork.top + 200},
        {"owner partly off the top left corner", true, rcWork.left - 300, rcWork.top - 250, rcWork.left, rcWork.top},
        {"no owner", false, 0, 0, (rcWork.left + rcWork.right - 200) / 2, (rcWork.top + rcWork.bottom - 100) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        const HWND hOwner = c.bOwner ? MakeWindow(nullptr, c.nOwnerX, c.nOwnerY, 400, 300) : nullptr;
        if (hOwner) ShowWindow(hOwner, SW_SHOWNA);
        const HWND hWnd = MakeWindow(hOwner, 0, 0, 200, 100);
        CWnd(hWnd).CenterWindow();
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        EXPECT_EQ(c.nLeft, rc.left);
        EXPECT_EQ(c.nTop, rc.top);
        DestroyWindow(hWnd);
        if (hOwner) DestroyWindow(hOwner);
    }
}
