// The install worker against the elevation bridge (local server in the surrogate) and the
// installer fixture: list order, waiting for downloads, the self-extracting package run before
// the bridge, restart needs, and a failing command ending its item.
#include "app/support/WindowMessages.h"
#include "tests/bridge/BridgeTestSupport.h"
#include "tests/common/LogTail.h"
#include "tests/common/TempFolder.h"
#include "tests/common/Wait.h"
#include "tests/transfer/WorkerWindows.h"
#include "transfer/DownloadListLock.h"
#include "transfer/HttpDownload.h"
#include "transfer/UACBridgeClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

namespace {

using namespace std::chrono_literals;

class InstallThreadTest : public testing::Test {
protected:
    static void SetUpTestSuite() { SetUpBridgeUse(); }
    static void TearDownTestSuite() { TearDownBridgeUse(); }
    void SetUp() override {
        m_app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
        ASSERT_EQ(S_OK, CreateUACBridge(nullptr, m_app.m_pBridge));
        m_app.m_bInstallStarted = 1;
    }
    void TearDown() override { m_app.m_pBridge.Release(); }

    CString Path(const wchar_t* pszName) const { return CString(m_folder.File(pszName).c_str()); }

    // A downloaded package: a copy of the installer fixture saved as <title>.exe.
    CUpdateInfo Package(const wchar_t* pszTitle, int nState, int nAutoPlay = 1) {
        CUpdateInfo item;
        item.m_strTitle = pszTitle;
        item.m_strVersion = L"1.0";
        item.m_nProcState = nState;
        item.m_nAutoPlay = nAutoPlay;
        item.m_strLocalFile = Path(pszTitle) + L".exe";
        EXPECT_TRUE(CopyFileW(ExitWithPath(), item.m_strLocalFile, FALSE));
        item.m_pSetupList = std::make_shared<CArray<_SetupInfo>>();
        return item;
    }
    // A setup command running the installer fixture (or the package) with an exit code and
    // a report file named after pszReport.
    void AddCommand(CUpdateInfo& item, const CString& strInstaller, DWORD dwExitCode, const wchar_t* pszReport) {
        CString strParam;
        strParam.Format(L"\"%s\" %lu \"%s\"", strInstaller.GetString(), dwExitCode, Path(pszReport).GetString());
        item.m_pSetupList->Add(_SetupInfo{strInstaller, strParam});
    }
    bool Reported(const wchar_t* pszReport) const { return ReadExitWithReport(Path(pszReport)).bRead; }

    // Runs the install thread to its end (at most a minute); its result, or -1 when it hung.
    int RunInstallThread() {
        auto result = std::async(std::launch::async, [] { return static_cast<int>(CHttpDownLoad::InstallThread(nullptr)); });
        return result.wait_for(60s) == std::future_status::ready ? result.get() : -1;
    }

    CVelorixUpdaterApp m_app;
    CTempFolder m_folder;
    CArray<CUpdateInfo> m_list;
};

TEST_F(InstallThreadTest, InstallsInListOrderWhileLaterItemsStillDownload) {
    CUpdateInfo first = Package(L"First", ITEM_DOWNLOADED);
    AddCommand(first, first.m_strLocalFile, 0, L"first.txt");
    CUpdateInfo second = Package(L"Second", ITEM_WAITING);
    AddCommand(second, second.m_strLocalFile, 0, L"second.txt");
    CUpdateInfo third = Package(L"Third", ITEM_DOWNLOAD_FAILED);
    AddCommand(third, third.m_strLocalFile, 0, L"third.txt");
    m_list.Add(first);
    m_list.Add(second);
    m_list.Add(third);
    CWorkerWindows windows(m_app, m_list);
    const CLogTail log;

    const int nRoundsBefore = CHttpDownLoad::s_nInstallWaitRounds;
    auto result = std::async(std::launch::async, [] { return CHttpDownLoad::InstallThread(nullptr); });
    // The first item is installed while the second is still being downloaded.
    EXPECT_TRUE(WaitUntil([&] { return CopyListItem(m_list, 0).m_nProcState == ITEM_INSTALLED; }));
    EXPECT_TRUE(Reported(L"first.txt"));
    // The worker has looked at the second item twice and found it still downloading.
    EXPECT_TRUE(WaitUntil([&] { return CHttpDownLoad::s_nInstallWaitRounds >= nRoundsBefore + 2; }));
    EXPECT_FALSE(Reported(L"second.txt"));
    EXPECT_EQ(1u, windows.Messages(WM_INST_ITEM_START).size());
    {
        CSingleLock lock(g_csDownloadList);
        m_list.ElementAt(1).m_nProcState = ITEM_DOWNLOADED;  // the download thread's write
    }
    ASSERT_EQ(std::future_status::ready, result.wait_for(60s));
    EXPECT_EQ(1u, result.get());

    EXPECT_EQ(ITEM_INSTALLED, m_list[1].m_nProcState);
    EXPECT_TRUE(Reported(L"second.txt"));
    EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[2].m_nProcState);
    EXPECT_FALSE(Reported(L"third.txt"));
    EXPECT_TRUE(log.Contains(L"Error:download error install failed,software is:Third,software version is:1.0"));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::InstallThread: install is success,software is:Second,"
                             L"software version is:1.0"));

    const std::vector<WorkerMessage> messages = windows.Messages();
    ASSERT_EQ(3u, messages.size());
    for (const WorkerMessage& message : messages) EXPECT_TRUE(message.bInstallDlg);
    EXPECT_EQ(WM_INST_ITEM_START, messages[0].msg);
    EXPECT_EQ(1, messages[0].lParam);  // items counted from 1
    EXPECT_EQ(WM_INST_ITEM_START, messages[1].msg);
    EXPECT_EQ(2, messages[1].lParam);
    EXPECT_EQ(WM_INST_ALL_DONE, messages[2].msg);
    EXPECT_EQ(2, messages[2].lParam);  // number of items minus 1
}

TEST_F(InstallThreadTest, RestartNeedsAndFailures) {
    const struct {
        const wchar_t* pszTitle;
        DWORD dwExitCode;
        int nForceReboot;
        int nState;
        int bNeedReboot;
    } cases[] = {
        {L"Plain", 0, 0, ITEM_INSTALLED, 0},  // a restart need left from before is cleared
        {L"AsksRestart", 3010, 0, ITEM_INSTALLED, 1},
        {L"Forced", 0, 1, ITEM_INSTALLED, 1},
        {L"Fails", 1, 1, ITEM_INSTALL_FAILED, 0},
    };
    for (const auto& c : cases) {
        CUpdateInfo item = Package(c.pszTitle, ITEM_DOWNLOADED);
        item.m_nForceReboot = c.nForceReboot;
        item.m_bNeedReboot = 1;
        AddCommand(item, item.m_strLocalFile, c.dwExitCode, c.pszTitle);
        m_list.Add(item);
    }
    CWorkerWindows windows(m_app, m_list);
    const CLogTail log;
    ASSERT_EQ(1, RunInstallThread());

    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].pszTitle);
        EXPECT_TRUE(Reported(cases[i].pszTitle));
        EXPECT_EQ(cases[i].nState, m_list[i].m_nProcState);
        EXPECT_EQ(cases[i].bNeedReboot, m_list[i].m_bNeedReboot);
    }
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::InstallThread: install is failed.Software:Fails,"
                             L"Software version is:1.0"));
    // The failure notice is bracketed for the download dialog; the run goes on to the end.
    std::vector<WorkerMessage> messages = windows.Messages();
    ASSERT_EQ(8u, messages.size());
    EXPECT_EQ(WM_INST_ITEM_START, messages[3].msg);
    EXPECT_EQ(4, messages[3].lParam);
    EXPECT_EQ(WM_INSTALL_ERROR, messages[4].msg);
    EXPECT_FALSE(messages[4].bInstallDlg);
    EXPECT_EQ(1u, messages[4].wParam);
    EXPECT_EQ(WM_INST_ITEM_FAILED, messages[5].msg);
    EXPECT_TRUE(messages[5].bInstallDlg);
    EXPECT_EQ(3, messages[5].lParam);  // the item's index
    EXPECT_EQ(WM_INSTALL_ERROR, messages[6].msg);
    EXPECT_EQ(0u, messages[6].wParam);
    EXPECT_EQ(WM_INST_ALL_DONE, messages[7].msg);
}

TEST_F(InstallThreadTest, AFailingCommandEndsItsItem) {
    CUpdateInfo item = Package(L"ThreeSteps", ITEM_DOWNLOADED);
    AddCommand(item, item.m_strLocalFile, 0, L"step1.txt");
    AddCommand(item, ExitWithPath(), 1603, L"step2.txt");
    AddCommand(item, ExitWithPath(), 0, L"step3.txt");
    m_list.Add(item);
    CUpdateInfo next = Package(L"Next", ITEM_DOWNLOADED);
    AddCommand(next, next.m_strLocalFile, 0, L"next.txt");
    m_list.Add(next);
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunInstallThread());

    EXPECT_TRUE(Reported(L"step1.txt"));
    EXPECT_TRUE(Reported(L"step2.txt"));
    EXPECT_FALSE(Reported(L"step3.txt"));
    EXPECT_EQ(ITEM_INSTALL_FAILED, m_list[0].m_nProcState);
    // A failure does not stop the items after it.
    EXPECT_TRUE(Reported(L"next.txt"));
    EXPECT_EQ(ITEM_INSTALLED, m_list[1].m_nProcState);
}

TEST_F(InstallThreadTest, ASelfExtractingPackageRunsHiddenBeforeItsInstaller) {
    const struct {
        const wchar_t* pszTitle;
        int nArchiveExit;
        int nState;
        bool bInstallerRun;
    } cases[] = {
        {L"Unpacks", 0, ITEM_INSTALLED, true},
        {L"Broken", 1, ITEM_INSTALL_FAILED, false},  // fails before the bridge is called
    };
    for (const auto& c : cases) {
        CUpdateInfo item = Package(c.pszTitle, ITEM_DOWNLOADED, 0);
        const CString strIni = Path(c.pszTitle) + L".ini";
        CString strExit;
        strExit.Format(L"%d", c.nArchiveExit);
        WritePrivateProfileStringW(L"ExitWith", L"ExitCode", strExit, strIni);
        WritePrivateProfileStringW(L"ExitWith", L"Report", Path(c.pszTitle) + L".archive.txt", strIni);
        AddCommand(item, ExitWithPath(), 0, CString(c.pszTitle) + L".setup.txt");
        m_list.Add(item);
    }
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunInstallThread());

    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].pszTitle);
        const ExitWithReport archive = ReadExitWithReport(Path(cases[i].pszTitle) + L".archive.txt");
        ASSERT_TRUE(archive.bRead);
        // Started without a command line: it holds the program alone.
        std::wstring strCmdLine = archive.strCmdLine;
        std::erase(strCmdLine, L'"');
        EXPECT_EQ(std::wstring(m_list[i].m_strLocalFile), strCmdLine.substr(0, strCmdLine.find_last_not_of(L' ') + 1));
        EXPECT_EQ(GetCurrentProcessId(), archive.dwParentId);  // run by the program itself
        EXPECT_EQ(m_folder.Path(), archive.strCurrentDir);
        EXPECT_EQ(SW_HIDE, archive.nShowWindow);
        EXPECT_EQ(cases[i].bInstallerRun, Reported(CString(cases[i].pszTitle) + L".setup.txt"));
        EXPECT_EQ(cases[i].nState, m_list[i].m_nProcState);
    }
}

// Every file run is checked for its signature first (logged); RequireSignature=1 makes an
// unsigned installer, or an unsigned package run as an archive, fail its item unrun.
TEST_F(InstallThreadTest, RequireSignatureRefusesUnsignedInstallers) {
    for (const int bRequire : {0, 1}) {
        SCOPED_TRACE(bRequire);
        m_list.RemoveAll();
        m_app.m_bRequireSignature = bRequire;
        const CString strSuffix = bRequire ? L"1" : L"0";
        CUpdateInfo direct = Package(L"Direct" + strSuffix, ITEM_DOWNLOADED);
        AddCommand(direct, direct.m_strLocalFile, 0, L"direct" + strSuffix + L".txt");
        m_list.Add(direct);
        CUpdateInfo archive = Package(L"Archive" + strSuffix, ITEM_DOWNLOADED, 0);
        WritePrivateProfileStringW(L"ExitWith", L"ExitCode", L"0", Path(L"Archive" + strSuffix) + L".ini");
        WritePrivateProfileStringW(L"ExitWith", L"Report", Path(L"archive" + strSuffix + L".txt"),
                                   Path(L"Archive" + strSuffix) + L".ini");
        AddCommand(archive, ExitWithPath(), 0, L"archive-setup" + strSuffix + L".txt");
        m_list.Add(archive);
        CWorkerWindows windows(m_app, m_list);
        const CLogTail log;
        ASSERT_EQ(1, RunInstallThread());

        EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::InstallThread:The signature of [" + direct.m_strLocalFile +
                                 L"] is 0x800b0100, signer []"));
        EXPECT_EQ(bRequire == 0, Reported(L"direct" + strSuffix + L".txt"));
        EXPECT_EQ(bRequire == 0, Reported(L"archive" + strSuffix + L".txt"));
        EXPECT_EQ(bRequire == 0, Reported(L"archive-setup" + strSuffix + L".txt"));
        const int nState = bRequire ? ITEM_INSTALL_FAILED : ITEM_INSTALLED;
        EXPECT_EQ(nState, m_list[0].m_nProcState);
        EXPECT_EQ(nState, m_list[1].m_nProcState);
        EXPECT_EQ(bRequire == 1, log.Contains(L"Error:CHttpDownLoad::InstallThread:The file has no trusted signature and "
                                              L"RequireSignature=1: [" + direct.m_strLocalFile + L"]"));
    }
}

}  // namespace

// The end of the run while an installer runs: the application's stop lets that installer
// finish and record its result, starts no further one and returns only when the worker has
// ended, so the bridge is released after the last call on it.
TEST_F(InstallThreadTest, TheEndOfTheRunLetsTheRunningInstallerFinishAndStartsNoOther) {
    CUpdateInfo first = Package(L"First", ITEM_DOWNLOADED);
    CString strParam;
    strParam.Format(L"\"%s\" 0 \"%s\" 2000", first.m_strLocalFile.GetString(), Path(L"first.txt").GetString());
    first.m_pSetupList->Add(_SetupInfo{first.m_strLocalFile, strParam});
    AddCommand(first, first.m_strLocalFile, 0, L"first-second-command.txt");
    CUpdateInfo second = Package(L"Second", ITEM_DOWNLOADED);
    AddCommand(second, second.m_strLocalFile, 0, L"second.txt");
    m_list.Add(first);
    m_list.Add(second);
    CWorkerWindows windows(m_app, m_list);
    const CLogTail log;

    ASSERT_TRUE(m_app.m_installWorker.Start(CHttpDownLoad::InstallThread, nullptr));
    // The installer reports itself as it starts, then works for two seconds.
    ASSERT_TRUE(WaitUntil([&] { return Reported(L"first.txt"); }));
    EXPECT_TRUE(m_app.StopWorkers());
    EXPECT_FALSE(m_app.m_installWorker.IsRunning());

    EXPECT_EQ(ITEM_INSTALLED, CopyListItem(m_list, 0).m_nProcState);
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::InstallThread: install is success,software is:First"));
    EXPECT_FALSE(Reported(L"first-second-command.txt"));
    EXPECT_FALSE(Reported(L"second.txt"));
    EXPECT_EQ(ITEM_DOWNLOADED, CopyListItem(m_list, 1).m_nProcState);
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::InstallThread: the run is ending; no further installer is started."));
    EXPECT_TRUE(windows.Messages(WM_INST_ALL_DONE).empty());
}
