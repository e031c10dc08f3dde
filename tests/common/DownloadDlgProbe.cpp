/*
 * A thread registers a window class, creates a window that is never shown, with this probe as its
 * create parameter, and runs its message loop. The constructor blocks on an event until creation
 * has succeeded or failed. Progress and item-done messages are appended under the mutex, then
 * passed to the callback outside it. The destructor posts WM_CLOSE, which destroys the window and
 * ends the loop, and then joins the thread.
 */
#include "tests/common/DownloadDlgProbe.h"

#include "app/support/WindowMessages.h"

namespace {
const wchar_t kProbeClass[] = L"DlvDownloadDlgProbe";
}

CDownloadDlgProbe::CDownloadDlgProbe() {
    const HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread(&CDownloadDlgProbe::Run, this, hReady);
    // After this wait m_hWnd is set, so callers can post to the window as soon as the constructor
    // returns.
    WaitForSingleObject(hReady, INFINITE);
    CloseHandle(hReady);
}

CDownloadDlgProbe::~CDownloadDlgProbe() {
    // If creation failed, m_hWnd is null and Run has already returned, so only the join is left.
    if (m_hWnd) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    m_thread.join();
    m_hWnd = nullptr;
}

void CDownloadDlgProbe::Run(HANDLE hReady) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    RegisterClassW(&wc);  // fails harmlessly when an earlier probe registered it
    m_hWnd = CreateWindowExW(0, kProbeClass, L"Dralvex", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), this);
    SetEvent(hReady);
    if (!m_hWnd) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK CDownloadDlgProbe::WindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the pointer passed to CreateWindowExW; storing it here lets later
    // messages find the probe. Earlier messages read null user data and fall through to
    // DefWindowProcW.
    if (nMsg == WM_NCCREATE)
        SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* pProbe = reinterpret_cast<CDownloadDlgProbe*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (pProbe && (nMsg == WM_DL_PROGRESS || nMsg == WM_DL_ITEM_DONE)) {
        const Message message{nMsg, wParam, lParam};
        std::function<void(const Message&)> callback;
        {
            const std::lock_guard<std::mutex> lock(pProbe->m_mutex);
            pProbe->m_messages.push_back(message);
            // The callback is copied under the lock and called after it is released, so the
            // callback may call Messages or OnRecorded without deadlocking.
            callback = pProbe->m_callback;
        }
        if (callback) callback(message);
        return 0;
    }
    // Posting the quit message makes GetMessageW return 0, which ends Run's loop.
    if (nMsg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(hWnd, nMsg, wParam, lParam);
}

std::vector<CDownloadDlgProbe::Message> CDownloadDlgProbe::Messages() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<CDownloadDlgProbe::Message> CDownloadDlgProbe::Messages(UINT nMsg) const {
    std::vector<Message> selected;
    for (const Message& message : Messages())
        if (message.nMsg == nMsg) selected.push_back(message);
    return selected;
}

void CDownloadDlgProbe::OnRecorded(std::function<void(const Message&)> callback) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}
