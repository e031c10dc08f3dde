// CJoinableThread: a stop request ends the thread's waits and sleeps, Join waits for the end
// while answering what the thread sends to the joining thread's windows, and a thread that
// does not end within the bound is reported, not waited for.
#include "fw/Handle.h"
#include "fw/JoinableThread.h"
#include "tests/common/Wait.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct StopProbe {
    CJoinableThread* pThread = nullptr;
    CHandle hStarted{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CHandle hNever{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    DWORD dwWait = 0;
    BOOL bSlept = TRUE;
};

UINT WaitForeverUnlessStopped(LPVOID pParam) {
    auto* pProbe = static_cast<StopProbe*>(pParam);
    SetEvent(pProbe->hStarted.Get());
    pProbe->dwWait = pProbe->pThread->WaitOrStop(pProbe->hNever.Get(), INFINITE);
    pProbe->bSlept = pProbe->pThread->SleepUnlessStopped(INFINITE);
    return 0;
}

struct SendProbe {
    HWND hWnd = nullptr;
    LRESULT lResult = 0;
};

UINT SendToTheJoiner(LPVOID pParam) {
    auto* pProbe = static_cast<SendProbe*>(pParam);
    pProbe->lResult = SendMessageW(pProbe->hWnd, WM_GETTEXTLENGTH, 0, 0);
    return 0;
}

struct HangProbe {
    CHandle hRelease{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

UINT HangUntilReleased(LPVOID pParam) {
    WaitForSingleObject(static_cast<HangProbe*>(pParam)->hRelease.Get(), INFINITE);
    return 0;
}

}  // namespace

TEST(JoinableThread, AStopRequestEndsTheThreadsWaitsAndSleeps) {
    CJoinableThread thread;
    StopProbe probe;
    probe.pThread = &thread;
    ASSERT_TRUE(thread.Start(WaitForeverUnlessStopped, &probe));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(probe.hStarted.Get(), kWaitBoundMs));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.Start(WaitForeverUnlessStopped, &probe));  // one thread at a time
    thread.RequestStop();
    EXPECT_TRUE(thread.Join(30000));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(CJoinableThread::WAIT_STOPPED, probe.dwWait);
    EXPECT_FALSE(probe.bSlept);
    // A thread started after the stop sees it at once.
    ResetEvent(probe.hStarted.Get());
    ASSERT_TRUE(thread.Start(WaitForeverUnlessStopped, &probe));
    EXPECT_TRUE(thread.Join(30000));
    EXPECT_EQ(CJoinableThread::WAIT_STOPPED, probe.dwWait);
}

TEST(JoinableThread, JoinAnswersMessagesTheThreadSendsToTheJoiningThread) {
    const HWND hWnd = CreateWindowW(L"STATIC", L"12345", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hWnd);
    CJoinableThread thread;
    SendProbe probe{hWnd, 0};
    ASSERT_TRUE(thread.Start(SendToTheJoiner, &probe));
    EXPECT_TRUE(thread.Join(30000));
    EXPECT_EQ(5, probe.lResult);
    DestroyWindow(hWnd);
}

TEST(JoinableThread, AThreadThatDoesNotEndWithinTheBoundIsReported) {
    HangProbe probe;
    {
        CJoinableThread thread;
        ASSERT_TRUE(thread.Start(HangUntilReleased, &probe));
        thread.RequestStop();
        EXPECT_FALSE(thread.Join(50));
        EXPECT_TRUE(thread.IsRunning());
        SetEvent(probe.hRelease.Get());
        EXPECT_TRUE(thread.Join(30000));
    }
    EXPECT_TRUE(CJoinableThread().Join(0));  // nothing started: nothing to wait for
}
