// The program run beside the fake setup manager: how the setup manager's list decides the
// run, and the setup manager's window masked while the program works and given back at the end.
#include "tests/common/DialogProbe.h"
#include "tests/common/ProgramRun.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"

#include <gtest/gtest.h>

namespace {

// Both runs write this ini; the refusal cases must end before the update list is prepared.
const char kValidIni[] =
    "[WebServer]\r\nURL_INST=http://127.0.0.1:1/list\r\nURL_STARTUP=http://127.0.0.1:1/count\r\n";
// Checked with Contains, so the message box may hold further text around this message.
const wchar_t kMessage1073[] =
    L"Another installation is in progress. You must complete that installation before continuing this one.";
// The unsupported name listed here is the software named by the OnlyUnsupportedSoftware item.
const wchar_t kMessage1074[] =
    L"The software to be downloaded and installed is not selected.\nNot supported by the Dralvex:\n - Tessaline";

// The program's hidden masking window, when it has one.
HWND FindDummyWindow(DWORD dwProcessId) {
    // Walks every top-level window of the dummy class, because other processes can own one too,
    // and returns the first one owned by the given process.
    for (HWND hWnd = FindWindowExW(nullptr, nullptr, L"zorv_Dralvex_dummyWnd", nullptr); hWnd;
         hWnd = FindWindowExW(nullptr, hWnd, L"zorv_Dralvex_dummyWnd", nullptr)) {
        DWORD dwPid = 0;
        GetWindowThreadProcessId(hWnd, &dwPid);
        if (dwPid == dwProcessId) return hWnd;
    }
    return nullptr;
}

struct _RefusedCase {
    const char* pszName;
    std::vector<std::wstring> options;
    const wchar_t* pszMessage;
    const wchar_t* pszLog;  // null: no log text of its own
};
// Each case is the fake's list options, the message box text the run must show, and an optional
// log line.
const _RefusedCase kRefusedCases[] = {
    {"SetupManagerInstallingItsOwnItem",
     {L"/item", L"0", L"Sample Tool (Auto Download)", L"/item", L"3", L"Setup Utility"}, kMessage1073, nullptr},
    {"ListWithoutDownloadEntries", {L"/item", L"0", L"Setup Utility"}, kMessage1073,
     L"Error:CVelorixUpdaterApp::Initialize: SetupManager phase Invalid."},
    {"OnlyUnsupportedSoftware", {L"/item", L"0", L"Auto Download: Tessaline"}, kMessage1074,
     L"Error:CVelorixUpdaterApp::Initialize: Software not supported."},
    {"WindowWithoutItsList", {L"/nolist"}, kMessage1073, nullptr},
};
void PrintTo(const _RefusedCase& c, std::ostream* os) { *os << c.pszName; }

class SetupManagerRefusal : public testing::TestWithParam<_RefusedCase> {};

TEST_P(SetupManagerRefusal, EndsTheRunWithItsMessage) {
    const _RefusedCase& c = GetParam();
    CFakeSetupManagerProcess setupManager(c.options);
    ASSERT_TRUE(setupManager.IsReady());
    ProgramRun run(L"setupmgr-refused");
    run.WriteIni(kValidIni);
    ASSERT_TRUE(run.Start());
    const HWND hBox = WaitForDialog(run.ProcessId(), nullptr);
    ASSERT_TRUE(hBox);
    // The texts are read before OK is pressed, because the box is gone once it is answered and the
    // program then goes on to exit.
    const DialogTexts box = ReadDialog(hBox);
    PressButton(hBox, IDOK);
    EXPECT_STREQ(L"Dralvex", box.strCaption);
    EXPECT_TRUE(box.Contains(c.pszMessage));
    ASSERT_TRUE(run.Wait());
    if (c.pszLog) {
        EXPECT_TRUE(run.LogContains(c.pszLog));
    }
    // The refusal must come before the update list is prepared, and the setup manager's window
    // must be enabled again when the run ends.
    EXPECT_FALSE(run.LogContains(L"Start:CVelorixUpdaterApp::PrepareUpdateList"));
    EXPECT_TRUE(IsWindowEnabled(setupManager.MainWindow()));
}

INSTANTIATE_TEST_SUITE_P(SetupManagerRun, SetupManagerRefusal, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<_RefusedCase>& info) { return info.param.pszName; });

TEST(SetupManagerRun, DownloadListGoesOnMaskedAndEveryWayOutGivesTheWindowBack) {
    CFakeSetupManagerProcess setupManager(
        {L"/item", L"0", L"Sample Tool (Auto Download)", L"/item", L"2", L"Setup Utility"});
    ASSERT_TRUE(setupManager.IsReady());
    const HWND hSetupManager = setupManager.MainWindow();
    ProgramRun run(L"setupmgr-masked");
    run.WriteIni(kValidIni);
    ASSERT_TRUE(run.Start());

    // No scanner-information tool: the detection dialog waits, the setup manager is masked.
    const HWND hDetection = WaitForDialog(run.ProcessId(), L"zorvSeries_Downloader_WindowClass");
    ASSERT_TRUE(hDetection);
    EXPECT_FALSE(IsWindowEnabled(hSetupManager));
    const HWND hDummy = FindDummyWindow(run.ProcessId());
    ASSERT_TRUE(hDummy);
    // As with in-process masking, the hidden dummy window is owned by the masked setup manager
    // window.
    EXPECT_EQ(hSetupManager, GetWindow(hDummy, GW_OWNER));
    EXPECT_FALSE(IsWindowVisible(hDummy));

    // Cancel the detection and confirm: the run ends early.
    PressButton(hDetection, IDCANCEL);
    const HWND hQuestion = WaitForDialog(run.ProcessId(), L"#32770");
    ASSERT_TRUE(hQuestion);
    EXPECT_TRUE(ReadDialog(hQuestion).Contains(L"Do you want to cancel the software installation?"));
    // Answering yes ends the run early; this way out must still re-enable the window and destroy
    // the dummy.
    PressButton(hQuestion, IDYES);
    ASSERT_TRUE(run.Wait());
    EXPECT_TRUE(IsWindowEnabled(hSetupManager));
    EXPECT_FALSE(IsWindow(hDummy));
    // Both end records show that the early exit still runs through the end of PrepareUpdateList
    // and through ExitInstance.
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::PrepareUpdateList"));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::ExitInstance"));
}

}  // namespace
