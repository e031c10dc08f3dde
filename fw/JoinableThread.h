// CJoinableThread: a thread that its starter owns and must see end before the things the
// thread uses go away. Start runs a procedure on a new thread; RequestStop sets the stop event
// the procedure watches (its waits and sleeps end early through WaitOrStop and
// SleepUnlessStopped); Join waits, with a bound, for the thread to end. While it waits, Join
// handles the messages other threads send to the waiting thread, so a thread that is blocked
// in SendMessage to one of the waiter's windows can finish instead of deadlocking the wait.
#pragma once

#include "fw/Handle.h"
#include "fw/WinThread.h"

#include <atomic>

class CJoinableThread {
public:
    CJoinableThread();
    // Asks the thread to stop and waits for it up to kDestructorBoundMs. The owner is expected
    // to have joined already, where it can still act on a thread that does not end.
    ~CJoinableThread();
    CJoinableThread(const CJoinableThread&) = delete;
    CJoinableThread& operator=(const CJoinableThread&) = delete;

    // Starts pfnProc(pParam) on a new thread. FALSE when a thread already runs or none could
    // be created. A thread started after RequestStop sees the stop at once.
    BOOL Start(AFX_THREADPROC pfnProc, LPVOID pParam);
    void RequestStop();
    bool StopRequested() const { return m_bStop.load(); }
    // TRUE while a started thread has not ended.
    BOOL IsRunning() const;
    // Waits up to dwBoundMs for the thread to end: TRUE when it has ended (or none was
    // started), FALSE when the bound was hit and the thread still runs.
    BOOL Join(DWORD dwBoundMs);
    // Gives up a thread that did not end: it is no longer waited for (not even by the
    // destructor) and runs on until the process ends.
    void Abandon() { m_hThread.Reset(); }

    // For the thread's procedure. WaitOrStop waits for hObject up to dwMs: WAIT_OBJECT_0 when
    // it is signalled (a stop may have come at the same time), WAIT_STOPPED once a stop is
    // requested, else WAIT_TIMEOUT or WAIT_FAILED.
    static constexpr DWORD WAIT_STOPPED = WAIT_OBJECT_0 + 1;
    DWORD WaitOrStop(HANDLE hObject, DWORD dwMs) const;
    // Sleeps dwMs; FALSE (at once) when a stop is requested.
    BOOL SleepUnlessStopped(DWORD dwMs) const;

    static constexpr DWORD kDestructorBoundMs = 5000;

private:
    CHandle m_hStopEvent;
    CHandle m_hThread;
    std::atomic<bool> m_bStop{false};
};
