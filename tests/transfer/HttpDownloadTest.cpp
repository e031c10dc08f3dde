// CHttpDownLoad::DownloadFile against the fixture server: what is sent, what is saved and
// where, and how failures of the server, the URL and the save path end.
#include "app/VelorixUpdater.h"
#include "resources/resource.h"
#include "app/support/WindowMessages.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/DownloadDlgProbe.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/transfer/ProxyPromptSupport.h"
#include "transfer/HttpDownload.h"

#include <gtest/gtest.h>
#include <wininet.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Window class that WaitForDialog looks for once the proxy prompt is closed, to check that the
// notice window closed with it.
const wchar_t kWindowClass[] = L"zorvSeries_Downloader_WindowClass";

// Reads the whole file as raw bytes; a file that does not exist gives an empty string, so an empty
// result alone cannot tell an empty file from a missing one.
std::string ReadFileBytes(const CString& strPath) {
    std::ifstream file(std::filesystem::path(strPath.str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The temporary stream truncates any existing file, and binary mode keeps the bytes unchanged;
// used to seed an old answer or a partly downloaded package.
void WriteFileBytes(const CString& strPath, const std::string& strBytes) {
    std::ofstream(std::filesystem::path(strPath.str()), std::ios::binary) << strBytes;
}

// The same size always gives the same bytes, so a fresh Pattern call is the expected content, and
// Pattern(1000) is the first 1000 bytes of Pattern(300 * 1024); the i / 256 term keeps the bytes
// from repeating every 256 bytes.
std::string Pattern(size_t nSize) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i) s[i] = static_cast<char>((i * 13 + i / 256) & 0xFF);
    return s;
}

// The main-log lines that this process appends from now on, as "[level] text".
class CLogTail {
public:
    // Reads what the log gained since m_start and keeps only this process's lines; the first five
    // whitespace-separated fields are taken as date, time, level, ids and source, and the returned
    // line is the level plus the rest of the line after the source.
    std::vector<std::string> Lines() const {
        std::istringstream file(m_start.BytesSince());
        const std::string strPid = " " + std::to_string(GetCurrentProcessId()) + ":";
        std::vector<std::string> lines;
        std::string strLine;
        while (std::getline(file, strLine)) {
            // getline splits only on '\n', so a CRLF log would leave '\r' at the end and no exact
            // comparison would match.
            if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
            std::istringstream fields(strLine);
            std::string strDate, strTime, strLevel, strIds, strSource;
            fields >> strDate >> strTime >> strLevel >> strIds >> strSource;
            // Lines without " <pid>:" come from other processes writing the same log and are
            // skipped.
            if (strLine.find(strPid) == std::string::npos) continue;
            std::string strText;
            std::getline(fields >> std::ws, strText);
            lines.push_back(strLevel + " " + strText);
        }
        return lines;
    }

    // Matches whole lines only; checks that need a prefix, because the message text varies, search
    // Lines() with rfind instead.
    bool Contains(const std::string& strLine) const {
        for (const std::string& s : Lines())
            if (s == strLine) return true;
        return false;
    }

private:
    // Taken when the CLogTail is constructed, so each one must be created before the download
    // whose lines it checks.
    CLogPosition m_start;
};

// Only the body is set; status, headers, delays and drops keep HttpRoute's defaults.
HttpRoute BodyRoute(const std::string& strBody) {
    HttpRoute route;
    route.m_strBody = strBody;
    return route;
}

class DownloadFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the test before its body. The save folder gets a trailing
    // separator because DownloadFile takes the folder with one, as the expected paths
    // "m_strSaveDir + name" show.
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_strSaveDir = CString(m_folder.Path()) + L"\\";
        ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));
    }

    // m_strOutPath is passed by reference and keeps "unchanged" when DownloadFile does not set it,
    // which the failure cases check; nIndex -1 saves under the plain name with no number.
    int Download(int nKind, const std::wstring& strUrl, int nIndex = -1,
                 const CArray<_ScannerInfo>* pScanners = nullptr, const CString& strBody = L"") {
        return m_download.DownloadFile(nKind, m_strOutPath, m_strSaveDir, strUrl.c_str(), nIndex, nullptr, pScanners,
                                       strBody);
    }

    // Only the names of top-level entries, used to show that a failed download left nothing
    // behind.
    std::vector<std::wstring> SavedFiles() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().wstring());
        return names;
    }

    // Tests change its settings, such as the receive time-out and the model parameter, between
    // downloads, and the results follow those settings.
    CVelorixUpdaterApp m_app;
    CHttpFixtureServer m_server;
    CTempFolder m_folder;
    CString m_strSaveDir;
    // Sentinel: any test that expects no output path compares against this text.
    CString m_strOutPath = L"unchanged";
    CHttpDownLoad m_download;
};

}  // namespace

// Each case shows how the body is built: a serial is cut to its first five characters ("ABCDEFGH"
// gives SN=ABCDE, "1234567" gives SN=12345, "AB" stays whole), one SN per scanner in order, MODEL
// after OS when set, and no SN at all for an empty list.
TEST_F(DownloadFileTest, CataloguePostsTheSerialNumbersAndSavesTheAnswer) {
    const struct {
        std::vector<const wchar_t*> serials;
        const wchar_t* pszModel;
        const char* pszBody;
    } cases[] = {
        {{L"ABCDEFGH"}, L"", "SN=ABCDE&OS=Win&CLTYPE=ZORVDLV1&SETUPTYPE=WW"},
        {{L"1234567", L"AB"}, L"MODEL=fi-7160", "SN=12345&SN=AB&OS=Win&MODEL=fi-7160&CLTYPE=ZORVDLV1&SETUPTYPE=WW"},
        {{}, L"", "OS=Win&CLTYPE=ZORVDLV1&SETUPTYPE=WW"},
    };
    const std::string strCatalogue = "<?xml version=\"1.0\" encoding=\"utf-8\"?><list/>";
    m_server.SetRoute("POST", "/list/AutoUpdate.aspx", BodyRoute(strCatalogue));
    // An answer of an earlier check is replaced, not appended to.
    WriteFileBytes(m_strSaveDir + L"AutoUpdateList.xml", std::string(500, 'x'));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszBody);
        CArray<_ScannerInfo> arrScanners;
        for (const wchar_t* psz : c.serials) arrScanners.Add({L"fi-7160", psz});
        m_app.m_strModelParam = c.pszModel;
        // Taken before the call so that exactly one new request per case can be asserted, even
        // though the server keeps every request of the test.
        const size_t nBefore = m_server.GetRequestCount();
        const CLogTail log;

        EXPECT_EQ(DL_OK, Download(DLKIND_CATALOGUE, m_server.Url("/list/AutoUpdate.aspx"), -1, &arrScanners));
        EXPECT_STREQ(m_strSaveDir + L"AutoUpdateList.xml", m_strOutPath);
        EXPECT_EQ(strCatalogue, ReadFileBytes(m_strOutPath));

        const auto requests = m_server.GetRequests();
        ASSERT_EQ(nBefore + 1, requests.size());
        const HttpRequestRecord& request = requests.back();
        EXPECT_EQ("POST", request.m_strMethod);
        EXPECT_EQ(c.pszBody, request.m_strBody);
        EXPECT_EQ("application/x-www-form-urlencoded; charset=UTF-8", request.Header("Content-Type"));
        EXPECT_EQ("CHttpSessionDownloadFile", request.Header("User-Agent"));
        EXPECT_TRUE(log.Contains(std::string("[3] Info :CHttpDownLoad::DownloadFile: Web Server Send Param:") +
                                 c.pszBody));
        EXPECT_TRUE(log.Contains(std::string("[3] Info :CHttpDownLoad::DownloadFile: post to server data is [") +
                                 c.pszBody + "]"));
        // The first and last lines of this process are the Start and End markers, so DownloadFile
        // logs nothing outside them and reaches its end on success.
        const auto lines = log.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("[3] Start:CHttpDownLoad::DownloadFile", lines.front());
        EXPECT_EQ("[3] End  :CHttpDownLoad::DownloadFile", lines.back());
    }
}

// The count report posts the caller's text exactly and saves the answer as DownloadCount.xml; a
// file GET with nIndex 0 takes its name from the URL path without the query string and adds _01
// before the extension.
TEST_F(DownloadFileTest, CountReportPostsTheCallersTextAndFileGetIsNumbered) {
    m_server.SetRoute("POST", "/count.aspx", BodyRoute("<r><return_info>OK</return_info></r>"));
    EXPECT_EQ(DL_OK, Download(DLKIND_COUNT, m_server.Url("/count.aspx"), -1, nullptr, L"SN=41&SOFT=x&KIND=Down"));
    EXPECT_STREQ(m_strSaveDir + L"DownloadCount.xml", m_strOutPath);
    EXPECT_EQ("SN=41&SOFT=x&KIND=Down", m_server.GetRequests().back().m_strBody);

    const std::string strModule = Pattern(5000);
    m_server.SetRoute("GET", "/dl/v2/setup.exe", BodyRoute(strModule));
    EXPECT_EQ(DL_OK, Download(DLKIND_FILE, m_server.Url("/dl/v2/setup.exe?lang=de"), 0));
    EXPECT_STREQ(m_strSaveDir + L"setup_01.exe", m_strOutPath);
    EXPECT_EQ(strModule, ReadFileBytes(m_strOutPath));
    const HttpRequestRecord request = m_server.GetRequests().back();
    EXPECT_EQ("GET", request.m_strMethod);
    // A GET carries no body and no form Content-Type, unlike the POSTs above.
    EXPECT_EQ("", request.m_strBody);
    EXPECT_FALSE(request.HasHeader("Content-Type"));
}

// The ftp URL points at the fixture's own port, so a request count of 0 shows that the scheme
// check ends the call before any request is made.
TEST_F(DownloadFileTest, OtherSchemesFailWithoutContactingAnyServer) {
    for (const std::wstring& strUrl : {L"ftp://127.0.0.1:" + std::to_wstring(m_server.GetPort()) + L"/list.xml",
                                      std::wstring(L"file:///C:/windows/win.ini"), std::wstring(L"not a url")}) {
        const CLogTail log;
        EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_CATALOGUE, strUrl));
        EXPECT_TRUE(log.Contains(
            "[1] Error:CHttpDownLoad::DownloadFile:The sort of internet service is not http and https."));
    }
    EXPECT_EQ(0u, m_server.GetRequestCount());
    EXPECT_STREQ(L"unchanged", m_strOutPath);
}

// Even 206 Partial Content counts as failure; for each status the code is logged as Info and the
// failure as Error, and no file is created.
TEST_F(DownloadFileTest, StatusOtherThan200FailsAndWritesNothing) {
    for (const int nStatus : {500, 504, 408, 404, 206}) {
        SCOPED_TRACE(nStatus);
        HttpRoute route = BodyRoute("<html><body>Server Error</body></html>");
        route.m_nStatus = nStatus;
        route.m_headers.emplace_back("Content-Type", "text/html");
        m_server.SetRoute("POST", "/list", route);
        const CLogTail log;
        EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_CATALOGUE, m_server.Url("/list")));
        EXPECT_TRUE(log.Contains("[1] Error:CHttpDownLoad::DownloadFile:Querying Status code is not "
                                 "HTTP_STATUS_OK.code is " + std::to_string(nStatus)));
        EXPECT_TRUE(log.Contains("[3] Info :CHttpDownLoad::DownloadFile: QueryInfoStatusCode result code is:" +
                                 std::to_string(nStatus)));
    }
    EXPECT_STREQ(L"unchanged", m_strOutPath);
    EXPECT_TRUE(SavedFiles().empty());
}

// Cases with NO_DROP send the whole body; the others cut it after 1200 of 3000 bytes by a clean
// close, a reset, or by stalling.
TEST_F(DownloadFileTest, BodyEndings) {
    using Drop = HttpRoute::DropMode;
    const std::string strBody = Pattern(3000);
    const struct {
        const char* pszName;
        std::string strBody;
        bool bOmitLength;
        size_t nDropAfter;
        Drop dropMode;
        int nResult;
    } cases[] = {
        {"empty body", "", false, HttpRoute::NO_DROP, Drop::Close, DL_OK},
        {"no Content-Length, ends with the connection", strBody, true, HttpRoute::NO_DROP, Drop::Close, DL_OK},
        {"shorter than Content-Length", strBody, false, 1200, Drop::Close, DL_ERR_CONNECT},
        {"connection reset in the body", strBody, false, 1200, Drop::Reset, DL_ERR_CONNECT},
        {"body stalls past the receive time-out", strBody, false, 1200, Drop::Stall, DL_ERR_CONNECT},
    };
    // A 2-second receive time-out keeps the stall case short while leaving ample time for the
    // bodies that do arrive.
    m_app.m_nReceiveTimeout = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        HttpRoute route = BodyRoute(c.strBody);
        route.m_bOmitContentLength = c.bOmitLength;
        route.m_nDropAfterBytes = c.nDropAfter;
        route.m_dropMode = c.dropMode;
        m_server.SetRoute("GET", "/files/answer.xml", route);
        const CString strPath = m_strSaveDir + L"answer.xml";
        EXPECT_EQ(c.nResult, Download(DLKIND_FILE, m_server.Url("/files/answer.xml")));
        // For the empty body ReadFileBytes gives "" whether or not a file was written, so that
        // case checks only the result code.
        if (c.nResult == DL_OK) {
            EXPECT_EQ(c.strBody, ReadFileBytes(strPath));
        } else {
            // Every failing case is cut after part of the body, so a partial file existed and must
            // have been removed.
            EXPECT_FALSE(std::filesystem::exists(strPath.str())) << "an incomplete answer is not kept";
        }
    }
}

TEST_F(DownloadFileTest, SaveFolderAndNameOf257CharactersOrMoreAreRefused) {
    m_server.SetRoute("POST", "/list", BodyRoute("<list/>"));
    // A folder that exists, ending with a separator, of exactly nLength characters.
    const auto MakeFolder = [&](int nLength) {
        CString strDir = m_folder.Path().c_str();
        while (strDir.GetLength() + 1 < nLength) {
            const int nPart = std::min(100, nLength - strDir.GetLength() - 2);
            strDir += L"\\" + CString(L'd', nPart);
            std::filesystem::create_directory(strDir.str());
        }
        return strDir + L"\\";
    };
    m_strSaveDir = MakeFolder(240);
    ASSERT_EQ(240, m_strSaveDir.GetLength());
    const CLogTail log;
    // "AutoUpdateList.xml" is 18 characters, so 240 + 18 = 258 is refused with DL_ERR_FILE before
    // the output path is set.
    EXPECT_EQ(DL_ERR_FILE, Download(DLKIND_CATALOGUE, m_server.Url("/list")));  // 240 + 18 = 258
    EXPECT_TRUE(log.Contains("[1] Error:CHttpDownLoad::DownloadFile:The path of download file is too long."));
    EXPECT_STREQ(L"unchanged", m_strOutPath);

    // Empties the temporary folder before the shorter folder is built from its root again.
    std::filesystem::remove_all(m_folder.Path());
    std::filesystem::create_directory(m_folder.Path());
    m_strSaveDir = MakeFolder(238);  // 238 + 18 = 256
    ASSERT_EQ(238, m_strSaveDir.GetLength());
    // 238 + 18 = 256 characters is accepted and saved.
    EXPECT_EQ(DL_OK, Download(DLKIND_CATALOGUE, m_server.Url("/list")));
    EXPECT_EQ("<list/>", ReadFileBytes(m_strOutPath));
}

// nIndex -1 adds no number; otherwise nIndex + 1 is written with at least two digits before the
// last extension: 8 gives pack.tar_09.gz, 99 gives big_100.msi, and a name without an extension
// gets the number at its end.
TEST(RenameDownFile, NumbersBeforeTheLastExtension) {
    const struct {
        const wchar_t* pszName;
        int nIndex;
        const wchar_t* pszPath;
    } cases[] = {
        {L"setup.exe", -1, L"C:\\dl\\setup.exe"},
        {L"setup.exe", 0, L"C:\\dl\\setup_01.exe"},
        {L"readme", 11, L"C:\\dl\\readme_12"},
        {L"pack.tar.gz", 8, L"C:\\dl\\pack.tar_09.gz"},
        {L"big.msi", 99, L"C:\\dl\\big_100.msi"},
    };
    for (const auto& c : cases) {
        CString strPath = L"unchanged";
        EXPECT_TRUE(CHttpDownLoad::RenameDownFile(L"C:\\dl\\", c.pszName, c.nIndex, strPath));
        EXPECT_STREQ(c.pszPath, strPath);
    }
    // The number can make a path that passed the length check longer than a path may be.
    const CString strDir = CString(L"C:\\") + CString(L'd', 250) + L"\\";
    // The folder is 3 + 250 + 1 = 254 characters: "a.exe" makes 259 and is accepted, "a_01.exe"
    // makes 262 and is refused, and the refused call leaves strPath as the first call set it.
    CString strPath = L"unchanged";
    EXPECT_TRUE(CHttpDownLoad::RenameDownFile(strDir, L"a.exe", -1, strPath));
    EXPECT_FALSE(CHttpDownLoad::RenameDownFile(strDir, L"a.exe", 0, strPath));
    EXPECT_EQ(strDir + L"a.exe", strPath);
}

// Seconds above 0 are multiplied by 1000 and only those options are returned, in connect, send,
// receive order; 2147483647 seconds is clamped to 4294967000, which is 4294967 seconds, the most
// whole seconds a DWORD of milliseconds holds.
TEST(DownloadTimeouts, OnlySettingsAbove0AreAppliedInMilliseconds) {
    using Options = std::vector<std::pair<DWORD, DWORD>>;
    EXPECT_EQ((Options{{INTERNET_OPTION_CONNECT_TIMEOUT, 30000}}), CHttpDownLoad::GetTimeoutOptions(30, -1, 0));
    EXPECT_EQ(Options{}, CHttpDownLoad::GetTimeoutOptions(-1, -1, -1));
    EXPECT_EQ((Options{{INTERNET_OPTION_CONNECT_TIMEOUT, 1000},
                       {INTERNET_OPTION_SEND_TIMEOUT, 2000},
                       {INTERNET_OPTION_RECEIVE_TIMEOUT, 3000}}),
              CHttpDownLoad::GetTimeoutOptions(1, 2, 3));
    // Seconds beyond what milliseconds can count stay at the largest count.
    EXPECT_EQ((Options{{INTERNET_OPTION_SEND_TIMEOUT, 4294967000u}}),
              CHttpDownLoad::GetTimeoutOptions(0, 2147483647, -1));
}

// The answer is held back for 1.5 s; with time-out 0 no option is set, so the platform's longer
// default applies and the answer still arrives.
TEST_F(DownloadFileTest, ReceiveTimeOutEndsASilentServer) {
    HttpRoute route = BodyRoute("late");
    route.m_nDelayMs = 1500;
    m_server.SetRoute("GET", "/slow.txt", route);

    m_app.m_nReceiveTimeout = 0;  // the platform's time-out: the late answer arrives
    EXPECT_EQ(DL_OK, Download(DLKIND_FILE, m_server.Url("/slow.txt")));

    // A second's time-out ends the request before the answer, which would otherwise arrive
    // (as above) and give DL_OK.
    m_app.m_nReceiveTimeout = 1;
    // A 6-second delay against a 1-second time-out; the exception log names context 1.
    route.m_nDelayMs = 6000;
    m_server.SetRoute("GET", "/slow.txt", route);
    const CLogTail log;
    EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_FILE, m_server.Url("/slow.txt")));
    EXPECT_TRUE(log.Contains("[1] Error:CHttpDownLoad::DownloadFile:InternetException"));
    EXPECT_TRUE(log.Contains("[1] Error:CHttpDownLoad::DownloadFile:InternetException...m_dwContext:1"));
}

// The URL is taken while the server runs so that it keeps the real port; after Stop the connection
// is refused.
TEST_F(DownloadFileTest, RefusedConnectionLogsTheInternetException) {
    const std::wstring strUrl = m_server.Url("/list");
    m_server.Stop();
    const CLogTail log;
    EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_CATALOGUE, strUrl));
    const auto lines = log.Lines();
    const std::vector<std::string> expected = {
        "[1] Error:CHttpDownLoad::DownloadFile:InternetException",
        "[1] Error:CHttpDownLoad::DownloadFile:InternetException...getLastError:",
        "[1] Error:CHttpDownLoad::DownloadFile:InternetException...strCError:",
        "[1] Error:CHttpDownLoad::DownloadFile:InternetException...m_dwContext:1",
        "[1] Error:CHttpDownLoad::DownloadFile:InternetException...m_dwError:12029",
    };
    // The five exception lines must follow one another; each is matched by prefix through
    // rfind(..., 0) == 0, because the error text and the last error vary.
    const auto it = std::find(lines.begin(), lines.end(), expected[0]);
    ASSERT_NE(lines.end(), it);
    ASSERT_GE(lines.end() - it, 5);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(0u, it[i].rfind(expected[i], 0)) << it[i];
    // The message line must carry text after its fixed prefix.
    EXPECT_GT(it[2].size(), expected[2].size()) << "the message text follows";
    EXPECT_STREQ(L"unchanged", m_strOutPath);
}

TEST_F(DownloadFileTest, ASendThatFailsIsNamedBeforeTheExceptionLines) {
    // The framework throws when the request cannot be sent; the send's own line comes first.
    const std::wstring strUrl = m_server.Url("/list");
    m_server.Stop();
    const CLogTail log;
    EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_CATALOGUE, strUrl));
    const auto lines = log.Lines();
    const auto it = std::find(lines.begin(), lines.end(), "[1] Error:CHttpDownLoad::DownloadFile:Failed to Send request.");
    ASSERT_NE(lines.end(), it);
    ASSERT_NE(lines.end(), it + 1);
    EXPECT_EQ("[1] Error:CHttpDownLoad::DownloadFile:InternetException", it[1]);
}

// Names from the URL are changed to stay plain files in the save folder: device names get a
// leading underscore and a trailing dot is dropped, while ".." and an empty name are refused with
// DL_ERR_FILE.
TEST_F(DownloadFileTest, FileNamesFromTheUrlStayInTheSaveFolder) {
    const struct {
        const char* pszPath;
        int nResult;
        const wchar_t* pszSaved;
    } cases[] = {
        {"/dl/con", DL_OK, L"_con"},
        {"/dl/nul.txt", DL_OK, L"_nul.txt"},
        {"/dl/notes.txt.", DL_OK, L"notes.txt"},
        {"/dl/..", DL_ERR_FILE, nullptr},
        {"/dl/", DL_ERR_FILE, nullptr},
    };
    // The fallback answers every path with "body", so the name rules alone decide each result.
    m_server.SetFallback([](const HttpRequestRecord&, HttpRoute& route) {
        route.m_strBody = "body";
        return true;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszPath);
        // Reset for each case, since a successful case sets it and a later refusal must be seen
        // leaving it alone.
        m_strOutPath = L"unchanged";
        EXPECT_EQ(c.nResult, Download(DLKIND_FILE, m_server.Url(c.pszPath)));
        if (c.pszSaved) {
            EXPECT_STREQ(m_strSaveDir + c.pszSaved, m_strOutPath);
            EXPECT_EQ("body", ReadFileBytes(m_strOutPath));
        } else {
            EXPECT_STREQ(L"unchanged", m_strOutPath);
        }
    }
    // No other file, such as one named from "..", was written to the save folder.
    for (const std::wstring& strName : SavedFiles()) EXPECT_TRUE(strName == L"_con" || strName == L"_nul.txt" ||
                                                                 strName == L"notes.txt") << strName;
}

TEST_F(DownloadFileTest, ProxyAskingForCredentialsPromptsWithTheNoticeBeside) {
    HttpRoute route = BodyRoute("<list/>");
    route.m_strProxyCredential = "puser:ppass";
    m_server.SetRoute("POST", "/list/AutoUpdate.aspx", route);
    // The proxy setting points at the fixture's port, so requests to the example host name reach
    // the fixture and get its 407 challenge.
    const CProxyEnvironment proxy(m_server.GetPort());
    const std::wstring strUrl = L"http://update.example.com/list/AutoUpdate.aspx";
    RECT rcWork = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0));

    {
        PromptSeen seen;
        // The credential prompt opens during Download on this thread and blocks it until it is
        // answered, so another thread must answer; here it answers without credentials, which
        // fails the request.
        std::thread answerer([&] { seen = AnswerProxyPrompt(nullptr, nullptr); });
        const CLogTail log;
        EXPECT_EQ(DL_ERR_CONNECT, Download(DLKIND_CATALOGUE, strUrl));
        // Joined before seen is read, since that thread writes it.
        answerer.join();
        ASSERT_TRUE(seen.bPrompt);
        EXPECT_TRUE(log.Contains("[3] Info :CHttpDownLoad::DownloadFile: QueryInfoStatusCode result code is:407"));
        EXPECT_TRUE(log.Contains("[1] Error:CHttpDownLoad::DownloadFile:Failed to INTERNET_FORCE_RETRY."));
        ASSERT_TRUE(seen.bNotice) << "the notice shows while the prompt is open";
        EXPECT_TRUE(seen.notice.Contains(L"Dralvex is connecting to the server."));
        EXPECT_TRUE(seen.notice.Contains(L"The proxy server requires authentication.\nEnter your user name and "
                                         L"password in the authentication dialog box."));
        // The notice sits at the bottom-right corner of the work area.
        EXPECT_EQ(rcWork.right, seen.rcNotice.right);
        EXPECT_EQ(rcWork.bottom, seen.rcNotice.bottom);
        EXPECT_EQ(nullptr, WaitForDialog(GetCurrentProcessId(), kWindowClass, 0)) << "and goes with it";
        EXPECT_STREQ(L"unchanged", m_strOutPath);
    }

    // This time the typed credentials let the request pass: the retry carries the Basic header
    // built from them and posts the same body again.
    PromptSeen seen;
    std::thread answerer([&] { seen = AnswerProxyPrompt(L"puser", L"ppass"); });
    CArray<_ScannerInfo> arrScanners;
    arrScanners.Add({L"", L"ABCDEFG"});
    EXPECT_EQ(DL_OK, Download(DLKIND_CATALOGUE, strUrl, -1, &arrScanners));
    answerer.join();
    EXPECT_TRUE(seen.bPrompt);
    EXPECT_EQ("<list/>", ReadFileBytes(m_strOutPath));
    const HttpRequestRecord request = m_server.GetRequests().back();
    EXPECT_EQ("Basic cHVzZXI6cHBhc3M=", request.Header("Proxy-Authorization"));
    EXPECT_EQ("SN=ABCDE&OS=Win&CLTYPE=ZORVDLV1&SETUPTYPE=WW", request.m_strBody) << "the body is sent again";
}

namespace {

// Presses Cancel on every credential prompt of this process while it lives, and counts them.
class CPromptRefuser {
public:
    // m_thread is declared after both atomics, so they are initialized before the thread starts;
    // the thread checks for a dialog every 100 ms and presses Cancel on each one.
    CPromptRefuser()
        : m_thread([this] {
              while (!m_bStop)
                  if (const HWND hPrompt = WaitForDialog(GetCurrentProcessId(), L"#32770", 100)) {
                      ++m_nPrompts;
                      PressButton(hPrompt, IDCANCEL);
                  }
          }) {}
    // Sets the flag first, so the thread ends after at most one more 100 ms wait and the join
    // returns.
    ~CPromptRefuser() {
        m_bStop = true;
        m_thread.join();
    }
    int Prompts() const { return m_nPrompts; }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nPrompts{0};
    std::thread m_thread;
};

}  // namespace

// Every answer needs the proxy credential and is 300 KiB, large enough for the package download
// and its resumption.
TEST_F(DownloadFileTest, OneProxyPromptPerRunLaterRequestsCarryTheTypedCredential) {
    m_server.SetFallback([](const HttpRequestRecord&, HttpRoute& route) {
        route.m_strBody = Pattern(300 * 1024);
        route.m_strProxyCredential = "puser:ppass";
        return true;
    });
    const CProxyEnvironment proxy(m_server.GetPort());
    const CLogTail log;
    PromptSeen seen;
    std::thread answerer([&] { seen = AnswerProxyPrompt(L"puser", L"ppass"); });
    EXPECT_EQ(DL_OK, Download(DLKIND_CATALOGUE, L"http://update.example.com/list/AutoUpdate.aspx"));
    answerer.join();
    ASSERT_TRUE(seen.bPrompt);
    // Requests up to this count belong to the first, prompted download; the checks below look only
    // at later ones.
    const size_t nFirstRun = m_server.GetRequestCount();

    {
        // Every later request of the run: a file, the count report, a module and its resumption.
        const CPromptRefuser refuser;
        EXPECT_EQ(DL_OK, Download(DLKIND_FILE, L"http://update.example.com/dl/eula.rtf"));
        EXPECT_EQ(DL_OK, Download(DLKIND_COUNT, L"http://count.example.com/count.aspx", -1, nullptr, L"SN=1"));
        CArray<CUpdateInfo> list;
        list.Add(CUpdateInfo());
        CDownloadDlgProbe dlg;
        dlg.m_pDownloadList = &list;
        LONGLONG nTotal = 0;
        CString strPath;
        EXPECT_EQ(DL_OK, CHttpDownLoad::DownloadBigFile(0, strPath, m_strSaveDir,
                                                        L"http://update.example.com/m/pkg.exe", nTotal, &dlg));
        // Replaces the saved package with its first 1000 bytes, so RetryDownBigFile must resume
        // and produce the whole 300 KiB again.
        WriteFileBytes(strPath, Pattern(1000));
        EXPECT_EQ(DL_OK,
                  CHttpDownLoad::RetryDownBigFile(nTotal, 0, strPath, L"http://update.example.com/m/pkg.exe", &dlg));
        EXPECT_EQ(Pattern(300 * 1024), ReadFileBytes(strPath));
        // A refuser would have cancelled any prompt, so zero prompts with DL_OK everywhere shows
        // the kept credential was used.
        EXPECT_EQ(0, refuser.Prompts());
    }
    // WinINet may meet the proxy's challenge once per request and answers it itself with the
    // kept credential: four requests passed with it, and none was refused after it.
    const auto requests = m_server.GetRequests();
    size_t nWithCredential = 0;
    for (size_t i = nFirstRun; i < requests.size(); ++i) {
        const std::string strAuth = requests[i].Header("Proxy-Authorization");
        if (strAuth.empty()) continue;
        EXPECT_EQ("Basic cHVzZXI6cHBhc3M=", strAuth) << requests[i].m_strTarget;
        ++nWithCredential;
    }
    EXPECT_EQ(4u, nWithCredential);
    // Each of the four requests took at most two attempts, a challenge and its answer, so no more
    // than 8 requests followed the first run.
    EXPECT_LE(requests.size() - nFirstRun, 2 * nWithCredential);
    // Neither the typed password nor the encoded header value appears in any log line of this
    // process.
    for (const std::string& strLine : log.Lines()) {
        EXPECT_EQ(std::string::npos, strLine.find("ppass")) << strLine;
        EXPECT_EQ(std::string::npos, strLine.find("cHVzZXI6cHBhc3M=")) << strLine;
    }
}
