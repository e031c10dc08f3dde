// The installed-version probe against real check libraries: which export is called with
// what, the installed version read back, every way the probe cannot run, and a library
// that crashes inside its export.
#include "app/VelorixUpdater.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/common/ProgramRun.h"
#include "tests/fixtures/checkdll/CheckDllFixture.h"

#include <gtest/gtest.h>

namespace {

class ProbeTest : public testing::Test {
protected:
    // m_strInstalledVersion starts as "before" so that a test can tell whether the probe overwrote
    // it.
    CUpdateInfo Item(const CString& strDll, const wchar_t* pszVersion, const wchar_t* pszInstalledName = L"") {
        CUpdateInfo item;
        item.m_strID = L"DLV-TEST-1";
        item.m_strCheckDll = strDll;
        item.m_strVersion = pszVersion;
        item.m_strInstalledName = pszInstalledName;
        item.m_strInstalledVersion = L"before";
        return item;
    }
    CString Folder() const { return m_folder.Path().c_str(); }
    // GetModuleHandleW finds only modules loaded in this process right now. A false result after a
    // probe means the probe did not leave the library loaded.
    static bool Loaded(const CString& strDll) { return GetModuleHandleW(strDll) != nullptr; }

    CTempFolder m_folder;
    CVelorixUpdaterApp m_app;
};

}  // namespace

// The cases show how the check export is chosen. An empty installed name calls Installcheck, and a
// non-empty one calls InstallcheckMSI. The installed version is replaced only when the library
// answers a version and getInstallVersion2 answers 2, or when only getInstallVersion exists ("no
// getInstallVersion2"). A missing InstallcheckMSI does no harm while no installed name is given.
TEST_F(ProbeTest, TheCheckFunctionAndTheVersionQueryByExports) {
    const struct {
        const char* pszName;
        const wchar_t* pszVariant;
        const wchar_t* pszInstalledName;
        const char* pszAnswers;
        const wchar_t* pszVersion;
        int nResult;
        const wchar_t* pszInstalled;  // m_strInstalledVersion afterwards
        const wchar_t* pszCheck;      // the check function called
        const wchar_t* pszQuery;      // the version query called
        const wchar_t* pszPrefix;     // the prefix it got (empty: none)
    } cases[] = {
        {"both checks, version query 2", L"CheckDllFull", L"", "Check=5\r\nVersion=4.2.0.9\r\n", L"4.2.1.7", 5, L"4.2.0.9",
         L"Installcheck", L"getInstallVersion2", L"342e322e00000000"},
        {"installer-database check", L"CheckDllFull", L"Zorv Capture", "Check=7\r\n", L"3.5.0", 7, L"before",
         L"InstallcheckMSI", L"getInstallVersion2", L"332e352e00000000"},
        {"short version, short prefix", L"CheckDllFull", L"", "Check=0\r\nVersion=1\r\n", L"1.2", 0, L"1", L"Installcheck",
         L"getInstallVersion2", L"312e320000000000"},
        {"query result other than 2", L"CheckDllFull", L"", "Check=3\r\nVersion=9.9\r\nQuery=1\r\n", L"1.0", 3, L"before",
         L"Installcheck", L"getInstallVersion2", L"312e300000000000"},
        {"no installer-database check, none needed", L"CheckDllNoMsi", L"", "Check=129\r\nVersion=2.0\r\n", L"2.1", 129,
         L"2.0", L"Installcheck", L"getInstallVersion2", L"322e310000000000"},
        {"no getInstallVersion2", L"CheckDllNoVersion2", L"Zorv", "Check=8388609\r\nVersion=7.0\r\n", L"7.1", 8388609,
         L"7.0", L"InstallcheckMSI", L"getInstallVersion", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case places a fresh library of its variant under the name Check, with the case's
        // answers.
        const CString strDll = PlaceCheckDll(Folder(), c.pszVariant, L"Check", c.pszAnswers);
        CUpdateInfo item = Item(strDll, c.pszVersion, c.pszInstalledName);
        // nResult is seeded with a value no case expects, so an unwritten result would show.
        int nResult = -12345;
        const CLogTail log;
        EXPECT_TRUE(m_app.ComfirmInstalledApp(item, nResult));
        EXPECT_EQ(c.nResult, nResult);
        EXPECT_STREQ(c.pszInstalled, item.m_strInstalledVersion);
        // The expectations read back the arguments the library was given. The check export gets
        // the offered version and the installed name and no second value. The query export gets
        // the offered version as the prefix, or nothing when getInstallVersion is used instead.
        EXPECT_STREQ(c.pszCheck, CheckDllCall(strDll, L"Check", L"Function"));
        EXPECT_STREQ(c.pszVersion, CheckDllCall(strDll, L"Check", L"Version"));
        EXPECT_STREQ(L"", CheckDllCall(strDll, L"Check", L"Second"));
        EXPECT_STREQ(c.pszInstalledName, CheckDllCall(strDll, L"Check", L"Name"));
        EXPECT_STREQ(c.pszQuery, CheckDllCall(strDll, L"Query", L"Function"));
        EXPECT_STREQ(L"1", CheckDllCall(strDll, L"Query", L"Clean"));  // both buffers zero-filled
        EXPECT_STREQ(c.pszPrefix, CheckDllCall(strDll, L"Query", L"Prefix"));
        EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterApp::ComfirmInstalledApp CheckDll = " + strDll));
        CString strLine;
        strLine.Format(L"Info :CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] CheckDll->%s return=%d", c.pszCheck,
                       c.nResult);
        EXPECT_TRUE(log.Contains(strLine));
        EXPECT_TRUE(log.Contains(L"End  :CVelorixUpdaterApp::ComfirmInstalledApp"));
        // The probe must unload the library before it returns.
        EXPECT_FALSE(Loaded(strDll));
    }
}

// Every case makes the probe return FALSE and leaves both nResult and the installed version as
// they were. The log then names the reason and still carries the End line.
TEST_F(ProbeTest, ProbesThatCannotRun) {
    // A text file with a .dll name exists but cannot be loaded, so it reaches the LoadLibrary
    // failure and not the missing-file check.
    const CString strText = WriteTestFile(m_folder, L"NotALibrary.dll", "just text");
    const struct {
        const char* pszName;
        const wchar_t* pszVariant;  // null: the path is given by pszPath
        const wchar_t* pszPath;
        const wchar_t* pszInstalledName;
        const wchar_t* pszVersion;
        const char* pszAnswers;
        const wchar_t* pszLog;
    } cases[] = {
        {"no library named", nullptr, L"", L"", L"1.0", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp CheckDll is NULL.current product is:DLV-TEST-1"},
        {"library missing", nullptr, L"C:\\nowhere\\Check.dll", L"", L"1.0", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp CheckDll does not exist.current product is:DLV-TEST-1"},
        {"no offered version", L"CheckDllFull", nullptr, L"", L"", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp version is not found.current product is:DLV-TEST-1"},
        {"not a library", nullptr, strText, L"", L"1.0", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] failed LoadLibrary[err="},
        {"installer-database check missing", L"CheckDllNoMsi", nullptr, L"Zorv", L"1.0", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] failed GetProcAddress[err=127] path="},
        {"getInstallVersion missing", L"CheckDllNoVersion", nullptr, L"", L"1.0", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] failed GetProcAddress[err=127] path="},
        // U+0100 has a best-fit "A" in the ANSI code page but no character of its own.
        {"version the ANSI code page cannot hold", L"CheckDllFull", nullptr, L"", L"1.0\x0100", "",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] failed WideCharToMultiByte dwChar="},
        {"installed name the ANSI code page cannot hold", L"CheckDllFull", nullptr, L"Zorv\x0100", L"1.0", "",
         L"lpWideCharStr=Zorv\x0100"},
        {"check function crashes", L"CheckDllFull", nullptr, L"", L"1.0", "Crash=check\r\n",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] CheckDll crashed[code=0xc0000005] path="},
        {"version query crashes", L"CheckDllFull", nullptr, L"", L"1.0", "Check=5\r\nCrash=query\r\n",
         L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] CheckDll crashed[code=0xc0000005] path="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Cases without a variant probe their given path as it stands: an empty path, a missing
        // file, or the text file.
        const CString strDll = c.pszVariant ? PlaceCheckDll(Folder(), c.pszVariant, L"Check", c.pszAnswers) : CString(c.pszPath);
        CUpdateInfo item = Item(strDll, c.pszVersion, c.pszInstalledName);
        int nResult = -12345;
        const CLogTail log;
        EXPECT_FALSE(m_app.ComfirmInstalledApp(item, nResult));
        EXPECT_EQ(-12345, nResult);
        EXPECT_STREQ(L"before", item.m_strInstalledVersion);
        // On a failure the whole captured log is printed, so the expected line can be compared
        // with what was written.
        EXPECT_TRUE(log.Contains(c.pszLog)) << log.Text().ToUtf8();
        EXPECT_TRUE(log.Contains(L"End  :CVelorixUpdaterApp::ComfirmInstalledApp"));
        // Only the placed libraries are checked for unloading. The two crash cases show that a
        // library is unloaded even after its export crashed.
        if (c.pszVariant) {
            EXPECT_FALSE(Loaded(strDll));
        }
    }
}

// A check library's imports come from its own folder or the system folder: a copy of the
// imported library planted in the current folder is never loaded (the program runs elevated).
TEST_F(ProbeTest, ACheckLibraryNeverLoadsALibraryPlantedInTheCurrentFolder) {
    const CString strLibraryFolder = Folder() + L"\\lib";
    const CString strPlantedFolder = Folder() + L"\\planted";
    CreateDirectoryW(strLibraryFolder, nullptr);
    CreateDirectoryW(strPlantedFolder, nullptr);
    // CheckDep.dll is the library imported by the CheckDllWithDep variant.
    const CString strDep = TestBinDir() + L"\\checkdep\\CheckDep.dll";
    ASSERT_TRUE(CopyFileW(strDep, strPlantedFolder + L"\\CheckDep.dll", FALSE));
    // The check library is placed without its imported library beside it. The only copy of that
    // import sits in the planted folder.
    const CString strDll = PlaceCheckDll(strLibraryFolder, L"CheckDllWithDep", L"Check", "Check=0\r\n");

    wchar_t szOldFolder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, szOldFolder);
    // From here the planted folder is the current folder. An ASSERT failing below returns early,
    // and CRestore's destructor still puts the old folder back.
    ASSERT_TRUE(SetCurrentDirectoryW(strPlantedFolder));
    struct CRestore {
        const wchar_t* psz;
        ~CRestore() { SetCurrentDirectoryW(psz); }
    } restore{szOldFolder};

    // Only the planted copy exists: the library cannot be loaded, and the planted copy was not.
    CUpdateInfo item = Item(strDll, L"1.0");
    // The item is reused by both probes, so the second probe sees the same library path.
    int nResult = -1;
    const CLogTail log;
    EXPECT_FALSE(m_app.ComfirmInstalledApp(item, nResult));
    EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterApp::ComfirmInstalledApp [DLV-TEST-1] failed LoadLibrary[err="));
    // The import was never loaded from the planted copy, so the library recorded no path for it.
    EXPECT_STREQ(L"", CheckDllCall(strDll, L"Check", L"Dep"));

    // The imported library beside the check library is the one loaded.
    ASSERT_TRUE(CopyFileW(strDep, strLibraryFolder + L"\\CheckDep.dll", FALSE));
    // With the import copied beside the check library, the same probe now succeeds.
    EXPECT_TRUE(m_app.ComfirmInstalledApp(item, nResult));
    // The recorded path is compared without case, since only the folder and file name matter here.
    EXPECT_EQ(0, CString(CheckDllCall(strDll, L"Check", L"Dep")).CompareNoCase(strLibraryFolder + L"\\CheckDep.dll"))
        << CheckDllCall(strDll, L"Check", L"Dep").ToUtf8();
}
