// Worker threads started with AfxBeginThread: the function gets its parameter, the thread
// its priority, and the exit code is the function's result.
#include "fw/Handle.h"
#include "fw/WinThread.h"

#include <gtest/gtest.h>

namespace {

struct WorkerProbe {
    CHandle hDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    int nPriority = 0;
    LPVOID pSeen = nullptr;
};

UINT ProbeWorker(LPVOID pParam) {
    auto* pProbe = static_cast<WorkerProbe*>(pParam);
    pProbe->pSeen = pParam;
    pProbe->nPriority = GetThreadPriority(GetCurrentThread());
    SetEvent(pProbe->hDone.Get());
    return 7;
}

}  // namespace

TEST(WinThreadTest, WorkerRunsItsFunctionAtThePriorityAndEndsWithItsResult) {
    WorkerProbe probe;
    CWinThread* pThread = AfxBeginThread(ProbeWorker, &probe, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(nullptr, pThread);
    pThread->m_bAutoDelete = FALSE;
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(probe.hDone.Get(), 100));  // still suspended
    ResumeThread(pThread->GetThreadHandle());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pThread->GetThreadHandle(), 10000));
    DWORD dwExit = 0;
    GetExitCodeThread(pThread->GetThreadHandle(), &dwExit);
    EXPECT_EQ(7u, dwExit);
    EXPECT_EQ(&probe, probe.pSeen);
    EXPECT_EQ(THREAD_PRIORITY_BELOW_NORMAL, probe.nPriority);
    delete pThread;
}

TEST(WinThreadTest, WorkerStartsAtOnceAndDeletesItself) {
    WorkerProbe probe;
    ASSERT_NE(nullptr, AfxBeginThread(ProbeWorker, &probe));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.hDone.Get(), 10000));
    EXPECT_EQ(THREAD_PRIORITY_NORMAL, probe.nPriority);
}
