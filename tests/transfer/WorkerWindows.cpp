#include "tests/transfer/WorkerWindows.h"

#include "app/support/WindowMessages.h"
#include "fw/Handle.h"
#include "transfer/HttpDownload.h"

#include <memory>

namespace {

// Registered by Run and used for both windows it creates.
const wchar_t kClass[] = L"DlvWorkerStandIn";

// Every value in the closed range from WM_DL_ITEM_START to WM_INSTALL_ERROR counts as a worker
// message.
bool IsWorkerMessage(UINT msg) {
    return msg >= WM_DL_ITEM_START && msg <= WM_INSTALL_ERROR;
}

}  // namespace

// The app owns both objects after the moves; the raw pointers kept here stay valid until the
// destructor resets the app's members.
CWorkerWindows::CWorkerWindows(CVelorixUpdaterApp& app, CArray<CUpdateInfo>& list) : m_app(app) {
    auto pDownloadDlg = std::make_unique<CDownloadDlg>();
    auto pInstallDlg = std::make_unique<CDialog>(0);
    pDownloadDlg->m_pDownloadList = &list;
    m_pDownloadDlg = pDownloadDlg.get();
    m_pInstallDlg = pInstallDlg.get();
    m_app.m_pDownloadDlg = std::move(pDownloadDlg);
    m_app.m_pInstallDlg = std::move(pInstallDlg);

    // hWnds and hReady live on this stack, so the thread may touch them only until it sets the
    // event.
    HWND hWnds[2] = {};
    const CHandle hReady(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_thread = std::thread([this, &hWnds, &hReady] { Run(hWnds, hReady.Get()); });
    WaitForSingleObject(hReady.Get(), 10000);
    // Attaching makes GetSafeHwnd return these handles, which is how WindowProc tells the install
    // window from the download one.
    m_pDownloadDlg->Attach(hWnds[0]);
    m_pInstallDlg->Attach(hWnds[1]);
}

CWorkerWindows::~CWorkerWindows() {
    // The windows belong to their thread, which destroys them.
    m_pDownloadDlg->Detach();
    m_pInstallDlg->Detach();
    // m_nThreadId was stored before the ready event, and the queue exists, so the quit reaches the
    // message loop in Run.
    PostThreadMessageW(m_nThreadId, WM_QUIT, 0, 0);
    m_thread.join();
    // The dialog objects are released last, after the thread that used them through WindowProc has
    // ended.
    m_app.m_pDownloadDlg.reset();
    m_app.m_pInstallDlg.reset();
}

void CWorkerWindows::Run(HWND* phWnds, HANDLE hReady) {
    m_nThreadId = GetCurrentThreadId();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassW(&wc);
    // Index 0 is the download window and index 1 the install window, matching the attach order in
    // the constructor.
    for (int i = 0; i < 2; ++i) {
        phWnds[i] = CreateWindowW(kClass, i == 0 ? L"download" : L"install", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        // The pointer is set only after creation, so messages sent while a window is created find
        // no pointer and go to DefWindowProcW.
        SetWindowLongPtrW(phWnds[i], GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    // The handles are copied before SetEvent, because the constructor's array may be gone once the
    // event is set.
    const HWND hDownload = phWnds[0], hInstall = phWnds[1];
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the creator goes on
    SetEvent(hReady);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // Reached after WM_QUIT or a GetMessageW failure; the windows are destroyed on the thread that
    // created them.
    DestroyWindow(hDownload);
    DestroyWindow(hInstall);
}

LRESULT CALLBACK CWorkerWindows::WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* pThis = reinterpret_cast<CWorkerWindows*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (!pThis || !IsWorkerMessage(msg)) return DefWindowProcW(hWnd, msg, wParam, lParam);
    pThis->Handle({hWnd == pThis->m_pInstallDlg->GetSafeHwnd(), msg, wParam, lParam});
    return 0;
}

// The handler is copied under the lock and called outside it, so it may call Messages or
// AnswerRetry without blocking on the non-recursive mutex. With AnswerRetry({1, 0}), the first
// retry result sets m_bDownloadRetry to 1, the second sets it to 0, and every later one also sets
// it to 0.
void CWorkerWindows::Handle(const WorkerMessage& message) {
    std::function<void(const WorkerMessage&)> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back(message);
        if (message.msg == WM_DL_RESULT && message.wParam == DL_ERR_RETRY) {
            m_app.m_bDownloadRetry = m_arrRetryAnswers.empty() ? 0 : m_arrRetryAnswers.front();
            if (!m_arrRetryAnswers.empty()) m_arrRetryAnswers.erase(m_arrRetryAnswers.begin());
        }
        handler = m_handler;
    }
    if (handler) handler(message);
    // The dialogs set the event again when their message box closes.
    if ((message.msg == WM_DL_RESULT && message.wParam != DL_OK) ||
        (message.msg == WM_INSTALL_ERROR && message.wParam == 0)) {
        SetEvent(m_app.m_hDownloadInstallEvent.Get());
    }
}

std::vector<WorkerMessage> CWorkerWindows::Messages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, so callers can read it while the window thread goes on recording.
    return m_messages;
}

std::vector<WorkerMessage> CWorkerWindows::Messages(UINT msg) const {
    std::vector<WorkerMessage> result;
    // Filters one snapshot and keeps the arrival order.
    for (const WorkerMessage& message : Messages()) {
        if (message.msg == msg) result.push_back(message);
    }
    return result;
}

void CWorkerWindows::AnswerRetry(std::vector<int> arrAnswers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces any answers left from an earlier script.
    m_arrRetryAnswers = std::move(arrAnswers);
}

void CWorkerWindows::OnMessage(std::function<void(const WorkerMessage&)> handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect for messages handled after this call.
    m_handler = std::move(handler);
}
