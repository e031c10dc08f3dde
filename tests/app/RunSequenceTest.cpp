// The program run as a user starts it: a copy of Dralvex.exe in a folder of its own,
// with its own settings file, watched from outside through its windows and its log.
#include "tests/common/DialogProbe.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/Wait.h"

#include "fw/Handle.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const char kValidIni[] =
    "[WebServer]\r\nURL_INST=http://127.0.0.1:1/list\r\nURL_STARTUP=http://127.0.0.1:1/count\r\n";

const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

bool FolderExists(const CString& strPath) {
    const DWORD dw = GetFileAttributesW(strPath);
    return dw != INVALID_FILE_ATTRIBUTES && (dw & FILE_ATTRIBUTE_DIRECTORY);
}

// Sets the pending-restart value for the scope of a test.
class PendingRestart {
public:
    PendingRestart() {
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"Dralvex", REG_SZ, L"", sizeof(wchar_t));
    }
    ~PendingRestart() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"Dralvex"); }
};

// The control that has the keyboard focus in the thread of hDlg, once the dialog is shown
// and the focus is settled; waits until the thread reports a focus inside the dialog.
HWND FocusOnceShown(HWND hDlg) {
    HWND hFocus = nullptr;
    WaitUntil(
        [&] {
            GUITHREADINFO info = {sizeof(info)};
            if (IsWindowVisible(hDlg) && GetGUIThreadInfo(GetWindowThreadProcessId(hDlg, nullptr), &info) &&
                info.hwndFocus && GetParent(info.hwndFocus) == hDlg) {
                hFocus = info.hwndFocus;
            }
            return hFocus != nullptr;
        },
        10000);
    return hFocus;
}

// A visible dialog of the run other than hOther, looked for until one shows; null when none came.
HWND WaitForOtherDialog(const ProgramRun& run, HWND hOther) {
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            for (HWND hWnd = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); hWnd && !hFound;
                 hWnd = FindWindowExW(nullptr, hWnd, L"#32770", nullptr)) {
                DWORD dwPid = 0;
                GetWindowThreadProcessId(hWnd, &dwPid);
                if (hWnd != hOther && dwPid == run.ProcessId() && IsWindowVisible(hWnd)) hFound = hWnd;
            }
            return hFound != nullptr;
        },
        10000);
    return hFound;
}

// Wine tells Dralvex.exe, and only it, that it runs on the version named (AppDefaults), for
// the scope of a test.
class WineVersionForProgram {
public:
    explicit WineVersionForProgram(const wchar_t* pszVersion) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kAppDefaultsKey, L"Version", REG_SZ, pszVersion,
                        static_cast<DWORD>((wcslen(pszVersion) + 1) * sizeof(wchar_t)));
    }
    ~WineVersionForProgram() { RegDeleteKeyW(HKEY_CURRENT_USER, kAppDefaultsKey); }

private:
    static constexpr const wchar_t* kAppDefaultsKey = L"Software\\Wine\\AppDefaults\\Dralvex.exe";
};

// The face name of the font a window of another process uses, read inside that process by
// FontProbe.dll's hook.
CString FontFace(HWND hWnd) {
    struct ProbeData {
        HWND hWnd;
        wchar_t szFace[LF_FACESIZE];
    };
    const CHandle hMapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProbeData), L"DlvFontProbe"));
    if (!hMapping) return L"(no shared memory)";
    auto* pData = static_cast<ProbeData*>(MapViewOfFile(hMapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(ProbeData)));
    if (!pData) return L"(no shared memory)";
    *pData = {hWnd, {}};
    CString strFace = L"(not probed)";
    const HMODULE hProbe = LoadLibraryW(TestBinDir() + L"\\FontProbe.dll");
    const auto pfnHook = hProbe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hProbe, "FontProbeHook")))
                                : nullptr;
    if (pfnHook) {
        const HHOOK hHook = SetWindowsHookExW(WH_CALLWNDPROC, pfnHook, hProbe, GetWindowThreadProcessId(hWnd, nullptr));
        if (hHook) {
            DWORD_PTR nIgnored = 0;
            SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &nIgnored);
            if (pData->szFace[0]) strFace = pData->szFace;
            UnhookWindowsHookEx(hHook);
        }
    }
    UnmapViewOfFile(pData);
    if (hProbe) FreeLibrary(hProbe);
    return strFace;
}

}  // namespace

TEST(RunSequence, MissingServerAddressesEndTheRunWithALogLineAndNoBox) {
    struct Case {
        const char* pszIni;  // null: no settings file at all
        const wchar_t* pszLog;
    };
    const Case cases[] = {
        {nullptr, L"Error:CVelorixUpdaterApp::Initialize: WebServer url is not."},
        {"[WebServer]\r\nURL_STARTUP=http://127.0.0.1/c\r\n", L"Error:CVelorixUpdaterApp::Initialize: WebServer url is not."},
        {"[WebServer]\r\nURL_INST=\r\nURL_STARTUP=http://127.0.0.1/c\r\n",
         L"Error:CVelorixUpdaterApp::Initialize: WebServer url is not."},
        {"[WebServer]\r\nURL_INST=http://127.0.0.1/l\r\n",
         L"Error:CVelorixUpdaterApp::Initialize: DownloadCountServer url is not."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.pszLog).ToUtf8());
        ProgramRun run(L"urls");
        if (c.pszIni) run.WriteIni(c.pszIni);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.Wait()) << "the program did not end by itself";
        EXPECT_TRUE(run.LogContains(c.pszLog));
        EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::InitInstance"));
        // The folders are made before the addresses are checked.
        EXPECT_TRUE(FolderExists(run.Folder() + L"\\zorvSeriesOLU"));
    }
}

TEST(RunSequence, GarbageSettingsAndBadCommandLinesEndCleanly) {
    ProgramRun run(L"garbage");
    std::string strIni = "[GetSerialNo]\r\nGetSerialNoRetrySleep=\xff\xfe junk\r\n[WebServer]\r\nDownRetryCount=-7\r\n"
                         "ConnectTimeout=1e99\r\nURL_STARTUP=";
    strIni += std::string(5000, 'x');
    strIni += "\r\n";
    run.WriteIni(strIni.c_str());
    ASSERT_TRUE(run.Start(L"INSTALLDIR=\"C:\\unbalanced MODEL= -DVD \"\"\" INSTALLDIR="));
    ASSERT_TRUE(run.Wait());
    EXPECT_TRUE(run.LogContains(L"Error:CVelorixUpdaterApp::Initialize: WebServer url is not."));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::ParseCommandLine"));
}

TEST(RunSequence, AFileInPlaceOfTheDownloadFolderEndsWithMessage1015) {
    ProgramRun run(L"nofolder");
    run.WriteIni(kValidIni);
    FILE* pFile = _wfopen(run.Folder() + L"\\zorvSeriesOLU", L"wb");
    ASSERT_NE(nullptr, pFile);
    fclose(pFile);
    ASSERT_TRUE(run.Start());
    const DialogTexts box = AnswerNextDialog(run.ProcessId(), IDOK, nullptr);
    EXPECT_STREQ(L"Dralvex", box.strCaption);
    EXPECT_TRUE(box.Contains(L"You do not have the privileges to access Dralvex.\nCheck your privileges."));
    ASSERT_TRUE(run.Wait());
    EXPECT_TRUE(run.LogContains(L"Error:CVelorixUpdaterApp::CreateSavePath: create directory is failed."));
    EXPECT_TRUE(run.LogContains(L"Error:CVelorixUpdaterApp::Initialize: Create downland folder is failed."));
}

TEST(RunSequence, AConflictingUpdaterEndsTheRunWithMessage1073) {
    // This test process plays the maker's online updater.
    const CHandle hUpdater(CreateMutexW(nullptr, TRUE, L"zorvSeriesOnlineUpdate_Updater"));
    ASSERT_TRUE(hUpdater);
    ProgramRun run(L"conflict");
    run.WriteIni(kValidIni);
    ASSERT_TRUE(run.Start());
    const DialogTexts box = AnswerNextDialog(run.ProcessId(), IDOK, nullptr);
    EXPECT_TRUE(box.Contains(L"Another installation is in progress. You must complete that installation before "
                             L"continuing this one."));
    ASSERT_TRUE(run.Wait());
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::CheckMutex"));
    EXPECT_FALSE(run.LogContains(L"Start:CVelorixUpdaterApp::PrepareUpdateList"));
    // The program's own mutex was given back: a later start can take it.
    const CHandle hOwn(CreateMutexW(nullptr, TRUE, L"zorv_Dralvex"));
    EXPECT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
}

TEST(RunSequence, PendingRestartAsksOnceAndASecondStartEndsSilently) {
    const PendingRestart pending;
    ProgramRun first(L"restart-first");
    first.WriteIni(kValidIni);
    ASSERT_TRUE(first.Start());
    const HWND hQuestion = WaitForDialog(first.ProcessId(), L"zorvSeries_Downloader_WindowClass");
    ASSERT_NE(nullptr, hQuestion);
    const DialogTexts question = ReadDialog(hQuestion);
    EXPECT_STREQ(L"Dralvex", question.strCaption);
    EXPECT_TRUE(question.Contains(L"The previous setup of some software is not complete. To run the installations, "
                                  L"you must restart your computer.\n\nRestart now?"));
    wchar_t szNo[64] = {};
    GetWindowTextW(GetDlgItem(hQuestion, IDCANCEL), szNo, 64);
    EXPECT_STREQ(L"Cancel", szNo);
    EXPECT_EQ(GetDlgItem(hQuestion, IDOK), FocusOnceShown(hQuestion));

    // A second start while the first holds the program's mutex: no box, the first comes to the top.
    ProgramRun second(L"restart-second");
    second.WriteIni(kValidIni);
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.Wait());
    EXPECT_EQ(nullptr, WaitForDialog(second.ProcessId(), nullptr, 0));
    EXPECT_FALSE(second.LogContains(L"Start:CVelorixUpdaterApp::PrepareUpdateList"));
    EXPECT_TRUE(GetWindowLongPtrW(hQuestion, GWL_EXSTYLE) & WS_EX_TOPMOST);

    PressButton(hQuestion, IDCANCEL);
    ASSERT_TRUE(first.Wait());
    EXPECT_TRUE(first.LogContains(
        L"Info :CVelorixUpdaterApp::InitInstance:Installer form Integration or a selected software is not completely "
        L"installed,Os is need restart.But user select restart OS later."));
    EXPECT_FALSE(first.LogContains(L"Start:CVelorixUpdaterApp::PrepareUpdateList"));
}

TEST(RunSequence, WithoutScannersTheRunEndsWhenTheSerialNumberDialogIsCancelled) {
    ProgramRun run(L"sequence");
    run.WriteIni(kValidIni);
    ASSERT_TRUE(run.Start());
    // No scanner-information tool: Skip the detection, then cancel the serial-number dialog.
    const HWND hDetection = WaitForDialog(run.ProcessId(), L"zorvSeries_Downloader_WindowClass");
    ASSERT_NE(nullptr, hDetection);
    PressButton(hDetection, 1013);
    const HWND hSerial = WaitForDialog(run.ProcessId(), L"#32770");
    ASSERT_NE(nullptr, hSerial);
    PressButton(hSerial, IDCANCEL);
    // The question is the other dialog of the process.
    const HWND hQuestion = WaitForOtherDialog(run, hSerial);
    ASSERT_NE(nullptr, hQuestion);
    EXPECT_TRUE(ReadDialog(hQuestion).Contains(L"Do you want to cancel the software installation?"));
    PressButton(hQuestion, IDYES);
    ASSERT_TRUE(run.Wait());
    EXPECT_TRUE(run.LogContains(L"Info :CVelorixUpdaterApp::Initialize:OS Version Summary: "));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::PrepareUpdateList"));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::ExitInstance"));
    EXPECT_FALSE(run.LogContains(L"Start:CVelorixUpdaterApp::ShowUpdateDialog"));
}

// Told that it runs on Windows XP, the program takes the XP font and leaves the message filter
// alone; elsewhere it takes "Segoe UI".
TEST(RunSequence, OnWindowsXpTheDialogsUseTahoma) {
    const struct {
        const wchar_t* pszWineVersion;  // null: the prefix's own version
        const wchar_t* pszSummary;
        const wchar_t* pszFace;
    } cases[] = {
        {L"winxp", L"OS Version Summary: 5.1, Detail: 5.1.", L"Tahoma"},
        {nullptr, L"OS Version Summary: ", L"Segoe UI"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWineVersion ? "XP" : "the prefix's version");
        std::unique_ptr<WineVersionForProgram> pVersion;
        if (c.pszWineVersion) pVersion = std::make_unique<WineVersionForProgram>(c.pszWineVersion);
        ProgramRun run(L"sequence-xp");
        run.WriteIni(kValidIni);
        ASSERT_TRUE(run.Start());
        const HWND hDetection = WaitForDialog(run.ProcessId(), L"zorvSeries_Downloader_WindowClass");
        ASSERT_NE(nullptr, hDetection);
        EXPECT_STREQ(c.pszFace, FontFace(GetDlgItem(hDetection, 1013)));
        PressButton(hDetection, 1013);
        const HWND hSerial = WaitForDialog(run.ProcessId(), L"#32770");
        ASSERT_NE(nullptr, hSerial);
        EXPECT_STREQ(c.pszFace, FontFace(GetDlgItem(hSerial, 4004)));
        // Cancel, and Yes to the question over the serial-number dialog: the run ends.
        PressButton(hSerial, IDCANCEL);
        const HWND hQuestion = WaitForOtherDialog(run, hSerial);
        ASSERT_NE(nullptr, hQuestion);
        EXPECT_TRUE(ReadDialog(hQuestion).Contains(L"Do you want to cancel the software installation?"));
        PressButton(hQuestion, IDYES);
        ASSERT_TRUE(run.Wait());
        EXPECT_TRUE(run.LogContains(c.pszSummary));
    }
}
