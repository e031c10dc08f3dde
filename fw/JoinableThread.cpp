/*
 * Runs a procedure on its own thread and supports a bounded join. The new thread receives a heap
 * StartBlock with the procedure and its parameter, and deletes it. A stop is signalled twice: by
 * an atomic flag, checked first so it works even if the event could not be created, and by a
 * manual-reset event that wakes the thread's waits.
 */
#include "fw/JoinableThread.h"

#include <memory>

namespace {

struct StartBlock {
    AFX_THREADPROC pfnProc;
    LPVOID pParam;
};

DWORD WINAPI RunProc(LPVOID pParam) {
    // The block is freed when the procedure returns.
    const std::unique_ptr<StartBlock> pBlock(static_cast<StartBlock*>(pParam));
    return static_cast<DWORD>(pBlock->pfnProc(pBlock->pParam));
}

}  // namespace

// Manual reset: once set, the event stays signalled for every later wait. If creation fails,
// stopping relies on the flag alone.
CJoinableThread::CJoinableThread() : m_hStopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

CJoinableThread::~CJoinableThread() {
    RequestStop();
    Join(kDestructorBoundMs);
}

BOOL CJoinableThread::Start(AFX_THREADPROC pfnProc, LPVOID pParam) {
    // An ended but unjoined thread does not block a new start; Reset closes its handle.
    if (!pfnProc || IsRunning()) return FALSE;
    auto pBlock = std::make_unique<StartBlock>(StartBlock{pfnProc, pParam});
    m_hThread.Reset(::CreateThread(nullptr, 0, RunProc, pBlock.get(), 0, nullptr));
    if (!m_hThread) return FALSE;
    // Ownership passes to the thread only once it exists; otherwise the unique_ptr deletes the
    // block.
    pBlock.release();  // the thread deletes it
    return TRUE;
}

void CJoinableThread::RequestStop() {
    m_bStop = true;
    if (m_hStopEvent) SetEvent(m_hStopEvent.Get());
}

BOOL CJoinableThread::IsRunning() const {
    return m_hThread && WaitForSingleObject(m_hThread.Get(), 0) == WAIT_TIMEOUT;
}

BOOL CJoinableThread::Join(DWORD dwBoundMs) {
    if (!m_hThread) return TRUE;
    // The end is fixed once. With a 5000 ms bound started at tick 1000, a wake at 3500 waits 2500
    // ms more.
    const ULONGLONG nEnd = GetTickCount64() + dwBoundMs;
    const HANDLE hThread = m_hThread.Get();
    for (;;) {
        const ULONGLONG nNow = GetTickCount64();
        const DWORD dwLeft = nNow >= nEnd ? 0 : static_cast<DWORD>(nEnd - nNow);
        const DWORD dwWait = MsgWaitForMultipleObjectsEx(1, &hThread, dwLeft, QS_SENDMESSAGE, 0);
        if (dwWait == WAIT_OBJECT_0) break;
        if (dwWait == WAIT_OBJECT_0 + 1) {
            // Peeking delivers the messages sent to this thread; posted ones stay queued.
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        return FALSE;  // the bound, or a failed wait
    }
    // The handle is closed only once the thread has ended. On a timeout it is kept for a later
    // Join or Abandon.
    m_hThread.Reset();
    return TRUE;
}

DWORD CJoinableThread::WaitOrStop(HANDLE hObject, DWORD dwMs) const {
    // Checking the flag first catches a stop even when there is no event.
    if (StopRequested()) return WAIT_STOPPED;
    const HANDLE handles[] = {hObject, m_hStopEvent.Get()};
    // If both handles are signalled, the lower index wins, so hObject reports WAIT_OBJECT_0. The
    // event at index 1 yields WAIT_STOPPED.
    return WaitForMultipleObjects(m_hStopEvent ? 2 : 1, handles, FALSE, dwMs);
}

BOOL CJoinableThread::SleepUnlessStopped(DWORD dwMs) const {
    if (StopRequested()) return FALSE;
    // The wait's result is ignored; the flag alone decides the answer.
    if (m_hStopEvent) WaitForSingleObject(m_hStopEvent.Get(), dwMs);
    else Sleep(dwMs);
    return !StopRequested();
}
