// Masking the window that waits for this program: the fake setup manager and an online-update
// tool (the MutexHolder fixture showing its title) in processes of their own.
#include "setupmgr/WndFunc.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/setupmgr/SetupMgrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts log records whose text equals the given text exactly, so a message written twice fails a
// test that expects it once.
int CountRecords(const wchar_t* pszText) {
    const std::vector<_FuncLogRecord> records = ReadFuncLog();
    return static_cast<int>(std::count_if(records.begin(), records.end(),
                                          [&](const _FuncLogRecord& r) { return r.strText == pszText; }));
}

// Checks what SetMask must leave behind: the window recorded as masked and disabled, plus a hidden
// dummy window owned by it with the expected class. An ASSERT failing here returns only from this
// helper, and the calling test then goes on.
void ExpectMasked(WndFunc& wndFunc, HWND hWnd) {
    ASSERT_TRUE(hWnd);
    EXPECT_EQ(hWnd, wndFunc.GetMaskedWindow());
    EXPECT_FALSE(IsWindowEnabled(hWnd));
    const HWND hDummy = wndFunc.GetDummyWindow();
    ASSERT_TRUE(IsWindow(hDummy));
    EXPECT_FALSE(IsWindowVisible(hDummy));
    EXPECT_EQ(hWnd, GetWindow(hDummy, GW_OWNER));
    // Zero-initialised, so if GetClassNameW fails the buffer stays empty and the class comparison
    // fails instead of reading leftover bytes.
    wchar_t szClass[64] = {};
    GetClassNameW(hDummy, szClass, 64);
    EXPECT_STREQ(L"zorv_Dralvex_dummyWnd", szClass);
}

class Mask : public testing::Test {
protected:
    // Clears the function log so that record counts see only what this test wrote.
    void SetUp() override { DeleteFuncLog(); }
};

// With no window to mask, SetMask must leave both handles null, and FreeMask on the never-masked
// object must also leave no dummy window.
TEST_F(Mask, NothingToMask) {
    WndFunc wndFunc(0);
    wndFunc.SetMask();
    EXPECT_EQ(nullptr, wndFunc.GetMaskedWindow());
    EXPECT_EQ(nullptr, wndFunc.GetDummyWindow());
    EXPECT_EQ(6, CountRecords(L"SearchWndParent() returns NULL."));
    wndFunc.FreeMask();
    EXPECT_EQ(nullptr, wndFunc.GetDummyWindow());
}

// pszName names the test instance, pszTitle is the title the fake window shows, and pszProductId
// is the log record that must appear exactly once when that window is masked.
struct _TitleCase {
    const char* pszName;
    const wchar_t* pszTitle;
    const wchar_t* pszProductId;
};
const _TitleCase kTitleCases[] = {
    {"ProfessionalSetup", L"zorv Series Setup", L"PROD_SETUPMAN_ZORV"},
    {"QlSetup", L"QL Series Setup", L"PROD_SETUPMAN_QL"},
    {"QuilletSetup", L"Quillet Setup", L"PROD_SETUPMAN_QUILLET"},
    {"VelorixSetup", L"Velorix Setup", L"PROD_SETUPMAN_VQ"},
    {"ProfessionalOnlineUpdate", L"zorv Series Online Update", L"PROD_OLU"},
    {"QlOnlineUpdate", L"QL Series Online Update", L"PROD_OLUQL"},
};
// Prints only the case name, so gtest shows readable names in failure output instead of the
// struct's raw bytes.
void PrintTo(const _TitleCase& c, std::ostream* os) { *os << c.pszName; }

// Derives from Mask so each parameterised run also starts with an empty function log.
class MaskTitle : public Mask, public testing::WithParamInterface<_TitleCase> {};

TEST_P(MaskTitle, DisablesTheWindowUntilFreeMask) {
    const _TitleCase& c = GetParam();
    CFakeSetupManagerProcess window({L"/title", c.pszTitle, L"/nomutex"});
    ASSERT_TRUE(window.IsReady());
    const HWND hWnd = window.MainWindow();
    WndFunc wndFunc(0);
    wndFunc.SetMask();
    ExpectMasked(wndFunc, hWnd);
    EXPECT_EQ(1, CountRecords(c.pszProductId));
    EXPECT_EQ(1, CountRecords(L"Masked."));

    // Kept before FreeMask because afterwards GetDummyWindow returns null; the saved handle lets
    // the test confirm that the dummy window was destroyed.
    const HWND hDummy = wndFunc.GetDummyWindow();
    wndFunc.FreeMask();
    EXPECT_TRUE(IsWindowEnabled(hWnd));
    EXPECT_FALSE(IsWindow(hDummy));
    EXPECT_EQ(nullptr, wndFunc.GetMaskedWindow());
    EXPECT_EQ(nullptr, wndFunc.GetDummyWindow());
}

// The instance names come from pszName, so each one must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(SetMask, MaskTitle, testing::ValuesIn(kTitleCases),
                         [](const testing::TestParamInfo<_TitleCase>& info) { return info.param.pszName; });

// The online-update tool's window is masked in preference to the setup manager, which stays
// enabled; only the tool's product record is logged.
TEST_F(Mask, OnlineUpdateToolBeforeTheSetupManager) {
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Sample Tool (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    CMutexHolder tool(L"DlvTest_OnlineUpdateTool", L"zorv Series Online Update");
    ASSERT_TRUE(tool.IsReady());
    WndFunc wndFunc(0);
    wndFunc.SetMask();
    ExpectMasked(wndFunc, FindWindowW(nullptr, L"zorv Series Online Update"));
    EXPECT_TRUE(IsWindowEnabled(setupManager.MainWindow()));
    EXPECT_EQ(1, CountRecords(L"PROD_OLU"));
    EXPECT_EQ(0, CountRecords(L"PROD_SETUPMAN_ZORV"));
}

// Started with /download, the fake shows a download page, and that page is masked rather than the
// main window beneath it.
TEST_F(Mask, TheSetupManagersDialogAboveItsMainWindowIsMasked) {
    CFakeSetupManagerProcess setupManager({L"/download", L"/item", L"0", L"Sample Tool (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    wndFunc.SetMask();
    ExpectMasked(wndFunc, setupManager.DownloadPage());
}

// The destructor alone, with no FreeMask, must re-enable the window and destroy the dummy; the
// handle is copied out of the scope so this can be checked.
TEST_F(Mask, DestructionGivesTheWindowBack) {
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Sample Tool (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    HWND hDummy = nullptr;
    {
        WndFunc wndFunc(0);
        wndFunc.SetMask();
        ExpectMasked(wndFunc, setupManager.MainWindow());
        hDummy = wndFunc.GetDummyWindow();
    }
    EXPECT_TRUE(IsWindowEnabled(setupManager.MainWindow()));
    EXPECT_FALSE(IsWindow(hDummy));
}

// FreeMask must reset the object enough that a second SetMask masks the same window again.
TEST_F(Mask, MaskAgainAfterFreeMask) {
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Sample Tool (download)"});
    ASSERT_TRUE(setupManager.IsReady());
    WndFunc wndFunc(0);
    wndFunc.SetMask();
    wndFunc.FreeMask();
    wndFunc.SetMask();
    ExpectMasked(wndFunc, setupManager.MainWindow());
    wndFunc.FreeMask();
    EXPECT_TRUE(IsWindowEnabled(setupManager.MainWindow()));
}

}  // namespace
