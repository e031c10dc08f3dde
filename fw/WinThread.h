// CWinThread: a user-interface thread with its own message loop. The thread runs
// InitInstance, then (when that returns TRUE) pumps messages calling OnIdle while the
// queue is empty, until WM_QUIT; then ExitInstance. With m_bAutoDelete the object
// deletes itself when the thread ends; otherwise its owner deletes it after waiting.
// A worker thread (AfxBeginThread with a procedure) runs only that procedure instead.
#pragma once

#include "fw/Handle.h"

// The procedure of a worker thread; its result is the thread's exit code.
typedef UINT (*AFX_THREADPROC)(LPVOID pParam);

class CWinThread {
public:
    CWinThread() = default;
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0);
    BOOL PostThreadMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
        return ::PostThreadMessageW(m_nThreadID, msg, wParam, lParam);
    }
    HANDLE GetThreadHandle() const { return m_hThread.Get(); }

    virtual BOOL InitInstance() { return FALSE; }
    // Called while the queue is empty; return TRUE for more idle calls before waiting.
    virtual BOOL OnIdle(LONG lCount) { return FALSE; }
    virtual int ExitInstance() { return 0; }

    BOOL m_bAutoDelete = TRUE;

private:
    static DWORD WINAPI ThreadProc(LPVOID pParam);
    int Run();

    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
    CHandle m_hThread;
    DWORD m_nThreadID = 0;
};

// Starts a worker thread running pfnThreadProc(pParam) with the given priority. The returned
// object deletes itself when the procedure returns (m_bAutoDelete), so with the default flags
// the caller must not use it after the thread may have ended. Null when the thread cannot be
// created. With CREATE_SUSPENDED in dwCreateFlags the thread waits for ResumeThread.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0);
