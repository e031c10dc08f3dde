// The run's setup-manager mode against the fake setup manager: its requests restrict the
// catalogue, the real install worker writes each item's state into its list (through the
// elevation bridge running the installer fixture), the states come back after its list
// refresh, and the installation window's finishing watch decides the restart flag.
#include "app/support/WindowMessages.h"
#include "hook/Wardhook.h"
#include "resources/resource.h"
#include "setupmgr/WndFunc.h"
#include "tests/bridge/BridgeTestSupport.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/setupmgr/SetupMgrTestSupport.h"
#include "tests/transfer/WorkerWindows.h"
#include "tests/ui/RunDialogSupport.h"
#include "transfer/HttpDownload.h"
#include "transfer/UACBridgeClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

bool RestartFlagSet(const wchar_t* pszName) {
    DWORD dwType = 0;
    return RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, pszName, RRF_RT_ANY, &dwType, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

void DeleteRestartFlags() {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"Dralvex");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"DralvexRebootRequired");
}

CUpdateInfo Item(const wchar_t* pszTitle) {
    CUpdateInfo item;
    item.m_strTitle = pszTitle;
    return item;
}

TEST(SetupManagerMode, OnlyTheRequestedItemsAreOffered) {
    // The marker after the name: the cleaned name is the title, and the text begins with it.
    CFakeSetupManagerProcess setupManager({L"/item", L"0", L"Alpha: Auto Download", L"/item", L"2", L"Setup Utility",
                                           L"/item", L"0", L"Beta: Auto Download"});
    ASSERT_TRUE(setupManager.IsReady());
    CVelorixUpdaterApp app;
    app.m_pWndFunc = std::make_unique<WndFunc>(0);
    app.m_bSetupManagerList = 1;
    app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
    app.m_arrNewSoftInfo.Add(Item(L"Gamma"));
    app.m_arrNewSoftInfo.Add(Item(L"Alpha"));

    EXPECT_NE(0, app.CompareDownloadSoftList());
    ASSERT_EQ(3, app.m_arrNewSoftInfo.GetSize());
    EXPECT_EQ(0, app.m_arrNewSoftInfo[0].m_bOffered);
    EXPECT_EQ(1, app.m_arrNewSoftInfo[1].m_bOffered);
    EXPECT_EQ(1, app.m_arrNewSoftInfo[1].m_bChecked);
    // Requested but not in the catalogue: shown as a placeholder with its problem.
    EXPECT_STREQ(L"Beta", app.m_arrNewSoftInfo[2].m_strTitle);
    EXPECT_EQ(STATUSFLAG_DIFFERENCE, app.m_arrNewSoftInfo[2].m_nStatus);
    EXPECT_EQ(1, app.m_bItemError);
}

class SetupManagerInstall : public testing::Test {
protected:
    static void SetUpTestSuite() { SetUpBridgeUse(); }
    static void TearDownTestSuite() { TearDownBridgeUse(); }

    // A downloaded package whose one setup command runs the installer fixture with an exit code.
    CUpdateInfo Package(const wchar_t* pszTitle, DWORD dwExitCode) {
        CUpdateInfo item = Item(pszTitle);
        item.m_strVersion = L"1.0";
        item.m_nProcState = ITEM_DOWNLOADED;
        item.m_nAutoPlay = 1;  // run through its setup command, not as a self-extracting package
        item.m_strLocalFile = CString(m_folder.File(pszTitle).c_str()) + L".exe";
        EXPECT_TRUE(CopyFileW(ExitWithPath(), item.m_strLocalFile, FALSE));
        item.m_pSetupList = std::make_shared<CArray<_SetupInfo>>();
        CString strParam;
        strParam.Format(L"\"%s\" %lu", item.m_strLocalFile.GetString(), dwExitCode);
        item.m_pSetupList->Add(_SetupInfo{item.m_strLocalFile, strParam});
        return item;
    }

    CTempFolder m_folder;
};

TEST_F(SetupManagerInstall, StatesAppearInItsListAndComeBackAfterItsRefresh) {
    const CString strHistory = CString(m_folder.File(L"history.txt").c_str());
    CFakeSetupManagerProcess setupManager({L"/download", L"/history", strHistory.GetString(), L"/item", L"0",
                                           L"Alpha: Auto Download", L"/item", L"0", L"Beta: Auto Download"});
    ASSERT_TRUE(setupManager.IsReady());
    CVelorixUpdaterApp app;
    app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
    app.m_pWndFunc = std::make_unique<WndFunc>(0);
    app.m_bSetupManagerList = 1;
    app.m_bInstallStarted = 1;
    ASSERT_EQ(S_OK, CreateUACBridge(nullptr, app.m_pBridge));
    CArray<CUpdateInfo> list;
    list.Add(Package(L"Alpha", 0));
    list.Add(Package(L"Beta", 1603));
    {
        CWorkerWindows windows(app, list);
        auto result = std::async(std::launch::async, [] { return CHttpDownLoad::InstallThread(nullptr); });
        ASSERT_EQ(std::future_status::ready, result.wait_for(120s));
    }
    app.m_pBridge.Release();
    EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
    EXPECT_EQ(LISTITEM_IMAGE_FAILED, setupManager.ItemImage(1));
    const std::vector<CString> installing = setupManager.History();
    EXPECT_EQ((std::vector<CString>{L"SETITEM 0 1", L"SETITEM 0 2", L"SETITEM 1 1", L"SETITEM 1 3"}), installing);

    // The user closes the download page: the setup manager rewrites its items, the watch puts
    // the states back.
    ASSERT_TRUE(app.m_pWndFunc->IsWatching());
    setupManager.CloseDownloadPage();
    ASSERT_TRUE(WaitUntil([&] { return !app.m_pWndFunc->IsWatching(); }));
    EXPECT_EQ(LISTITEM_IMAGE_INSTALLED, setupManager.ItemImage(0));
    EXPECT_EQ(LISTITEM_IMAGE_FAILED, setupManager.ItemImage(1));
    EXPECT_TRUE(setupManager.IsListRedrawOn());
}

// The end of the installations with a restart needed: the mask goes, and the user's way
// through the setup manager's last page decides the flag.
struct _FinishCase {
    const char* pszName;
    std::vector<int> clicks;
    const wchar_t* pszFlag;
};
const _FinishCase kFinishCases[] = {
    {"RestartChosen", {SETUPMAN_ID_RADIO_LATER, SETUPMAN_ID_RADIO_RESTART, SETUPMAN_ID_NEXTBUTTON},
     L"DralvexRebootRequired"},
    {"Back", {SETUPMAN_ID_BACKBUTTON}, L"Dralvex"},
};
void PrintTo(const _FinishCase& c, std::ostream* os) { *os << c.pszName; }

class SetupManagerFinish : public testing::TestWithParam<_FinishCase>, public CRunDialogTest {
protected:
    void SetUp() override { DeleteRestartFlags(); }
    void TearDown() override { DeleteRestartFlags(); }
};

TEST_P(SetupManagerFinish, TheLastPageDecidesTheRestartFlag) {
    const _FinishCase& c = GetParam();
    CFakeSetupManagerProcess setupManager({L"/item", L"2", L"Alpha (Auto Download)"});
    ASSERT_TRUE(setupManager.IsReady());
    m_app.m_bSetupManagerList = 1;
    m_app.m_pWndFunc = std::make_unique<WndFunc>(0);
    m_app.m_pWndFunc->SetMask();
    ASSERT_FALSE(IsWindowEnabled(setupManager.MainWindow()));

    CArray<CUpdateInfo> list = MakeDownloadList({L"Alpha"});
    list[0].m_nProcState = ITEM_INSTALLED;
    list[0].m_bNeedReboot = 1;
    m_app.m_pDownloadDlg = std::make_unique<CDialog>(IDD_DOWNLOAD);
    ASSERT_TRUE(m_app.m_pDownloadDlg->Create(IDD_DOWNLOAD));
    auto pDlg = std::make_unique<CTestInstallDlg>(&m_mainDlg);
    CTestInstallDlg* pInstallDlg = pDlg.get();
    m_app.m_pInstallDlg = std::move(pDlg);
    pInstallDlg->SetInstallList(&list);
    ASSERT_TRUE(pInstallDlg->Create(IDD_INSTALL, &m_mainDlg));
    pInstallDlg->ShowWindow(SW_SHOW);

    // The user in the setup manager: its last page comes, then the choices.
    std::thread user([&] {
        if (!WaitUntil([&] { return IsWindowEnabled(setupManager.MainWindow()) != FALSE; }, 30000)) return;
        setupManager.ShowLastPage();
        if (!WaitUntil([&] { return IsWindowVisible(setupManager.Control(SETUPMAN_ID_RADIO_LATER)) != FALSE; })) return;
        if (!WaitUntil([&] { return IsDlgButtonChecked(setupManager.MainWindow(), SETUPMAN_ID_RADIO_RESTART) != 0; }))
            return;
        for (const int iId : c.clicks) {
            const int nReadsBefore = WndFunc::RadioReads();
            setupManager.Click(iId);
            // The watch reads the radio state after each selection, before the next click.
            if (iId == SETUPMAN_ID_RADIO_LATER || iId == SETUPMAN_ID_RADIO_RESTART)
                WaitUntil([&] { return WndFunc::RadioReads() > nReadsBefore; });
        }
    });
    SendFromWorker(pInstallDlg->m_hWnd, WM_INST_ALL_DONE, 0, 0);
    user.join();
    EXPECT_TRUE(PumpUntil([&] { return m_nCloseRequests == 1; }));
    EXPECT_TRUE(IsWindowEnabled(setupManager.MainWindow()));
    EXPECT_EQ(nullptr, m_app.m_pWndFunc->GetDummyWindow());
    EXPECT_TRUE(RestartFlagSet(c.pszFlag));
    EXPECT_FALSE(RestartFlagSet(CString(c.pszFlag) == L"Dralvex" ? L"DralvexRebootRequired" : L"Dralvex"));
    m_app.m_pInstallDlg.reset();
    m_app.m_pDownloadDlg.reset();
}

INSTANTIATE_TEST_SUITE_P(SetupManagerMode, SetupManagerFinish, testing::ValuesIn(kFinishCases),
                         [](const testing::TestParamInfo<_FinishCase>& info) { return info.param.pszName; });

}  // namespace
