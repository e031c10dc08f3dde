#include "fw/MessagePump.h"
#include "fw/WinThread.h"

#include <memory>

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize) {
    m_hThread.Reset(::CreateThread(nullptr, nStackSize, ThreadProc, this, dwCreateFlags, &m_nThreadID));
    return m_hThread ? TRUE : FALSE;
}

DWORD WINAPI CWinThread::ThreadProc(LPVOID pParam) {
    auto* pThread = static_cast<CWinThread*>(pParam);
    int nExitCode = 0;
    if (pThread->m_pfnThreadProc) {
        nExitCode = static_cast<int>(pThread->m_pfnThreadProc(pThread->m_pThreadParams));
    } else {
        nExitCode = pThread->InitInstance() ? pThread->Run() : pThread->ExitInstance();
    }
    if (pThread->m_bAutoDelete) {
        // The thread owns the object: the framework's contract for auto-deleting threads.
        delete pThread;
    }
    return static_cast<DWORD>(nExitCode);
}

int CWinThread::Run() {
    MSG msg;
    LONG lIdleCount = 0;
    for (;;) {
        while (!::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++)) break;
        }
        const BOOL bGot = ::GetMessageW(&msg, nullptr, 0, 0);
        if (bGot <= 0) break;
        AfxPumpMessage(msg);
        lIdleCount = 0;
    }
    return ExitInstance();
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags) {
    auto pThread = std::make_unique<CWinThread>(pfnThreadProc, pParam);
    // Created suspended so that the object is complete before the procedure can end and
    // delete it.
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize)) return nullptr;
    const HANDLE hThread = pThread->GetThreadHandle();
    ::SetThreadPriority(hThread, nPriority);
    CWinThread* pStarted = pThread.release();  // from here the thread owns it
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(hThread);
    return pStarted;
}
