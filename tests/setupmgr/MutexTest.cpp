// The coexistence mutexes, held by other processes (the MutexHolder fixture) or taken by an
// object of another kind, and their release at every way out.
#include "setupmgr/WndFunc.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/setupmgr/SetupMgrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const wchar_t kAgentMutex[] = L"Global\\zorvAgentUpdater_Mutex";
// Every name CheckAndSetMutex is expected to create when it succeeds; the tests loop over this
// list to check that all of them exist or that none is left.
const wchar_t* const kAllMutexes[] = {
    L"zorv_Dralvex",        L"zorvSeriesOnlineUpdate_Updater", L"QuilletOnlineUpdate_Updater",
    kAgentMutex,            L"VelorixOnlineUpdate_Updater",    L"CustomWrapper_Setup",
};

// One way the coexistence check can be refused: a single name is taken before the call, and the
// case gives the result and the last error record that must follow.
struct _HeldCase {
    const char* pszName;
    const wchar_t* pszHeld;    // the name another holder has
    bool bHeldByEvent;         // held by an event of this process instead of another program's mutex
    const wchar_t* pszWindow;  // title of the window the holder shows, or null
    // The value CheckAndSetMutex must return for this case.
    int iExpected;
    const wchar_t* pszErrorRecord;  // the last error record, or null when none is written
};

const _HeldCase kHeldCases[] = {
    {"OtherInstanceWithItsWindow", L"zorv_Dralvex", false, L"Dralvex", CHECKMUTEX_SELF_RUNNING, nullptr},
    {"OtherInstanceWithoutWindow", L"zorv_Dralvex", false, nullptr, CHECKMUTEX_SELF_RUNNING, nullptr},
    {"ProfessionalUpdater", L"zorvSeriesOnlineUpdate_Updater", false, nullptr, CHECKMUTEX_UPDATER_RUNNING,
     L"CheckMutexSub(MUTEX_ID_ZSU_UPDATER) returns MUTEX_ALREADY_EXISTS"},
    {"QuilletUpdater", L"QuilletOnlineUpdate_Updater", false, nullptr, CHECKMUTEX_UPDATER_RUNNING,
     L"CheckMutexSub(MUTEX_ID_ZSU_UPDATER_QL) returns MUTEX_ALREADY_EXISTS"},
    {"AgentUpdater", kAgentMutex, false, nullptr, CHECKMUTEX_AGENT_RUNNING,
     L"CheckMutexSub(MUTEX_ID_KWA_AGENTUPDATER) returns MUTEX_ALREADY_EXISTS"},
    {"VelorixUpdater", L"VelorixOnlineUpdate_Updater", false, nullptr, CHECKMUTEX_UPDATER_RUNNING,
     L"CheckMutexSub(MUTEX_ID_VQU_UPDATER) returns MUTEX_ALREADY_EXISTS"},
    {"SetupManagerWithoutReadableList", L"CustomWrapper_Setup", false, nullptr, CHECKMUTEX_NO_DOWNLOAD_LIST,
     L"GetListViewItems() returns -3"},
    {"OwnNameTakenByAnEvent", L"zorv_Dralvex", true, nullptr, CHECKMUTEX_CREATE_ERROR,
     L"CheckMutexSub(MUTEX_ID_DRALVEX) returns MUTEX_CREATE_ERROR"},
    {"UpdaterNameTakenByAnEvent", L"QuilletOnlineUpdate_Updater", true, nullptr, CHECKMUTEX_CREATE_ERROR,
     L"CheckMutexSub(MUTEX_ID_ZSU_UPDATER_QL) returns MUTEX_CREATE_ERROR"},
    {"SetupManagerNameTakenByAnEvent", L"CustomWrapper_Setup", true, nullptr, CHECKMUTEX_CREATE_ERROR,
     L"CheckMutexSub(MUTEX_ID_SETUPMANAGER) returns MUTEX_CREATE_ERROR"},
};

void PrintTo(const _HeldCase& c, std::ostream* os) { *os << c.pszName; }

class MutexHeldElsewhere : public testing::TestWithParam<_HeldCase> {
protected:
    void SetUp() override { DeleteFuncLog(); }
};

// Whatever the refusal, CheckAndSetMutex must not keep any name it took before it hit the held
// one, so every name other than the held one must be gone after the call.
TEST_P(MutexHeldElsewhere, RefusesAndKeepsNoMutex) {
    const _HeldCase& c = GetParam();
    // Both are declared outside the branches so that the event or the holder process keeps the
    // name taken until the test ends, through the call under test.
    CHandle hEvent;
    std::unique_ptr<CMutexHolder> holder;
    if (c.bHeldByEvent) {
        // CreateMutexW fails when the name already belongs to an event, which is how these cases
        // reach CHECKMUTEX_CREATE_ERROR.
        hEvent.Reset(CreateEventW(nullptr, TRUE, FALSE, c.pszHeld));
        ASSERT_TRUE(hEvent);
    } else {
        holder = std::make_unique<CMutexHolder>(c.pszHeld, c.pszWindow);
        ASSERT_TRUE(holder->IsReady());
    }
    HWND hOther = c.pszWindow ? FindWindowW(nullptr, c.pszWindow) : nullptr;
    if (c.pszWindow) {
        ASSERT_TRUE(hOther);
        // The window must not start topmost, so the topmost check after the call proves that
        // CheckAndSetMutex raised the other instance's window.
        ASSERT_FALSE(GetWindowLongW(hOther, GWL_EXSTYLE) & WS_EX_TOPMOST);
    }

    WndFunc wndFunc(0);
    EXPECT_EQ(c.iExpected, wndFunc.CheckAndSetMutex());

    for (const wchar_t* pszName : kAllMutexes) {
        // The held name is skipped because it exists through its holder, not through the object
        // under test.
        if (CString(pszName) == c.pszHeld) continue;
        EXPECT_FALSE(MutexExists(pszName)) << CString(pszName).ToUtf8();
    }
    if (hOther) {
        EXPECT_TRUE(GetWindowLongW(hOther, GWL_EXSTYLE) & WS_EX_TOPMOST);
    }
    // When the case has no error record, the last error text must be empty.
    EXPECT_STREQ(c.pszErrorRecord ? c.pszErrorRecord : L"", LastFuncLogError());
    // Every refusal path must leave through the function's exit record, which must be the last
    // record in the log.
    EXPECT_STREQ(L"OUT:CheckAndSetMutex()", ReadFuncLog().back().strText);
}

INSTANTIATE_TEST_SUITE_P(CheckAndSetMutex, MutexHeldElsewhere, testing::ValuesIn(kHeldCases),
                         [](const testing::TestParamInfo<_HeldCase>& info) { return info.param.pszName; });

// The setup manager runs (the fake holds its mutex): its list decides.
struct _SetupManagerCase {
    const char* pszName;
    std::vector<std::wstring> options;
    int iExpected;
    const wchar_t* pszErrorRecord;  // the last error record, or null when none is written
};
// Each /item option is followed by a number and the item text given to the fake's list; an empty
// option list gives a list with no items, and /nolist gives a window with no list.
const _SetupManagerCase kSetupManagerCases[] = {
    {"DownloadItemsOnly", {L"/item", L"0", L"Sample Tool (Auto Download)", L"/item", L"3", L"Other (download)"},
     CHECKMUTEX_OK, nullptr},
    {"OwnItemDoneIsNoInstallation", {L"/item", L"0", L"Sample Tool (download)", L"/item", L"2", L"Setup Utility"},
     CHECKMUTEX_OK, nullptr},
    {"OwnItemFailed", {L"/item", L"0", L"Sample Tool (download)", L"/item", L"3", L"Setup Utility"},
     CHECKMUTEX_INSTALLING, L"bInstalling"},
    {"OwnItemInstalling", {L"/item", L"1", L"Setup Utility", L"/item", L"0", L"Sample Tool (download)"},
     CHECKMUTEX_INSTALLING, L"bInstalling"},
    {"NoDownloadItem", {L"/item", L"0", L"Setup Utility", L"/item", L"0", L"Scanner Download Help"},
     CHECKMUTEX_NO_DOWNLOAD_LIST, L"bItemValid false"},
    {"EmptyList", {}, CHECKMUTEX_NO_DOWNLOAD_LIST, L"GetListViewItems() returns -3"},
    {"WindowWithoutItsList", {L"/nolist"}, CHECKMUTEX_INVALID_WND, L"GetListViewItems() returns SMERR_INVALID_WND"},
};
void PrintTo(const _SetupManagerCase& c, std::ostream* os) { *os << c.pszName; }

class SetupManagerRunning : public testing::TestWithParam<_SetupManagerCase> {
protected:
    void SetUp() override { DeleteFuncLog(); }
};

// The fake holds CustomWrapper_Setup, so that name is skipped; every other name must exist exactly
// when the result is CHECKMUTEX_OK, so any refusal must release all of them.
TEST_P(SetupManagerRunning, ItsListDecides) {
    const _SetupManagerCase& c = GetParam();
    CFakeSetupManagerProcess setupManager(c.options);
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    EXPECT_EQ(c.iExpected, wndFunc.CheckAndSetMutex());
    EXPECT_STREQ(c.pszErrorRecord ? c.pszErrorRecord : L"", LastFuncLogError());
    for (const wchar_t* pszName : kAllMutexes) {
        if (CString(pszName) == L"CustomWrapper_Setup") continue;
        EXPECT_EQ(c.iExpected == CHECKMUTEX_OK, MutexExists(pszName)) << CString(pszName).ToUtf8();
    }
}

INSTANTIATE_TEST_SUITE_P(CheckAndSetMutex, SetupManagerRunning, testing::ValuesIn(kSetupManagerCases),
                         [](const testing::TestParamInfo<_SetupManagerCase>& info) { return info.param.pszName; });

// Runs without SetUp, so records from earlier tests may remain; only mutex states are checked
// here.
TEST(CheckAndSetMutex, NoneHeldTakesAllUntilReleased) {
    WndFunc wndFunc(0);
    ASSERT_EQ(CHECKMUTEX_OK, wndFunc.CheckAndSetMutex());
    for (const wchar_t* pszName : kAllMutexes) EXPECT_TRUE(MutexExists(pszName)) << CString(pszName).ToUtf8();
    // Another program cannot take them.
    EXPECT_FALSE(CMutexHolder(L"zorvSeriesOnlineUpdate_Updater").IsReady());

    // After release, every name must be free and another process must be able to take one.
    wndFunc.ReleaseAllMutex();
    for (const wchar_t* pszName : kAllMutexes) EXPECT_FALSE(MutexExists(pszName)) << CString(pszName).ToUtf8();
    // The holder is a temporary that is destroyed at the end of this statement, which frees the
    // name again before the next CheckAndSetMutex.
    EXPECT_TRUE(CMutexHolder(L"zorvSeriesOnlineUpdate_Updater").IsReady());

    // The same object must be able to take all the names a second time after ReleaseAllMutex.
    EXPECT_EQ(CHECKMUTEX_OK, wndFunc.CheckAndSetMutex());
    for (const wchar_t* pszName : kAllMutexes) EXPECT_TRUE(MutexExists(pszName)) << CString(pszName).ToUtf8();
}

TEST(WndFuncDestructor, ReleasesEveryMutexAndRecordsIt) {
    DeleteFuncLog();
    {
        WndFunc wndFunc(0);
        ASSERT_EQ(CHECKMUTEX_OK, wndFunc.CheckAndSetMutex());
    }
    for (const wchar_t* pszName : kAllMutexes) EXPECT_FALSE(MutexExists(pszName)) << CString(pszName).ToUtf8();

    const std::vector<_FuncLogRecord> records = ReadFuncLog();
    std::vector<std::wstring> texts;
    // Converted to std::wstring so that std::find and the vector comparison below work on plain
    // strings.
    for (const _FuncLogRecord& record : records) texts.push_back(record.strText.str());
    const auto itDestructor = std::find(texts.begin(), texts.end(), L"IN :Destructor");
    ASSERT_NE(texts.end(), itDestructor);
    const std::vector<std::wstring> tail(itDestructor, texts.end());
    // At least four records: the destructor's entry record plus the three checked at the end. This
    // keeps tail.end() - 3 inside the tail and proves that the release is the last work the
    // destructor logs.
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ((std::vector<std::wstring>{L"IN :ReleaseAllMutex()", L"OUT:ReleaseAllMutex()", L"OUT:Destructor"}),
              std::vector<std::wstring>(tail.end() - 3, tail.end()));
}

}  // namespace
