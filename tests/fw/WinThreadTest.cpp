// AfxBeginThread: the worker runs its procedure with the parameter and the priority asked
// for, waits when started suspended, and its object goes away by itself.
#include "fw/Handle.h"
#include "fw/WinThread.h"
#include "tests/common/Wait.h"

#include <gtest/gtest.h>

namespace {

struct WorkerProbe {
    CHandle hDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    int nPriority = 0;
    int nCalls = 0;
};

UINT ProbeProc(LPVOID pParam) {
    auto* pProbe = static_cast<WorkerProbe*>(pParam);
    pProbe->nPriority = GetThreadPriority(GetCurrentThread());
    ++pProbe->nCalls;
    SetEvent(pProbe->hDone.Get());
    return 7;
}

TEST(AfxBeginThread, RunsTheProcedureWithItsParameterAndPriority) {
    WorkerProbe probe;
    ASSERT_NE(nullptr, AfxBeginThread(ProbeProc, &probe, THREAD_PRIORITY_BELOW_NORMAL));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.hDone.Get(), kWaitBoundMs));
    EXPECT_EQ(1, probe.nCalls);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, probe.nPriority);
}

TEST(AfxBeginThread, ASuspendedWorkerWaitsForResumeAndEndsWithTheProcedureResult) {
    WorkerProbe probe;
    CWinThread* pThread = AfxBeginThread(ProbeProc, &probe, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    // The object deletes itself with its handle when the thread ends: wait on a copy.
    HANDLE hCopy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), pThread->GetThreadHandle(), GetCurrentProcess(), &hCopy, 0,
                                FALSE, DUPLICATE_SAME_ACCESS));
    const CHandle hThread(hCopy);
    // Still suspended, once, and the procedure has not run: resuming it is what starts it.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(probe.hDone.Get(), 0));
    EXPECT_EQ(1u, ResumeThread(hThread.Get()));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(hThread.Get(), kWaitBoundMs));
    DWORD dwExitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(hThread.Get(), &dwExitCode));
    EXPECT_EQ(7u, dwExitCode);
    EXPECT_EQ(1, probe.nCalls);
}

}  // namespace
