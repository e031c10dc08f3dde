// The application object's own rules: command line, settings, unsupported software,
// dialog class registration.
#include "app/VelorixUpdater.h"
#include "app/support/WindowOrder.h"
#include "tests/common/LogTail.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <functional>
#include <string>

namespace {

// Builds the folder that ParseCommandLine is expected to fall back to: the system's Program Files
// folder with the zorvScanner subfolder added.
CString DefaultInstallDir() {
    wchar_t szPath[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_DEFAULT, szPath);
    return CString(szPath) + L"\\zorvScanner";
}

// One command line and the three values that ParseCommandLine must leave: the install folder, the
// MODEL option text and whether -DVD was seen (0 or 1).
struct CommandLineCase {
    const wchar_t* pszCmdLine;
    const wchar_t* pszInstallDir;  // null: the default folder
    // The whole MODEL= option as it stands, up to the next space, or empty when it is absent. For
    // example, "x MODEL=a b c" keeps only "MODEL=a".
    const wchar_t* pszModel;
    int bDvd;
};

}  // namespace

// Options are matched anywhere in the line, with exact case. INSTALLDIR takes the text between the
// first quote after the option and the quote after that. An unquoted, unclosed or empty quoted
// value falls back to DefaultInstallDir.
TEST(AppCommandLine, OptionsAreFoundAnywhereAndCaseSensitive) {
    const CommandLineCase cases[] = {
        {L"", nullptr, L"", 0},
        {L"-DVD", nullptr, L"", 1},
        {L"-dvd", nullptr, L"", 0},
        {L"MODEL=abc -DVD", nullptr, L"MODEL=abc", 1},
        {L"-DVD MODEL=abc", nullptr, L"MODEL=abc", 1},
        {L"x MODEL=a b c", nullptr, L"MODEL=a", 0},
        {L"model=abc", nullptr, L"", 0},
        {L"INSTALLDIR=\"D:\\Scan Tools\" MODEL=X1", L"D:\\Scan Tools", L"MODEL=X1", 0},
        {L"INSTALLDIR= \"E:\\a\"", L"E:\\a", L"", 0},
        // Not quoted and no quote anywhere: the default folder.
        {L"INSTALLDIR=C:\\plain -DVD", nullptr, L"", 1},
        // One quote only: no closing quote, the default folder.
        {L"INSTALLDIR=\"C:\\unbalanced MODEL=abc", nullptr, L"MODEL=abc", 0},
        // The first quote after the option counts, even one belonging to a later option.
        {L"INSTALLDIR=C:\\x -DVD \"F:\\q\"", L"F:\\q", L"", 1},
        // A quote before the option but none after it: the default folder, not text taken from
        // the start of the command line.
        {L"MODEL=\"X1\" INSTALLDIR=C:\\plain", nullptr, L"MODEL=\"X1\"", 0},
        {L"INSTALLDIR=\"\"", nullptr, L"", 0},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << CString(c.pszCmdLine).ToUtf8());
        // A fresh app object for each case, so no value carries over from an earlier command line.
        CVelorixUpdaterApp app;
        app.ParseCommandLine(c.pszCmdLine);
        // A null expected folder means the default folder, compared as text.
        EXPECT_STREQ(c.pszInstallDir ? c.pszInstallDir : DefaultInstallDir().GetString(), app.m_strInstallDir);
        EXPECT_STREQ(c.pszModel, app.m_strModelParam);
        EXPECT_EQ(c.bDvd, app.m_bDvd);
    }
}

namespace {

// A settings file in the temporary folder, removed again at the end of the test.
class TempIni {
public:
    // Writes the content byte for byte ("wb"), so the \r\n line ends in the cases reach the file
    // unchanged. An empty string gives an empty file, which leaves every key missing. Every
    // TempIni uses the same file name, so only one may exist at a time.
    explicit TempIni(const char* pszContent) {
        wchar_t szTemp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, szTemp);
        m_strPath = CString(szTemp) + L"dlv-settings-test.ini";
        FILE* pFile = _wfopen(m_strPath, L"wb");
        fputs(pszContent, pFile);
        fclose(pFile);
    }
    // Runs at the end of each loop pass, so the next case writes the same path from scratch.
    ~TempIni() { DeleteFileW(m_strPath); }
    const CString& Path() const { return m_strPath; }

private:
    CString m_strPath;
};

// Expected values after ReadSettings. The first is GetSerialNoRetrySleep from [GetSerialNo]. The
// rest come from [WebServer], in order: DownRetryCount, DownRetrySleep, ConnectTimeout,
// SendTimeout and ReceiveTimeout.
struct SettingsCase {
    const char* pszIni;
    int nRetrySleep, nRetryCount, nRetryPause, nConnect, nSend, nReceive;
};

}  // namespace

// A negative, empty, non-numeric, trailing-garbage or out-of-range value keeps the constructor
// default (10000, 3, 3000, -1). Zero is accepted: DownRetryCount=0 gives 0 and ConnectTimeout=0
// gives 0.
TEST(AppSettings, MissingNegativeAndGarbageValuesGiveTheDefaults) {
    const SettingsCase cases[] = {
        {"", 10000, 3, 3000, -1, -1, -1},
        {"[GetSerialNo]\r\nGetSerialNoRetrySleep=5\r\n[WebServer]\r\nDownRetryCount=7\r\nDownRetrySleep=10\r\n"
         "ConnectTimeout=30\r\nSendTimeout=31\r\nReceiveTimeout=32\r\n",
         5, 7, 10, 30, 31, 32},
        {"[GetSerialNo]\r\nGetSerialNoRetrySleep=-4\r\n[WebServer]\r\nDownRetryCount=-1\r\nConnectTimeout=-9\r\n",
         10000, 3, 3000, -1, -1, -1},
        {"[GetSerialNo]\r\nGetSerialNoRetrySleep=abc\r\n[WebServer]\r\nDownRetryCount=\r\nDownRetrySleep=12x\r\n"
         "ConnectTimeout=99999999999999999999\r\n",
         10000, 3, 3000, -1, -1, -1},
        {"[WebServer]\r\nConnectTimeout=0\r\nDownRetryCount=0\r\n", 10000, 0, 3000, 0, -1, -1},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.pszIni);
        const TempIni ini(c.pszIni);
        CVelorixUpdaterApp app;
        // Set before ReadSettings, so that call takes its values from this case's file.
        app.m_strIniPath = ini.Path();
        app.ReadSettings();
        EXPECT_EQ(c.nRetrySleep, app.m_nGetSerialNoRetrySleep);
        EXPECT_EQ(c.nRetryCount, app.m_nDownRetryCount);
        EXPECT_EQ(c.nRetryPause, app.m_nDownRetrySleep);
        EXPECT_EQ(c.nConnect, app.m_nConnectTimeout);
        EXPECT_EQ(c.nSend, app.m_nSendTimeout);
        EXPECT_EQ(c.nReceive, app.m_nReceiveTimeout);
    }
}

// Only the exact text 1 under [WebServer] sets the flag. Other numbers, words, and the same key in
// another section all leave it 0.
TEST(AppSettings, CertificateErrorsAreIgnoredOnlyWhenSetTo1) {
    const struct {
        const char* pszIni;
        int bIgnore;
    } cases[] = {
        {"", 0},
        {"[WebServer]\r\nIgnoreCertErrors=1\r\n", 1},
        {"[WebServer]\r\nIgnoreCertErrors=0\r\n", 0},
        {"[WebServer]\r\nIgnoreCertErrors=2\r\n", 0},
        {"[WebServer]\r\nIgnoreCertErrors=-1\r\n", 0},
        {"[WebServer]\r\nIgnoreCertErrors=yes\r\n", 0},
        {"[GetSerialNo]\r\nIgnoreCertErrors=1\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszIni);
        const TempIni ini(c.pszIni);
        CVelorixUpdaterApp app;
        app.m_strIniPath = ini.Path();
        app.ReadSettings();
        EXPECT_EQ(c.bIgnore, app.m_bIgnoreCertErrors);
    }
}

// The values a fresh object holds before ReadSettings or ParseCommandLine run. The settings cases
// above expect the same numbers when a key is missing or rejected.
TEST(AppSettings, ConstructorDefaults) {
    CVelorixUpdaterApp app;
    EXPECT_STREQ(L"-1", app.m_strOSVersion);
    EXPECT_EQ(10000, app.m_nGetSerialNoRetrySleep);
    EXPECT_EQ(3, app.m_nDownRetryCount);
    EXPECT_EQ(3000, app.m_nDownRetrySleep);
    EXPECT_EQ(-1, app.m_nConnectTimeout);
    EXPECT_EQ(0, app.m_bRestartPending);
    // The workers' turn-taking event starts signalled.
    ASSERT_TRUE(app.m_hDownloadInstallEvent);
    // A zero timeout only polls: WAIT_OBJECT_0 means the event was already signalled, with no
    // waiting.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(app.m_hDownloadInstallEvent.Get(), 0));
}

// Only entries equal to Tessaline in exact case are removed; a different case or a trailing space
// keeps the entry. The rest keep their order, and the return value is how many remain, 0 for an
// empty array.
TEST(AppUnsupportedSoftware, OnlyExactNamesAreRemoved) {
    struct Case {
        std::vector<const wchar_t*> names;
        std::vector<const wchar_t*> left;
    };
    const Case cases[] = {
        {{L"Tessaline"}, {}},
        {{L"tessaline"}, {L"tessaline"}},
        {{L"Scan Utility", L"Tessaline", L"Driver"}, {L"Scan Utility", L"Driver"}},
        {{L"Tessaline", L"", L"Tessaline "}, {L"Tessaline "}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CArray<CString> arrNames;
        for (const wchar_t* psz : c.names) arrNames.Add(psz);
        // Both the returned count and the array size must equal the expected remainder.
        EXPECT_EQ(static_cast<int>(c.left.size()), CVelorixUpdaterApp::RemoveUnsupportedSoftware(arrNames));
        ASSERT_EQ(static_cast<int>(c.left.size()), arrNames.GetSize());
        for (int i = 0; i < arrNames.GetSize(); ++i) EXPECT_STREQ(c.left[i], arrNames[i]);
    }
}

// Registering twice must succeed both times, so an existing class counts as success. The class
// must share the window procedure and extra bytes of the system dialog class #32770, so dialogs
// made with it work as standard dialogs.
TEST(AppDialogClass, RegisteredOnceAndFoundAgain) {
    const HINSTANCE hModule = GetModuleHandleW(nullptr);
    EXPECT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(hModule));
    EXPECT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(hModule));
    WNDCLASSW wc = {};
    ASSERT_TRUE(GetClassInfoW(hModule, kDialogClassName, &wc));
    WNDCLASSW wcDialog = {};
    ASSERT_TRUE(GetClassInfoW(nullptr, L"#32770", &wcDialog));
    EXPECT_EQ(wcDialog.lpfnWndProc, wc.lpfnWndProc);
    EXPECT_EQ(wcDialog.cbWndExtra, wc.cbWndExtra);
}

// Expects text of the form major.minor.server.x64.servicepack, where server is 0 for a workstation
// and 1 otherwise. For example, a 64-bit workstation at 10.0 with no service pack gives
// 10.0.0.1.0.
TEST(AppOSDetail, FiveNumbersInTheText) {
    CVelorixUpdaterApp app;
    app.GetOSDetail();
    // The same facts as the system's own version record and processor report give them.
    RTL_OSVERSIONINFOEXW version = {sizeof(version)};
    using PFN_RTLGETVERSION = LONG(WINAPI*)(RTL_OSVERSIONINFOEXW*);
    // RtlGetVersion is looked up from ntdll at run time and called directly; a return of 0 is
    // success.
    const auto pfnGetVersion = reinterpret_cast<PFN_RTLGETVERSION>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_TRUE(pfnGetVersion);
    ASSERT_EQ(0, pfnGetVersion(&version));
    BOOL bWow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &bWow64);
    // A 64-bit build is always x64; a 32-bit build counts as x64 only when it runs under WOW64.
    const bool bX64 = sizeof(void*) == 8 || bWow64;  // the test runs on x64 Wine
    const std::wstring strExpected = std::to_wstring(version.dwMajorVersion) + L'.' +
                                     std::to_wstring(version.dwMinorVersion) + L'.' +
                                     (version.wProductType == VER_NT_WORKSTATION ? L'0' : L'1') + L'.' +
                                     (bX64 ? L'1' : L'0') + L'.' + std::to_wstring(version.wServicePackMajor);
    EXPECT_STREQ(strExpected.c_str(), m_szOSDetail);
    EXPECT_EQ(static_cast<int>(version.dwMajorVersion), m_nOSMajor);
    EXPECT_EQ(static_cast<int>(version.dwMinorVersion), m_nOSMinor);
    EXPECT_EQ(bX64 ? 1 : 0, m_nOSX64);
}

// Operations that log their entry and exit like every other operation of the program.
TEST(AppTraceRecords, StartAndEndOfTheSmallOperations) {
    // Each case pairs an operation name with a call that runs it once. The name builds the
    // expected entry and exit lines.
    const struct {
        const wchar_t* pszName;
        std::function<void()> call;
    } cases[] = {
        {L"RemoveUnsupportedSoftware",
         [] {
             CArray<CString> arrNames;
             arrNames.Add(L"Tessaline");
             CVelorixUpdaterApp::RemoveUnsupportedSoftware(arrNames);
         }},
        {L"GetOSDetail", [] { CVelorixUpdaterApp().GetOSDetail(); }},
        {L"ClassifySerialNo", [] { CVelorixUpdaterApp::ClassifySerialNo(L"123456"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CString(c.pszName).ToUtf8());
        const CLogTail log;
        c.call();
        const CString strName = CString(L"CVelorixUpdaterApp::") + c.pszName;
        // Both lines must appear whole, under the VelorixUpdater source at level 3, with the
        // class-qualified name. "End  :" has two spaces so it is as long as "Start:".
        EXPECT_TRUE(log.HasWholeLine(L"VelorixUpdater", 3, L"Start:" + strName)) << log.Text().ToUtf8();
        EXPECT_TRUE(log.HasWholeLine(L"VelorixUpdater", 3, L"End  :" + strName)) << log.Text().ToUtf8();
    }
}
