// Watching the fake setup manager through Wardhook.dll, which Windows loads into the fake's
// process: the restart choice on its last page and the states put back after its list refresh.
#include "hook/Wardhook.h"
#include "setupmgr/WndFunc.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/setupmgr/SetupMgrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// StartSetupManChecking on a thread of its own, as the installation dialog calls it while the
// user works in the setup manager.
class CCheckingRun {
public:
    explicit CCheckingRun(WndFunc& wndFunc) : m_thread([this, &wndFunc] { m_iResult = wndFunc.StartSetupManChecking(); }) {}
    ~CCheckingRun() {
        if (m_thread.joinable()) m_thread.join();
    }
    int Result() {
        m_thread.join();
        return m_iResult;
    }

private:
    int m_iResult = -1;
    std::thread m_thread;
};

class SetupManChecking : public testing::Test {
protected:
    void SetUp() override { DeleteFuncLog(); }
};

struct _ClickCase {
    const char* pszName;
    std::vector<int> clicks;
    int iExpected;
};
const _ClickCase kClickCases[] = {
    {"LaterThenRestartThenFinish", {SETUPMAN_ID_RADIO_LATER, SETUPMAN_ID_RADIO_RESTART, SETUPMAN_ID_NEXTBUTTON}, 1},
    {"FinishWithTheRestartPreset", {SETUPMAN_ID_NEXTBUTTON}, 1},
    {"LaterThenFinish", {SETUPMAN_ID_RADIO_LATER, SETUPMAN_ID_NEXTBUTTON}, 0},
    {"Back", {SETUPMAN_ID_BACKBUTTON}, 0},
    {"RestartThenBack", {SETUPMAN_ID_RADIO_RESTART, SETUPMAN_ID_BACKBUTTON}, 0},
};
void PrintTo(const _ClickCase& c, std::ostream* os) { *os << c.pszName; }

class SetupManClicks : public SetupManChecking, public testing::WithParamInterface<_ClickCase> {};

TEST_P(SetupManClicks, ResultFollowsTheUsersChoice) {
    const _ClickCase& c = GetParam();
    CFakeSetupManagerProcess setupManager({L"/item", L"2", L"Sample Tool (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    const int nStepsBefore = WndFunc::WatchWaitSteps();
    CCheckingRun run(wndFunc);
    // The end button shows only later, as the setup manager reaches its last page: a whole
    // wait step of the watch passes without the choice being shown.
    ASSERT_TRUE(WaitUntil([&] { return WndFunc::WatchWaitSteps() > nStepsBefore; }));
    EXPECT_FALSE(IsWindowVisible(setupManager.Control(SETUPMAN_ID_RADIO_RESTART)));
    setupManager.ShowLastPage();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(setupManager.Control(SETUPMAN_ID_RADIO_LATER)) != FALSE; }));
    ASSERT_TRUE(WaitUntil([&] { return IsDlgButtonChecked(setupManager.MainWindow(), SETUPMAN_ID_RADIO_RESTART) != 0; }));
    for (const int iId : c.clicks) {
        const int nReadsBefore = WndFunc::RadioReads();
        setupManager.Click(iId);
        // The watch reads the radio state after each selection.
        if (iId == SETUPMAN_ID_RADIO_LATER || iId == SETUPMAN_ID_RADIO_RESTART)
            ASSERT_TRUE(WaitUntil([&] { return WndFunc::RadioReads() > nReadsBefore; }));
    }
    EXPECT_EQ(c.iExpected, run.Result());
    EXPECT_TRUE(HasFuncLogRecord(L"WAIT_OBJECT_0 OK."));
    EXPECT_STREQ(L"OUT:StartSetupManChecking()", ReadFuncLog().back().strText);
}

INSTANTIATE_TEST_SUITE_P(StartSetupManChecking, SetupManClicks, testing::ValuesIn(kClickCases),
                         [](const testing::TestParamInfo<_ClickCase>& info) { return info.param.pszName; });

TEST_F(SetupManChecking, CloseCaptionOnAPageAlreadyShown) {
    CFakeSetupManagerProcess setupManager({L"/title", L"QL Series Setup", L"/last", L"/close"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    CCheckingRun run(wndFunc);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(setupManager.Control(SETUPMAN_ID_RADIO_LATER)) != FALSE; }));
    setupManager.Click(SETUPMAN_ID_NEXTBUTTON);
    EXPECT_EQ(1, run.Result());
}

TEST_F(SetupManChecking, SetupManagerAskingItselfNeedsNoRestartChoice) {
    CFakeSetupManagerProcess setupManager({L"/last", L"/radios"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    EXPECT_EQ(0, wndFunc.StartSetupManChecking());
    EXPECT_TRUE(HasFuncLogRecord(L"REBOOT_NOT_REQUIRED."));
    EXPECT_FALSE(IsDlgButtonChecked(setupManager.MainWindow(), SETUPMAN_ID_RADIO_RESTART));
}

TEST_F(SetupManChecking, ModeOneReturnsAtOnce) {
    CFakeSetupManagerProcess setupManager({L"/last"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(1);
    const int nStepsBefore = WndFunc::WatchWaitSteps();
    EXPECT_EQ(0, wndFunc.StartSetupManChecking());
    // Nothing between going in and coming out: no window looked up, no wait.
    EXPECT_EQ(nStepsBefore, WndFunc::WatchWaitSteps());
    const std::vector<_FuncLogRecord> records = ReadFuncLog();
    ASSERT_GE(records.size(), 2u);
    EXPECT_STREQ(L"IN :StartSetupManChecking()", records[records.size() - 2].strText);
    EXPECT_STREQ(L"OUT:StartSetupManChecking()", records.back().strText);
    EXPECT_FALSE(IsWindowVisible(setupManager.Control(SETUPMAN_ID_RADIO_RESTART)));
}

TEST_F(SetupManChecking, NoSetupManager) {
    WndFunc wndFunc(0);
    EXPECT_EQ(0, wndFunc.StartSetupManChecking());
    EXPECT_STREQ(L"FindWindowSetupManager() returns NULL.", LastFuncLogError());
}

TEST_F(SetupManChecking, SetupManagerWindowWithoutItsButtons) {
    CMutexHolder window(L"DlvTest_PlainSetupWindow", L"zorv Series Setup");
    ASSERT_TRUE(window.IsReady());
    WndFunc wndFunc(0);
    EXPECT_EQ(0, wndFunc.StartSetupManChecking());
    EXPECT_STREQ(L"FindWindowEx(Button) returns NULL.", LastFuncLogError());
}

// The watch thread that SetListItemStat starts while the setup manager shows its download page.
class ListRedrawWatch : public testing::Test {
protected:
    void SetUp() override {
        DeleteFuncLog();
        m_strHistory = FuncLogPath() + L".history.txt";
    }
    std::vector<std::wstring> Options(const wchar_t* pszPageOption) const {
        return {pszPageOption, L"/history",  m_strHistory.GetString(),     L"/item", L"0", L"Sample Tool (Auto Download)",
                L"/item",      L"0",         L"Other Tool (download)",     L"/item", L"2", L"Setup Utility"};
    }
    CString m_strHistory;
};

TEST_F(ListRedrawWatch, StatesComeBackAfterTheSetupManagerRefreshesItsList) {
    for (const wchar_t* pszPage : {L"/download", L"/downloadok"}) {
        SCOPED_TRACE(CString(pszPage).ToUtf8());
        CFakeSetupManagerProcess setupManager(Options(pszPage));
        ASSERT_TRUE(setupManager.IsReady());
        WndFunc wndFunc(0);
        wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLING);
        EXPECT_TRUE(wndFunc.IsWatching());
        EXPECT_TRUE(HasFuncLogRecord(L"Create Thread"));
        wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLED);
        wndFunc.SetListItemStat(L"Other Tool", LISTITEM_IMAGE_FAILED);
        EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
        EXPECT_EQ(LISTITEM_IMAGE_FAILED, setupManager.ItemImage(1));

        setupManager.CloseDownloadPage();
        ASSERT_TRUE(WaitUntil([&] { return !wndFunc.IsWatching(); }));
        EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
        EXPECT_EQ(LISTITEM_IMAGE_FAILED, setupManager.ItemImage(1));
        EXPECT_EQ(2, setupManager.ItemImage(2));
        EXPECT_TRUE(setupManager.IsListRedrawOn());

        // The refresh happened, and the states were written after it.
        const std::vector<CString> history = setupManager.History();
        const auto itRefresh = std::find(history.begin(), history.end(), CString(L"REFRESH"));
        ASSERT_NE(history.end(), itRefresh);
        EXPECT_EQ((std::vector<CString>{L"REFRESH", L"SETITEM 0 0", L"SETITEM 1 0", L"SETITEM 0 2", L"SETITEM 1 3",
                                        L"SETITEM 2 2"}),
                  std::vector<CString>(itRefresh, history.end()));
    }
}

TEST_F(ListRedrawWatch, AnItemStillInstallingIsNotPutBack) {
    CFakeSetupManagerProcess setupManager(Options(L"/download"));
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLED);
    wndFunc.SetListItemStat(L"Other Tool", LISTITEM_IMAGE_INSTALLING);
    setupManager.CloseDownloadPage();
    ASSERT_TRUE(WaitUntil([&] { return !wndFunc.IsWatching(); }));
    EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
    EXPECT_EQ(0, setupManager.ItemImage(1));
}

TEST_F(ListRedrawWatch, ModeOneStartsNoWatch) {
    CFakeSetupManagerProcess setupManager(Options(L"/download"));
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(1);
    wndFunc.SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLED);
    EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
    EXPECT_FALSE(wndFunc.IsWatching());
    EXPECT_FALSE(HasFuncLogRecord(L"Create Thread"));
}

TEST_F(ListRedrawWatch, ExitWhileTheWatchWaitsEndsWithinOneWaitStep) {
    CFakeSetupManagerProcess setupManager(Options(L"/download"));
    ASSERT_TRUE(setupManager.IsReady());
    auto wndFunc = std::make_unique<WndFunc>(0);
    const int nStepsAtStart = WndFunc::WatchWaitSteps();
    wndFunc->SetListItemStat(L"Sample Tool", LISTITEM_IMAGE_INSTALLED);
    ASSERT_TRUE(wndFunc->IsWatching());
    ASSERT_TRUE(WaitUntil([&] { return WndFunc::WatchWaitSteps() > nStepsAtStart; }));  // the watch waits
    const int nStepsBefore = WndFunc::WatchWaitSteps();
    wndFunc.reset();
    // The watch ends at the end of the wait step it is in when told to stop; one more step may
    // have ended between the count above and the destructor's stop flag.
    EXPECT_LE(WndFunc::WatchWaitSteps() - nStepsBefore, 2);
    EXPECT_TRUE(HasFuncLogRecord(L"m_hThreadCloseClick exit."));
    EXPECT_TRUE(setupManager.IsListRedrawOn());
}

}  // namespace
