// The contained call: the thread runs under a top-level exception filter that, for this
// thread only, records the exception and ends the thread instead of the process. Other
// threads' exceptions go on to the filter that was in place before.
#include "catalogue/ContainedCall.h"

#include "fw/Handle.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex g_mutex;  // one contained call at a time
std::atomic<DWORD> g_dwThreadId{0};
DWORD g_dwException = 0;
LPTOP_LEVEL_EXCEPTION_FILTER g_pPreviousFilter = nullptr;

constexpr DWORD kExitCrashed = 1;

LONG WINAPI ContainingFilter(EXCEPTION_POINTERS* pException) {
    if (GetCurrentThreadId() == g_dwThreadId.load()) {
        g_dwException = pException->ExceptionRecord->ExceptionCode;
        ExitThread(kExitCrashed);
    }
    return g_pPreviousFilter ? g_pPreviousFilter(pException) : EXCEPTION_CONTINUE_SEARCH;
}

DWORD WINAPI ContainedThread(void* pParam) {
    (*static_cast<const std::function<void()>*>(pParam))();
    return 0;
}

BOOL RunContainedLocked(const std::function<void()>& fn, DWORD& dwException, DWORD& dwCreateError) {
    const std::lock_guard<std::mutex> lock(g_mutex);
    dwException = 0;
    g_dwException = 0;
    DWORD dwThreadId = 0;
    // Created suspended so that the filter knows the thread before it runs.
    CHandle hThread(CreateThread(nullptr, 0, ContainedThread, const_cast<std::function<void()>*>(&fn),
                                 CREATE_SUSPENDED, &dwThreadId));
    if (!hThread) {
        dwCreateError = GetLastError();
        return FALSE;
    }
    g_dwThreadId = dwThreadId;
    g_pPreviousFilter = SetUnhandledExceptionFilter(ContainingFilter);
    ResumeThread(hThread.Get());
    WaitForSingleObject(hThread.Get(), INFINITE);
    SetUnhandledExceptionFilter(g_pPreviousFilter);
    g_dwThreadId = 0;
    DWORD dwExitCode = 0;
    GetExitCodeThread(hThread.Get(), &dwExitCode);
    if (dwExitCode == kExitCrashed && g_dwException != 0) {
        dwException = g_dwException;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL RunContained(const std::function<void()>& fn, DWORD& dwException) {
    DWORD dwCreateError = 0;
    const BOOL bReturned = RunContainedLocked(fn, dwException, dwCreateError);
    // Set after the lock is let go, so that the caller reads the error of the thread's creation.
    if (!bReturned && dwException == 0) SetLastError(dwCreateError);
    return bReturned;
}
