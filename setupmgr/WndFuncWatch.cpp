// Watching the setup manager through the hook library: its last page (did the user choose to
// restart?) and its list refresh after the download page closes (put the item states back).
#include "hook/Wardhook.h"
#include "setupmgr/WardhookLibrary.h"
#include "setupmgr/WatchEvent.h"
#include "setupmgr/WndFunc.h"
#include "setupmgr/WndTitles.h"

namespace {

constexpr int IDC_DOWNLOAD_CLOSE = 1083;  // the download page's button (else IDOK)
constexpr DWORD kWatchWaitStepMs = 500;
constexpr UINT kNudgeTimeoutMs = 1000;

bool IsShownAndEnabled(HWND hWnd) {
    return hWnd && IsWindowVisible(hWnd) && IsWindowEnabled(hWnd);
}

// The setup manager's process, for waiting on its end; null when it cannot be opened (then
// only its window is watched).
CHandle OpenSetupManagerProcess(HWND hWnd) {
    DWORD dwProcessId = 0;
    GetWindowThreadProcessId(hWnd, &dwProcessId);
    return CHandle(dwProcessId ? OpenProcess(SYNCHRONIZE, FALSE, dwProcessId) : nullptr);
}

}  // namespace

BOOL WndFunc::WaitUnlessStopped(HANDLE hEvent, DWORD dwStepMs) const {
    while (!m_bStopWatch) {
        const DWORD dwWait = WaitForSingleObject(hEvent, dwStepMs);
        if (dwWait == WAIT_OBJECT_0) return TRUE;
        if (dwWait != WAIT_TIMEOUT) return FALSE;
        ++s_nWatchWaitSteps;
    }
    return FALSE;
}

WndFunc::LastPageWait WndFunc::WaitOnLastPage(const HANDLE* phEvents, DWORD dwEvents, HWND hSetupManager,
                                              HANDLE hProcess, DWORD& dwSignalled) const {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS] = {};
    DWORD dwCount = 0;
    for (; dwCount < dwEvents && dwCount < MAXIMUM_WAIT_OBJECTS - 1; ++dwCount) handles[dwCount] = phEvents[dwCount];
    if (hProcess) handles[dwCount++] = hProcess;
    for (;;) {
        if (m_bStopWatch) return LastPageWait::Stopped;
        if (!IsWindow(hSetupManager)) return LastPageWait::SetupManagerGone;
        const DWORD dwWait = WaitForMultipleObjects(dwCount, handles, FALSE, kWatchWaitStepMs);
        if (dwWait == WAIT_TIMEOUT) {
            ++s_nWatchWaitSteps;
            continue;
        }
        if (dwWait >= WAIT_OBJECT_0 + dwEvents && dwWait < WAIT_OBJECT_0 + dwCount) return LastPageWait::SetupManagerGone;
        if (dwWait >= WAIT_OBJECT_0 + dwEvents) return LastPageWait::Stopped;  // a failed wait
        dwSignalled = dwWait - WAIT_OBJECT_0;
        return LastPageWait::Signalled;
    }
}

BOOL WndFunc::IsWatching() {
    return m_hThreadCloseClick && WaitForSingleObject(m_hThreadCloseClick.Get(), 0) == WAIT_TIMEOUT;
}

int WndFunc::StartSetupManChecking() {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :StartSetupManChecking()");
    if (iMode == 1) {
        WriteFuncLog(FUNCLOG_TRACE, L"OUT:StartSetupManChecking()");
        return 0;
    }
    CString strFinish, strClose;
    strFinish.LoadString(WndTitle::BUTTON_FINISH);
    strClose.LoadString(WndTitle::BUTTON_CLOSE);
    const HWND hWnd = FindWindowSetupManager();
    if (!hWnd) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowSetupManager() returns NULL.");
        return 0;
    }
    if (!FindWindowExW(hWnd, nullptr, L"Button", strFinish) && !FindWindowExW(hWnd, nullptr, L"Button", strClose)) {
        WriteFuncLog(FUNCLOG_ERROR, L"FindWindowEx(Button) returns NULL.");
        return 0;
    }
    const HWND hNext = GetDlgItem(hWnd, SETUPMAN_ID_NEXTBUTTON);
    if (!hNext) {
        WriteFuncLog(FUNCLOG_ERROR, L"GetDlgItem(IDNEXTBUTTON) returns NULL.");
        return 0;
    }
    const DWORD dwThreadId = GetWindowThreadProcessId(hWnd, nullptr);
    if (!dwThreadId) {
        WriteFuncLog(FUNCLOG_ERROR, L"GetWindowThreadProcessId() returns 0.");
        return 0;
    }
    CWardhookLibrary library;
    if (!library.Load()) {
        WriteFuncLog(FUNCLOG_ERROR, L"LoadLibrary() returns NULL.");
        return 0;
    }
    const auto pfnInform = reinterpret_cast<PFN_INFORM_REBOOTCHECK>(library.Proc("Inform_RebootCheck"));
    if (!pfnInform || !library.Proc("Hook_RebootCheck")) return 0;
    const CHandle hShowFinish = CreateWatchEvent(WARDHOOK_EVENT_SHOW_FINISHBTN);
    const CHandle hSelRadio = CreateWatchEvent(WARDHOOK_EVENT_SEL_RADIO);
    const CHandle hClickEnd = CreateWatchEvent(WARDHOOK_EVENT_CLICK_ENDBTN);
    const CHandle hClickBack = CreateWatchEvent(WARDHOOK_EVENT_CLICK_BACKBTN);
    if (!hShowFinish || !hSelRadio || !hClickEnd || !hClickBack) return 0;

    const CHook hHook(library.InstallHook("Hook_RebootCheck", dwThreadId));
    if (!hHook) {
        WriteFuncLog(FUNCLOG_ERROR, L"SetWindowsHookEx() returns NULL.");
        return 0;
    }
    pfnInform(hNext, hHook.Get());
    // The hook looks at the end button with each message the thread receives: one message now
    // finds a button that is already shown without waiting for the user to touch the window.
    SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kNudgeTimeoutMs, nullptr);

    // The setup manager may also be closed, crash or leave its last page in a way the hook
    // does not see: its window and its process are watched with the events, and their end
    // counts as no restart asked.
    const CHandle hProcess = OpenSetupManagerProcess(hWnd);
    int iResult = 0;
    DWORD dwSignalled = 0;
    const HANDLE hFinish = hShowFinish.Get();
    LastPageWait wait = WaitOnLastPage(&hFinish, 1, hWnd, hProcess.Get(), dwSignalled);
    if (wait == LastPageWait::Signalled) {
        WriteFuncLog(FUNCLOG_TRACE, L"WAIT_OBJECT_0 OK.");
        if (IsShownAndEnabled(GetDlgItem(hWnd, SETUPMAN_ID_RADIO_RESTART))) {
            // The setup manager asks about the restart itself.
            WriteFuncLog(FUNCLOG_TRACE, L"REBOOT_NOT_REQUIRED.");
        } else {
            ShowWindow(GetDlgItem(hWnd, SETUPMAN_ID_RADIO_RESTART), SW_SHOWNORMAL);
            ShowWindow(GetDlgItem(hWnd, SETUPMAN_ID_RADIO_LATER), SW_SHOWNORMAL);
            CheckRadioButton(hWnd, SETUPMAN_ID_RADIO_RESTART, SETUPMAN_ID_RADIO_LATER, SETUPMAN_ID_RADIO_RESTART);
            BOOL bRestart = TRUE;
            const HANDLE events[] = {hSelRadio.Get(), hClickEnd.Get(), hClickBack.Get()};
            for (bool bWaiting = true; bWaiting;) {
                wait = WaitOnLastPage(events, 3, hWnd, hProcess.Get(), dwSignalled);
                if (wait != LastPageWait::Signalled) break;
                switch (dwSignalled) {
                case 0:
                    bRestart = IsDlgButtonChecked(hWnd, SETUPMAN_ID_RADIO_RESTART) == BST_CHECKED;
                    ++s_nRadioReads;
                    break;
                case 1:
                    iResult = bRestart ? 1 : 0;
                    bWaiting = false;
                    break;
                default:  // the back button
                    bWaiting = false;
                    break;
                }
            }
        }
    }
    if (wait == LastPageWait::SetupManagerGone) {
        WriteFuncLog(FUNCLOG_ERROR, L"The setup manager has gone: no restart was asked for.");
        iResult = 0;
    }
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:StartSetupManChecking()");
    return iResult;
}

DWORD WINAPI WndFunc::ThreadCloseClick(LPVOID pParam) {
    static_cast<WndFunc*>(pParam)->WatchListRedraw();
    return 0;
}

void WndFunc::WatchListRedraw() {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :ThreadCloseClick()");
    const HWND hSetupManager = FindWindowSetupManager();
    const HWND hListView = hSetupManager ? FindWindowExW(hSetupManager, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
    const HWND hPage = FindWindowDownloadPage();
    HWND hButton = hPage ? GetDlgItem(hPage, IDC_DOWNLOAD_CLOSE) : nullptr;
    if (hPage && !hButton) hButton = GetDlgItem(hPage, IDOK);
    const DWORD dwListThread = hListView ? GetWindowThreadProcessId(hListView, nullptr) : 0;
    const DWORD dwPageThread = hPage ? GetWindowThreadProcessId(hPage, nullptr) : 0;
    CWardhookLibrary library;
    const auto pfnInformClose = reinterpret_cast<PFN_INFORM_WNDCLOSECHECK>(library.Load() ? library.Proc("Inform_WndCloseCheck") : nullptr);
    const auto pfnInformRedraw = reinterpret_cast<PFN_INFORM_REDRAWCHECK>(library.Proc("Inform_RedrawCheck"));
    const CHandle hCloseEvent = CreateWatchEvent(WARDHOOK_EVENT_WNDCLOSE);
    const CHandle hRedrawEvent = CreateWatchEvent(WARDHOOK_EVENT_REDRAW);
    if (!hButton || !dwListThread || !dwPageThread || !pfnInformClose || !pfnInformRedraw || !hCloseEvent ||
        !hRedrawEvent) {
        WriteFuncLog(FUNCLOG_ERROR, L"ThreadCloseClick() cannot watch the setup manager.");
        return;
    }
    const CHook hCloseHook(library.InstallHook("Hook_WndCloseCheck", dwPageThread));
    const CHook hRedrawHook(library.InstallHook("Hook_RedrawCheck", dwListThread));
    if (!hCloseHook || !hRedrawHook) {
        WriteFuncLog(FUNCLOG_ERROR, L"SetWindowsHookEx() returns NULL.");
        return;
    }
    pfnInformClose(hButton, hCloseHook.Get());
    pfnInformRedraw(hListView, hRedrawHook.Get(), m_iDownloadSoftCount);

    if (WaitUnlessStopped(hCloseEvent.Get(), kWatchWaitStepMs)) {
        // The setup manager rewrites its download items once its page is gone; they are put
        // back in one go after that, without the list flickering in between.
        SendMessageTimeoutW(hListView, WM_SETREDRAW, FALSE, 0, SMTO_ABORTIFHUNG, kNudgeTimeoutMs, nullptr);
        if (WaitUnlessStopped(hRedrawEvent.Get(), kWatchWaitStepMs)) {
            WriteFuncLog(FUNCLOG_TRACE, L"Restore list items.");
            CSingleLock lock(m_csListItems);
            for (const LVITEMW& item : m_arrCachedItems) {
                if (item.iImage != LISTITEM_IMAGE_INSTALLING) UpdateListItem(item);
            }
        }
        // Back on whatever ended the wait, or the setup manager's list would never repaint.
        SendMessageTimeoutW(hListView, WM_SETREDRAW, TRUE, 0, SMTO_ABORTIFHUNG, kNudgeTimeoutMs, nullptr);
        InvalidateRect(hListView, nullptr, TRUE);
    }
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:ThreadCloseClick()");
}
