// Wardhook.dll: hook procedures that run inside the setup manager's process and report
// what they see there (its end button shown and clicked, its download page closed, its
// list refreshed) by setting named events of the main program.
#define WARDHOOK_BUILD
#include "hook/Wardhook.h"

#include <commctrl.h>

namespace {

// What the main program hands over in its own process and the hooks read in the setup
// manager's: one copy shared by every process that loads the library.
struct _SharedData {
    int bRedrawArmed;       // set once the watched window was destroyed
    HWND hListView;         // the list view whose refresh is counted
    HWND hWatchedWnd;       // the window whose destruction is watched
    HHOOK hHookReboot;
    int iExpectedUpdates;   // LVM_SETITEMW messages that make up a refresh
    HHOOK hHookWndClose;
    HWND hRebootButton;     // the end button of the last page
    HHOOK hHookRedraw;
};

__attribute__((section(".Shared"), shared)) _SharedData g_shared = {0, nullptr, nullptr, nullptr, 0, nullptr,
                                                                   nullptr, nullptr};

// Per process: each check reports once per load of the library.
int g_bFinishShown = 0;
int g_bButtonClicked = 0;
int g_bCloseSeen = 0;
int g_bRedrawSignalled = 0;
int g_iItemUpdates = 0;

// A missing event (nobody waits any more) is ignored. The event grants these rights and no
// others to the setup manager's process.
void SignalEvent(const wchar_t* pszName) {
    if (HANDLE hEvent = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, pszName)) {
        SetEvent(hEvent);
        CloseHandle(hEvent);
    }
}

bool IsShownAndEnabled(HWND hWnd) {
    return IsWindowVisible(hWnd) && IsWindowEnabled(hWnd);
}

}  // namespace

HHOOK WINAPI Inform_RebootCheck(HWND hButton, HHOOK hHook) {
    g_shared.hRebootButton = hButton;
    g_shared.hHookReboot = hHook;
    return hHook;
}

HHOOK WINAPI Inform_WndCloseCheck(HWND hWatched, HHOOK hHook) {
    g_shared.bRedrawArmed = 0;
    g_shared.hWatchedWnd = hWatched;
    g_shared.hHookWndClose = hHook;
    return hHook;
}

int WINAPI Inform_RedrawCheck(HWND hListView, HHOOK hHook, int iExpectedUpdates) {
    g_shared.bRedrawArmed = 0;
    g_shared.hListView = hListView;
    g_shared.hHookRedraw = hHook;
    g_shared.iExpectedUpdates = iExpectedUpdates;
    return iExpectedUpdates;
}

LRESULT CALLBACK Hook_RebootCheck(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode >= 0 && pMsg) {
        if (!g_bFinishShown) {
            const HWND hButton = g_shared.hRebootButton;
            if (IsShownAndEnabled(hButton) || (pMsg->hwnd == hButton && IsShownAndEnabled(pMsg->hwnd))) {
                SignalEvent(WARDHOOK_EVENT_SHOW_FINISHBTN);
                g_bFinishShown = 1;
            }
        }
        if (g_bFinishShown && !g_bButtonClicked && pMsg->message == WM_COMMAND) {
            switch (LOWORD(pMsg->wParam)) {
            case SETUPMAN_ID_RADIO_RESTART:
            case SETUPMAN_ID_RADIO_LATER:
                SignalEvent(WARDHOOK_EVENT_SEL_RADIO);
                break;
            case SETUPMAN_ID_NEXTBUTTON:
                SignalEvent(WARDHOOK_EVENT_CLICK_ENDBTN);
                g_bButtonClicked = 1;
                break;
            case SETUPMAN_ID_BACKBUTTON:
                SignalEvent(WARDHOOK_EVENT_CLICK_BACKBTN);
                g_bButtonClicked = 1;
                break;
            }
        }
    }
    return CallNextHookEx(g_shared.hHookReboot, nCode, wParam, lParam);
}

LRESULT CALLBACK Hook_WndCloseCheck(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode >= 0 && pMsg && !g_bCloseSeen && pMsg->message == WM_DESTROY && pMsg->hwnd == g_shared.hWatchedWnd) {
        SignalEvent(WARDHOOK_EVENT_WNDCLOSE);
        g_bCloseSeen = 1;
        g_shared.bRedrawArmed = 1;
    }
    return CallNextHookEx(g_shared.hHookWndClose, nCode, wParam, lParam);
}

LRESULT CALLBACK Hook_RedrawCheck(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* pMsg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (nCode >= 0 && pMsg && !g_bRedrawSignalled && g_shared.bRedrawArmed == 1 &&
        pMsg->message == LVM_SETITEMW && pMsg->hwnd == g_shared.hListView) {
        ++g_iItemUpdates;
        if (g_iItemUpdates >= g_shared.iExpectedUpdates) {
            SignalEvent(WARDHOOK_EVENT_REDRAW);
            g_bRedrawSignalled = 1;
        }
    }
    return CallNextHookEx(g_shared.hHookRedraw, nCode, wParam, lParam);
}
