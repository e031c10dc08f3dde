// The whole run of the real Dralvex.exe under Wine, driven from outside like a user: scanner
// detection by the fake scanner tool, the update check against the fixture server serving
// the demo content, the list, the licence, the downloads of three packages, their
// installation by our installer fixture through the elevation bridge, and the window at the
// end. Faults come from the server (a missing or breaking package) and from the installers
// (exit codes 3010 and 1).
#include "resources/resource.h"
#include "tests/bridge/BridgeTestSupport.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/FuncLog.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RunDriver.h"
#include "tests/fixtures/http/FolderFiles.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/fixtures/setupmgr/FakeSetupManagerProcess.h"
#include "tests/scanner/ScannerTool.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const DWORD kStepMs = 60000;

// The three installable packages of the demo catalogue.
const wchar_t* const kTitles[] = {L"Zorv Scanner Driver", L"Zorv Capture", L"Scanner Firmware Update"};

std::string ReadAll(const std::wstring& strPath) {
    std::ifstream in(std::filesystem::path(strPath), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const std::wstring& strPath, const std::string& strText) {
    std::ofstream out(std::filesystem::path(strPath), std::ios::binary | std::ios::trunc);
    out << strText;
}

bool FileExists(const CString& strPath) {
    return GetFileAttributesW(strPath) != INVALID_FILE_ATTRIBUTES;
}

CString RunOnceValue(const wchar_t* pszName) {
    wchar_t szData[64] = {};
    DWORD cbData = sizeof(szData);
    DWORD dwType = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, pszName, RRF_RT_ANY, &dwType, szData, &cbData) != ERROR_SUCCESS) {
        return L"absent";
    }
    return dwType == REG_SZ && szData[0] == 0 ? L"empty" : L"other";
}

// Keeps a screenshot of the screen as it is now for looking at later: build/screenshots/<name>.bmp.
void KeepScreenshot(const wchar_t* pszName) {
    const CString strFolder = TestBinDir() + L"\\..\\screenshots";
    CreateDirectoryW(strFolder, nullptr);
    SaveScreenshot(strFolder + L"\\" + pszName + L".bmp");
}

// The User Account Control settings of a system that lets the program install (the default
// level: notify, on the secure desktop), removed again after the test.
const wchar_t kUacKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const struct {
    const wchar_t* pszName;
    DWORD dwValue;
} kUacValues[] = {{L"EnableLUA", 1}, {L"ConsentPromptBehaviorAdmin", 5}, {L"PromptOnSecureDesktop", 1}};

void SetUacValues(bool bSet) {
    for (const auto& value : kUacValues) {
        if (bSet) {
            RegSetKeyValueW(HKEY_LOCAL_MACHINE, kUacKey, value.pszName, REG_DWORD, &value.dwValue, sizeof(DWORD));
        } else {
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kUacKey, value.pszName);
        }
    }
}

void DeleteRestartFlags() {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"Dralvex");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"DralvexRebootRequired");
}

// One run's outside world: the update server with the demo content (its packages our
// installer fixture, one to three mebibytes), the scanner tool and the registered bridge.
class EndToEndTest : public testing::Test {
protected:
    void SetUp() override {
        DeleteRestartFlags();
        SetUacValues(true);
        ASSERT_EQ(0, RunRegsvr32(false));
        ASSERT_TRUE(UseSurrogateOfThisBitness());
        ASSERT_TRUE(m_server.Start());
        m_strRoot = m_run.Folder() + L"\\server";
        CopyDemoContent();
        m_server.SetFallback([this](const HttpRequestRecord& request, HttpRoute& route) {
            return ServeFolderFile(static_cast<const wchar_t*>(m_strRoot), request, route);
        });
        for (const wchar_t* pszPost : {L"AutoUpdateList", L"DownloadCount"}) {
            HttpRoute route;
            route.m_strBodyFile = static_cast<const wchar_t*>(m_strRoot + L"\\" + pszPost + L".xml");
            m_server.SetRoute("POST", "/" + Narrow(pszPost), route);
        }
        m_tool.SetRun(0, ReadAll(std::wstring(DLV_DEMO_DIR) + L"\\QmetaInfo.xml"));
        std::string strIni = "[WebServer]\r\nURL_INST=" + Narrow(m_server.Url("/AutoUpdateList")) +
                             "\r\nURL_STARTUP=" + Narrow(m_server.Url("/DownloadCount")) +
                             "\r\nDownRetryCount=1\r\nDownRetrySleep=100\r\n";
        m_run.WriteIni(strIni.c_str());
    }
    void TearDown() override {
        if (m_run.ProcessId()) m_run.Wait(20000);
        EndSurrogates();
        DeleteRestartFlags();
        SetUacValues(false);
    }

    static std::string Narrow(const std::wstring& str) { return std::string(str.begin(), str.end()); }

    // The demo content with this server's address, small packages and each installer's
    // arguments: exit code, report file (the marker that it ran) and seconds of work.
    void CopyDemoContent() {
        const std::wstring strSource = DLV_DEMO_DIR;
        const std::wstring strRoot = static_cast<const wchar_t*>(m_strRoot);
        for (const wchar_t* pszDir : {L"", L"\\chk", L"\\iss", L"\\licence", L"\\packages"}) {
            CreateDirectoryW((strRoot + pszDir).c_str(), nullptr);
        }
        const std::string strHost = Narrow(m_server.Url("/")).substr(0, Narrow(m_server.Url("/")).size() - 1);
        const auto Rehost = [&](const std::string& s) {
            return std::regex_replace(s, std::regex("http://127\\.0\\.0\\.1:18080"), strHost);
        };
        // Every package 2 MiB.
        const std::string strCatalogue = std::regex_replace(Rehost(ReadAll(strSource + L"\\AutoUpdateList.xml")),
                                                            std::regex("<module size=\"[0-9]+\""),
                                                            "<module size=\"2097152\"");
        WriteAll(strRoot + L"\\AutoUpdateList.xml", strCatalogue);
        WriteAll(strRoot + L"\\DownloadCount.xml", ReadAll(strSource + L"\\DownloadCount.xml"));
        for (const wchar_t* pszName : {L"eula_en.rtf", L"eula_de.rtf", L"eula_ja.rtf"}) {
            CopyFileW((strSource + L"\\licence\\" + pszName).c_str(), (strRoot + L"\\licence\\" + pszName).c_str(), FALSE);
        }
        for (const wchar_t* pszName : {L"DriverCheck", L"CaptureCheck", L"FirmwareCheck", L"GuideCheck"}) {
            CopyFileW((strSource + L"\\chk\\" + pszName + L".ini").c_str(), (strRoot + L"\\chk\\" + pszName + L".ini").c_str(),
                      FALSE);
            CopyFileW(TestBinDir() + L"\\CheckDllFull.dll", (strRoot + L"\\chk\\" + pszName + L".dll").c_str(), FALSE);
        }
        for (const wchar_t* pszName : {L"driver", L"capture", L"firmware", L"manual"}) {
            const std::wstring strIss = strSource + L"\\iss\\" + pszName + L".ini";
            WriteAll(strRoot + L"\\iss\\" + pszName + L".ini", Rehost(ReadAll(strIss)));
        }
        SetInstaller(L"driver", L"ZorvDriver_4217.exe", 0, 0);
        SetInstaller(L"capture", L"ZorvCapture_350.exe", 0, 0);
        SetInstaller(L"firmware", L"ZorvFirmware_112.exe", 0, 0);
    }
    // Package pszPackage (2 MiB) installs with exit code nExit after dwWorkMs.
    void SetInstaller(const wchar_t* pszIss, const wchar_t* pszPackage, DWORD dwExit, DWORD dwWorkMs) {
        const std::wstring strIss = static_cast<const wchar_t*>(m_strRoot + L"\\iss\\" + pszIss + L".ini");
        // The parameter is the installer's whole command line: its first word stands for the program.
        const std::string strParam = "SetupParam01=setup " + std::to_string(dwExit) + " %DOWNLOAD%" + Narrow(pszIss) +
                                     ".installed " + std::to_string(dwWorkMs) + "\r\n";
        WriteAll(strIss, std::regex_replace(ReadAll(strIss), std::regex("SetupParam01=[^\r\n]*\r?\n"), strParam));
        const CString strPackage = m_strRoot + L"\\packages\\" + pszPackage;
        CopyFileW(ExitWithPath(), strPackage, FALSE);
        const CHandle hFile(CreateFileW(strPackage, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER liSize = {};
        liSize.QuadPart = 2097152;
        SetFilePointerEx(hFile.Get(), liSize, nullptr, FILE_BEGIN);
        SetEndOfFile(hFile.Get());
    }
    // The package's URL path answered by route instead (its body the package file).
    void ServePackage(const wchar_t* pszPackage, HttpRoute route) {
        route.m_strBodyFile = static_cast<const wchar_t*>(m_strRoot + L"\\packages\\" + pszPackage);
        m_server.SetRoute("GET", "/packages/" + Narrow(pszPackage), route);
    }
    bool Installed(const wchar_t* pszIss) const {
        return FileExists(m_run.Folder() + L"\\zorvSeriesOLU\\" + pszIss + L".installed");
    }

    // Starts the program and walks it to the download dialog: the list's Install, every
    // licence accepted. A step that does not come is named in the test's output.
    HWND StartToDownload() {
        if (!m_run.Start()) return Missing("the program did not start");
        const HWND hMain = WaitForProgramWindow(m_run.ProcessId(), IDC_UPDATE_LIST, kStepMs);
        if (!hMain) return Missing("no main dialog");
        PressButton(hMain, IDOK);
        return AcceptLicences();
    }
    // Accepts every licence page; the download dialog that follows.
    HWND AcceptLicences() {
        const HWND hLicense = WaitForProgramWindow(m_run.ProcessId(), IDC_LICENSE_TEXT, kStepMs);
        if (!hLicense) return Missing("no licence dialog");
        if (!::AcceptLicences(hLicense)) {
            KeepScreenshot(L"licence-page-missing");
            return Missing("a licence page did not come (screenshot licence-page-missing)");
        }
        const HWND hDownload = WaitForProgramWindow(m_run.ProcessId(), IDC_DOWNLOAD_LIST, kStepMs);
        return hDownload ? hDownload : Missing("no download dialog");
    }
    static HWND Missing(const char* pszStep) {
        ADD_FAILURE() << pszStep;
        return nullptr;
    }
    // The next message box of the run: its texts, answered with nButton.
    DialogTexts AnswerBox(int nButton) { return AnswerNextDialog(m_run.ProcessId(), nButton, L"#32770", kStepMs); }

    ProgramRun m_run{L"endtoend"};
    CHttpFixtureServer m_server;
    CScannerTool m_tool;
    CString m_strRoot;
};

}  // namespace

TEST_F(EndToEndTest, ThreePackagesAreDownloadedAndInstalledAndOkEndsTheRun) {
    // The later packages come slowly, so the first is installed while they download.
    HttpRoute slow;
    slow.m_nBytesPerSecond = 400000;
    ServePackage(L"ZorvCapture_350.exe", slow);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    const HWND hList = GetDlgItem(hDownload, IDC_DOWNLOAD_LIST);
    EXPECT_EQ(3, SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
    EXPECT_TRUE(ControlText(hDownload, IDC_DOWNLOAD_STATUS).Find(L"Downloading 3 software (6 MB in total, ") == 0)
        << ControlText(hDownload, IDC_DOWNLOAD_STATUS).ToUtf8();

    const HWND hInstall = WaitForProgramWindow(m_run.ProcessId(), IDC_INSTALL_PROGRESS, kStepMs);
    ASSERT_NE(nullptr, hInstall);
    const CString strCount = ControlText(hInstall, IDC_INSTALL_TEXT);
    EXPECT_TRUE(strCount == L"Installing 1/3..." || strCount == L"Installing 2/3...") << strCount.ToUtf8();
    // Installation has begun while a later package still downloads.
    EXPECT_TRUE(FindProgramWindow(m_run.ProcessId(), IDC_DOWNLOAD_LIST) != nullptr);
    // The rows change while they are read one by one: read them until two readings agree.
    std::vector<CString> arrRows, arrAgain;
    do {
        arrRows = arrAgain;
        arrAgain.clear();
        for (int i = 0; i < 3; ++i) arrAgain.push_back(ListViewText(hList, i, 1));
    } while (arrRows != arrAgain);
    int nDownloading = 0;
    for (const CString& strRow : arrRows) {
        if (strRow.Find(L" download...") > 0 && strRow.Find(L"completed") < 0) ++nDownloading;
    }
    EXPECT_EQ(1, nDownloading);

    const HWND hCompleted = WaitForProgramWindow(m_run.ProcessId(), IDC_COMPLETED_OK, kStepMs);
    ASSERT_NE(nullptr, hCompleted);
    EXPECT_TRUE(ReadDialog(hCompleted).Contains(L"Software installation ended."));
    // Every row says its package is downloaded; each package has its row.
    for (const wchar_t* pszTitle : kTitles) {
        int nRows = 0;
        for (int i = 0; i < 3; ++i) nRows += ListViewText(hList, i, 1) == CString(pszTitle) + L" download...completed";
        EXPECT_EQ(1, nRows) << CString(pszTitle).ToUtf8();
    }
    PressButton(hCompleted, IDC_COMPLETED_OK);
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_TRUE(Installed(L"driver"));
    EXPECT_TRUE(Installed(L"capture"));
    EXPECT_TRUE(Installed(L"firmware"));
    EXPECT_STREQ(L"absent", RunOnceValue(L"Dralvex"));
    int nCountReports = 0;
    for (const HttpRequestRecord& request : m_server.GetRequests()) nCountReports += request.m_strPath == "/DownloadCount";
    EXPECT_EQ(3, nCountReports);
    EXPECT_FALSE(m_run.LogContains(L"Error:CHttpDownLoad::InstallThread: install is failed."));
}

// A server that announces a length 100,000 bytes short of one package: that package is
// fetched once more, then left out with its message, and the others are installed. The
// packages need the catalogue's credential, which no line of the run's log carries in any form.
TEST_F(EndToEndTest, ADamagedPackageIsLeftOutAndNoCredentialReachesTheLog) {
    // "dlvuser:Pa55-w0rd" as the update server stores it (the program's key), and in Base64.
    const std::string strStored = "351B3307271C27531F1174467C00750030";
    const std::wstring strCatalogue = static_cast<const wchar_t*>(m_strRoot + L"\\AutoUpdateList.xml");
    WriteAll(strCatalogue,
             std::regex_replace(ReadAll(strCatalogue), std::regex("<auth>[^<]*</auth>"), "<auth>" + strStored + "</auth>"));
    for (const wchar_t* pszPackage : {L"ZorvDriver_4217.exe", L"ZorvCapture_350.exe", L"ZorvFirmware_112.exe"}) {
        HttpRoute route;
        route.m_strBasicCredential = "dlvuser:Pa55-w0rd";
        if (CString(pszPackage) == L"ZorvCapture_350.exe") route.m_nAnnouncedLength = 2097152 - 100000;
        ServePackage(pszPackage, route);
    }
    ASSERT_NE(nullptr, StartToDownload());
    const DialogTexts box = AnswerBox(IDOK);
    EXPECT_STREQ(L"Dralvex", box.strCaption);
    EXPECT_TRUE(box.Contains(L"The downloaded file is damaged. Please try again later."))
        << (box.arrTexts.empty() ? "" : box.arrTexts[0].ToUtf8());
    const HWND hCompleted = WaitForProgramWindow(m_run.ProcessId(), IDC_COMPLETED_OK, kStepMs);
    ASSERT_NE(nullptr, hCompleted);
    PressButton(hCompleted, IDC_COMPLETED_OK);
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_TRUE(Installed(L"driver"));
    EXPECT_FALSE(Installed(L"capture"));
    EXPECT_TRUE(Installed(L"firmware"));
    EXPECT_FALSE(FileExists(m_run.Folder() + L"\\zorvSeriesOLU\\ZorvCapture_350_02.exe"));
    int nCountReports = 0, nCaptureGets = 0;
    for (const HttpRequestRecord& request : m_server.GetRequests()) {
        nCountReports += request.m_strPath == "/DownloadCount";
        nCaptureGets += request.m_strPath == "/packages/ZorvCapture_350.exe";
    }
    EXPECT_EQ(2, nCountReports);  // none for the damaged package
    EXPECT_EQ(2, nCaptureGets);   // fetched once more from the start
    EXPECT_TRUE(m_run.LogContains(L"Error:CHttpDownLoad::DownloadThread:The downloaded file has 1997152 bytes, the "
                                  L"catalogue gives 2097152 bytes."));

    EXPECT_TRUE(m_run.LogContains(L"request data heade is [Authorization: Basic ********]"));
    const std::vector<CString> arrLines = m_run.LogLines();
    ASSERT_FALSE(arrLines.empty());
    for (const CString& strLine : arrLines) {
        for (const wchar_t* pszSecret : {L"Pa55-w0rd", L"dlvuser:", L"ZGx2dXNlcjpQYTU1LXcwcmQ", L"351B3307271C27531F"})
            EXPECT_LT(strLine.Find(pszSecret), 0) << strLine.ToUtf8();
    }
}

TEST_F(EndToEndTest, AnInstallerAskingForARestartLeavesTheFlagAndTheNextStartAsksAgain) {
    SetInstaller(L"firmware", L"ZorvFirmware_112.exe", 3010, 0);
    ASSERT_NE(nullptr, StartToDownload());
    const HWND hQuestion = WaitForProgramWindow(m_run.ProcessId(), IDC_RESTART_TEXT, kStepMs);
    ASSERT_NE(nullptr, hQuestion);
    EXPECT_STREQ(L"The installation of the software is complete.\r\nYou must restart the computer before using the "
                 L"installed software.\r\nDo you want to restart the computer now?",
                 ControlText(hQuestion, IDC_RESTART_TEXT));
    EXPECT_STREQ(L"empty", RunOnceValue(L"Dralvex"));
    EXPECT_STREQ(L"absent", RunOnceValue(L"DralvexRebootRequired"));
    KeepScreenshot(L"restart-after-install");
    PressButton(hQuestion, IDOK);  // Yes
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_STREQ(L"empty", RunOnceValue(L"DralvexRebootRequired"));
    EXPECT_TRUE(Installed(L"firmware"));

    // The next start asks the start-up question, and either answer ends it.
    for (const int nAnswer : {IDOK, IDCANCEL}) {
        ProgramRun next(L"endtoend-next");
        next.WriteIni("[WebServer]\r\nURL_INST=http://127.0.0.1:1/l\r\nURL_STARTUP=http://127.0.0.1:1/c\r\n");
        ASSERT_TRUE(next.Start());
        const HWND hStartup = WaitForProgramWindow(next.ProcessId(), IDC_RESTART_TEXT, kStepMs);
        ASSERT_NE(nullptr, hStartup);
        EXPECT_STREQ(L"The previous setup of some software is not complete. To run the installations, you must restart "
                     L"your computer.\n\nRestart now?",
                     ControlText(hStartup, IDC_RESTART_TEXT));
        EXPECT_STREQ(L"Cancel", ControlText(hStartup, IDCANCEL));
        if (nAnswer == IDOK) KeepScreenshot(L"restart-at-startup");
        PressButton(hStartup, nAnswer);
        ASSERT_TRUE(next.Wait(30000));
        EXPECT_TRUE(next.LogContains(L"Info :CVelorixUpdaterApp::InitInstance:Installer form Integration or a selected "
                                     L"software is not completely installed,Os is need restart.But user select restart "
                                     L"OS later."));
        EXPECT_FALSE(next.LogContains(L"Start:CVelorixUpdaterApp::PrepareUpdateList"));
    }
}

TEST_F(EndToEndTest, AMissingPackageEndsTheRunWithTheConnectMessage) {
    HttpRoute missing;
    missing.m_nStatus = 404;
    ServePackage(L"ZorvDriver_4217.exe", missing);
    ASSERT_NE(nullptr, StartToDownload());
    const DialogTexts box = AnswerBox(IDOK);
    EXPECT_STREQ(L"Dralvex", box.strCaption);
    EXPECT_TRUE(box.Contains(L"Failed to connect to the server.")) << (box.arrTexts.empty() ? "" : box.arrTexts[0].ToUtf8());
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_FALSE(Installed(L"driver"));
    EXPECT_FALSE(Installed(L"capture"));
    EXPECT_FALSE(Installed(L"firmware"));
    EXPECT_FALSE(m_run.LogContains(L"Info :CHttpDownLoad::InstallThread: install start."));
}

TEST_F(EndToEndTest, AnInterruptedDownloadAsksToRetryAndCancelEndsTheRun) {
    HttpRoute breaking;
    breaking.m_nDropAfterBytes = 100000;
    breaking.m_dropMode = HttpRoute::DropMode::Reset;
    ServePackage(L"ZorvDriver_4217.exe", breaking);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    const wchar_t kRetry[] = L"Failed to connect to the server. Check that the computer is available for Internet "
                             L"connection, and then try again.";
    EXPECT_TRUE(AnswerBox(IDRETRY).Contains(kRetry));
    // Retry: the dialog stays and the worker tries again, which breaks again.
    EXPECT_TRUE(FindProgramWindow(m_run.ProcessId(), IDC_DOWNLOAD_LIST) != nullptr);
    EXPECT_TRUE(AnswerBox(IDCANCEL).Contains(kRetry));
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_FALSE(Installed(L"driver"));
    EXPECT_TRUE(m_run.LogContains(L"Error:CDownloadDlg::WindowProc:Failed to connect to the server but need retry."));
}

TEST_F(EndToEndTest, CancelDuringInstallationKeepsWhatWasInstalled) {
    SetInstaller(L"driver", L"ZorvDriver_4217.exe", 0, 3000);
    HttpRoute slow;
    slow.m_nBytesPerSecond = 200000;
    ServePackage(L"ZorvCapture_350.exe", slow);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    ASSERT_NE(nullptr, WaitForProgramWindow(m_run.ProcessId(), IDC_INSTALL_PROGRESS, kStepMs));
    PressButton(hDownload, IDCANCEL);
    EXPECT_TRUE(AnswerBox(IDYES).Contains(L"Do you want to cancel the software installation?"));
    const HWND hCompleted = WaitForProgramWindow(m_run.ProcessId(), IDC_COMPLETED_OK, kStepMs);
    ASSERT_NE(nullptr, hCompleted);
    PostMessageW(hCompleted, WM_CLOSE, 0, 0);  // the close box ends the run too
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_TRUE(Installed(L"driver"));
    EXPECT_FALSE(Installed(L"capture"));
    EXPECT_TRUE(m_run.LogContains(L"Error:download error install failed,software is:Zorv Capture"));
}

TEST_F(EndToEndTest, AFailedInstallationIsReportedAndTheOthersAreInstalled) {
    SetInstaller(L"firmware", L"ZorvFirmware_112.exe", 1, 0);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    const HWND hBox = WaitForDialog(m_run.ProcessId(), L"#32770", kStepMs);
    ASSERT_NE(nullptr, hBox);
    const DialogTexts box = ReadDialog(hBox);
    EXPECT_STREQ(L"Dralvex", box.strCaption);
    EXPECT_TRUE(box.Contains(L"Failed to install Scanner Firmware Update."));
    KeepScreenshot(L"install-failed");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDownload, IDCANCEL)));
    PressButton(hBox, IDOK);
    const HWND hCompleted = WaitForProgramWindow(m_run.ProcessId(), IDC_COMPLETED_OK, kStepMs);
    ASSERT_NE(nullptr, hCompleted);
    PostMessageW(hCompleted, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Esc
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_TRUE(Installed(L"driver"));
    EXPECT_TRUE(Installed(L"capture"));
    EXPECT_TRUE(Installed(L"firmware"));  // it ran, and failed
    EXPECT_TRUE(m_run.LogContains(L"Error:CHttpDownLoad::InstallThread: install is failed.Software:Scanner Firmware Update"));
}

// Started while the setup manager shows its download page with two of the packages: the list
// never shows, the two are installed, their states reach the setup manager's list and come
// back after it refreshes, and the setup manager's last page decides the restart flag.
TEST_F(EndToEndTest, UnderTheSetupManagerItsRequestsAreInstalledAndItsLastPageDecidesTheRestart) {
    SetInstaller(L"driver", L"ZorvDriver_4217.exe", 3010, 0);
    CFakeSetupManagerProcess setupManager({L"/download", L"/item", L"0", L"Zorv Scanner Driver: Auto Download",
                                           L"/item", L"0", L"Zorv Capture: Auto Download", L"/item", L"2",
                                           L"Setup Utility"});
    ASSERT_TRUE(setupManager.IsReady());
    DeleteFuncLog();
    ASSERT_TRUE(m_run.Start());
    // The setup manager's page waits, masked, while the licences show (no list first).
    const HWND hDownload = AcceptLicences();
    ASSERT_NE(nullptr, hDownload);
    EXPECT_EQ(nullptr, FindProgramWindow(m_run.ProcessId(), IDC_UPDATE_LIST));
    EXPECT_FALSE(IsWindowEnabled(setupManager.DownloadPage()));
    EXPECT_EQ(2, SendMessageW(GetDlgItem(hDownload, IDC_DOWNLOAD_LIST), LVM_GETITEMCOUNT, 0, 0));

    // The installations end with a restart needed: the mask goes and the watch begins.
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(setupManager.DownloadPage()) != FALSE; }, 2 * kStepMs));
    EXPECT_EQ(2, setupManager.ItemImage(0));
    EXPECT_EQ(2, setupManager.ItemImage(1));
    EXPECT_EQ(2, setupManager.ItemImage(2));
    EXPECT_TRUE(Installed(L"driver"));
    EXPECT_TRUE(Installed(L"capture"));
    EXPECT_FALSE(Installed(L"firmware"));
    KeepScreenshot(L"setupmanager-installed");

    // The user closes the download page: the setup manager rewrites its items, the states come back.
    setupManager.CloseDownloadPage();
    EXPECT_TRUE(WaitUntil(
        [&] { return setupManager.IsListRedrawOn() && setupManager.ItemImage(0) == 2 && setupManager.ItemImage(1) == 2; },
        10000));

    setupManager.ShowLastPage();
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(setupManager.Control(1012)) != FALSE; }, kStepMs));
    KeepScreenshot(L"setupmanager-last-page");
    // The program's watch has seen the last page (its function log says so) before the
    // clicks, each of which the setup manager has handled when Click returns.
    ASSERT_TRUE(WaitUntil([] { return HasFuncLogRecord(L"WAIT_OBJECT_0 OK."); }, kStepMs));
    for (const int nId : {1012, 1011, 1002}) setupManager.Click(nId);
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_STREQ(L"empty", RunOnceValue(L"DralvexRebootRequired"));
    EXPECT_STREQ(L"absent", RunOnceValue(L"Dralvex"));
}

namespace {

// The index of the first log line holding pszText; -1 when none does.
int LineIndex(const std::vector<CString>& arrLines, const wchar_t* pszText) {
    for (size_t i = 0; i < arrLines.size(); ++i) {
        if (arrLines[i].Find(pszText) >= 0) return static_cast<int>(i);
    }
    return -1;
}

const UINT kOnlineUpdateClose = WM_USER + 0x104;  // the close request other programs send

}  // namespace

// Cancel answered Yes while a package comes slowly (the transfer pauses while the question is
// open): the run ends, but only after the download worker has ended, and nothing is installed.
TEST_F(EndToEndTest, CancelDuringASlowDownloadEndsTheRunAfterTheDownloadWorker) {
    HttpRoute slow;
    slow.m_nBytesPerSecond = 40000;
    ServePackage(L"ZorvDriver_4217.exe", slow);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    PressButton(hDownload, IDCANCEL);
    EXPECT_TRUE(AnswerBox(IDYES).Contains(L"Do you want to cancel the software installation?"));
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_FALSE(Installed(L"driver"));
    EXPECT_FALSE(m_run.LogContains(L"Info :CHttpDownLoad::InstallThread: install start."));
    const std::vector<CString> arrLines = m_run.LogLines();
    const int iWorkerEnd = LineIndex(arrLines, L"End  :CHttpDownLoad::DownloadThread");
    const int iExitEnd = LineIndex(arrLines, L"End  :CVelorixUpdaterApp::ExitInstance");
    ASSERT_GE(iWorkerEnd, 0);
    ASSERT_GE(iExitEnd, 0);
    EXPECT_LT(iWorkerEnd, iExitEnd);
    EXPECT_LT(iWorkerEnd, LineIndex(arrLines, L"End  :CVelorixUpdaterApp::ShowUpdateDialog"));
    EXPECT_FALSE(m_run.LogContains(L"did not end in time"));
}

// Another program asks the run to close while an installer works: the installer finishes and
// its result is recorded, no other installer starts, and only then does the run end (the
// bridge is released after the last call on it).
TEST_F(EndToEndTest, ACloseRequestDuringASlowInstallationEndsTheRunAfterTheRunningInstaller) {
    SetInstaller(L"driver", L"ZorvDriver_4217.exe", 0, 4000);
    HttpRoute slow;
    slow.m_nBytesPerSecond = 200000;
    ServePackage(L"ZorvCapture_350.exe", slow);
    const HWND hDownload = StartToDownload();
    ASSERT_NE(nullptr, hDownload);
    // The installer writes its report as it starts, then works for four seconds.
    ASSERT_TRUE(WaitUntil([&] { return Installed(L"driver"); }, kStepMs));
    PostMessageW(hDownload, kOnlineUpdateClose, 0, 0);
    ASSERT_TRUE(m_run.Wait(30000));
    EXPECT_FALSE(Installed(L"capture"));
    EXPECT_FALSE(Installed(L"firmware"));
    const std::vector<CString> arrLines = m_run.LogLines();
    const int iInstalled =
        LineIndex(arrLines, L"Info :CHttpDownLoad::InstallThread: install is success,software is:Zorv Scanner Driver");
    const int iExitEnd = LineIndex(arrLines, L"End  :CVelorixUpdaterApp::ExitInstance");
    ASSERT_GE(iInstalled, 0);
    ASSERT_GE(iExitEnd, 0);
    EXPECT_LT(iInstalled, iExitEnd);
    EXPECT_LT(LineIndex(arrLines, L"End  :CHttpDownLoad::InstallThread"), iExitEnd);
    EXPECT_FALSE(m_run.LogContains(L"did not end in time"));
}

// Under the setup manager, which stops answering for a while during the installation: the
// program's windows keep answering, and the item states reach the setup manager's list once
// it answers again (or the function log says they were not written).
TEST_F(EndToEndTest, ASetupManagerThatStopsAnsweringFreezesNoWindowOfTheProgram) {
    SetInstaller(L"driver", L"ZorvDriver_4217.exe", 0, 2000);
    HttpRoute slow;
    slow.m_nBytesPerSecond = 150000;
    ServePackage(L"ZorvCapture_350.exe", slow);
    CFakeSetupManagerProcess setupManager({L"/download", L"/item", L"0", L"Zorv Scanner Driver: Auto Download",
                                           L"/item", L"0", L"Zorv Capture: Auto Download"});
    ASSERT_TRUE(setupManager.IsReady());
    DeleteFuncLog();
    ASSERT_TRUE(m_run.Start());
    const HWND hDownload = AcceptLicences();
    ASSERT_NE(nullptr, hDownload);
    ASSERT_TRUE(WaitUntil([&] { return Installed(L"driver"); }, 2 * kStepMs));
    // From now on the setup manager handles nothing for 12 seconds; the installer ends within
    // them. The program's download window is probed until the setup manager answers again.
    std::atomic<bool> bThawed{false};
    std::thread freeze([&] {
        EXPECT_TRUE(setupManager.Freeze(12000));
        bThawed = true;
    });
    int nProbes = 0;
    int nAnswered = 0;
    EXPECT_TRUE(WaitUntil([&] {
        DWORD_PTR dwResult = 0;
        ++nProbes;
        if (SendMessageTimeoutW(hDownload, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &dwResult)) ++nAnswered;
        return bThawed.load();
    }));
    freeze.join();
    EXPECT_GT(nProbes, 1);
    EXPECT_EQ(nProbes, nAnswered) << "probes that got no answer within 2 s";
    EXPECT_TRUE(WaitUntil(
        [&] {
            return setupManager.ItemImage(0) == 2 ||
                   ReadFileText(FuncLogPath()).Find(L"the item state is not written") >= 0;
        },
        kStepMs))
        << "image " << setupManager.ItemImage(0);
    ASSERT_TRUE(m_run.Wait(2 * kStepMs));
}

// The setup manager ends while the program waits on its last page for the restart choice,
// killed or closed by its user: the program ends by itself as if no restart was asked for
// (the pending-restart flag stays), and the next start is not refused.
TEST_F(EndToEndTest, ASetupManagerThatEndsDuringTheLastPageWatchEndsTheRun) {
    for (const bool bKill : {true, false}) {
        SCOPED_TRACE(bKill ? "killed" : "closed");
        DeleteRestartFlags();
        SetInstaller(L"driver", L"ZorvDriver_4217.exe", 3010, 0);
        CFakeSetupManagerProcess setupManager({L"/download", L"/item", L"0", L"Zorv Scanner Driver: Auto Download"});
        ASSERT_TRUE(setupManager.IsReady());
        ASSERT_TRUE(m_run.Start());
        // The tiny package may be downloaded and installed before the download dialog is seen,
        // so only the licence is waited for here.
        const HWND hLicense = WaitForProgramWindow(m_run.ProcessId(), IDC_LICENSE_TEXT, kStepMs);
        ASSERT_NE(nullptr, hLicense);
        ASSERT_TRUE(::AcceptLicences(hLicense));
        // The installation is over and needed a restart: the mask goes and the watch begins.
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(setupManager.DownloadPage()) != FALSE; }, 2 * kStepMs));
        if (bKill) {
            ASSERT_TRUE(setupManager.Kill());
        } else {
            setupManager.Quit();
        }
        ASSERT_TRUE(m_run.Wait(30000));
        EXPECT_STREQ(L"empty", RunOnceValue(L"Dralvex"));
        EXPECT_STREQ(L"absent", RunOnceValue(L"DralvexRebootRequired"));

        // The next start gets past the mutexes: it asks the start-up restart question.
        ProgramRun next(L"endtoend-after-setupmanager");
        next.WriteIni("[WebServer]\r\nURL_INST=http://127.0.0.1:1/l\r\nURL_STARTUP=http://127.0.0.1:1/c\r\n");
        ASSERT_TRUE(next.Start());
        const HWND hStartup = WaitForProgramWindow(next.ProcessId(), IDC_RESTART_TEXT, kStepMs);
        ASSERT_NE(nullptr, hStartup);
        PressButton(hStartup, IDCANCEL);
        ASSERT_TRUE(next.Wait(30000));
    }
}
