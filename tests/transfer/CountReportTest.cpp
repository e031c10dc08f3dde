// The download-count report against the fixture server's counting service: the posted
// parameters, the retries, and which answers count as acknowledged.
#include "app/VelorixUpdater.h"
#include "app/support/VrxCommon.h"
#include "tests/common/LogTail.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "transfer/HttpDownload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

// The answer the counting service gives when it accepts a report. The return_info element holds
// exactly OK. The tests serve it over HTTP and also write it straight into the answer file.
const char kAccepted[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><DownloadCount><return_info>OK</return_info></DownloadCount>";

// The text is written byte for byte in binary mode and replaces any earlier content. The stream is
// a temporary that closes at the end of the statement, so the file is complete before the next
// line reads it.
void WriteFileText(const CString& strPath, const std::string& strText) {
    std::ofstream(std::filesystem::path(strPath.str()), std::ios::binary) << strText;
}

// The status is 200 unless a failing answer is wanted.
HttpRoute AnswerRoute(const std::string& strBody, int nStatus = 200) {
    HttpRoute route;
    route.m_strBody = strBody;
    route.m_nStatus = nStatus;
    return route;
}

class CountReportTest : public ::testing::Test {
protected:
    // The server must be running before its URL becomes the startup address. The save path ends in
    // a backslash because the tests append file names to it directly. One serial entry is added
    // because a report without one is refused before anything is sent.
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_app.m_strSavePath = CString(m_folder.Path()) + L"\\";
        m_app.SetUrlStartup(m_server.Url("/DownloadCount").c_str());
        m_app.m_arrSerial10.Add({L"fi-7160", L"A1B2C3D4E5"});
        m_app.m_nDownRetrySleep = 20;
    }

    // Only the short name varies between calls. The version 2.1.45 and the package URL are fixed,
    // so the posted body can be compared as a whole.
    BOOL Report(const CString& strShortName = L"PaperStream") {
        return CHttpDownLoad::SendDownloadCountInfo(strShortName, L"2.1.45", L"http://127.0.0.1:8/dl/ps_2145.exe");
    }
    size_t Posts() const {
        size_t n = 0;
        // Only POSTs are counted, since the report is posted. The bool comparison adds 0 or 1 per
        // request.
        for (const auto& request : m_server.GetRequests()) n += request.m_strMethod == "POST";
        return n;
    }

    CVelorixUpdaterApp m_app;
    CHttpFixtureServer m_server;
    CTempFolder m_folder;
};

}  // namespace

TEST_F(CountReportTest, PostsTheReportAndAcceptsAnOkAnswer) {
    m_server.SetRoute("POST", "/DownloadCount", AnswerRoute(kAccepted));
    const CLogTail log;
    ASSERT_TRUE(Report());
    CString strMac;
    GetMacAddress(strMac);
    // Worked example: the serial A1B2C3D4E5 is encoded whole as SN, and its first five characters
    // A1B2C go out as SN2. The version 2.1.45 becomes V2.1L45.
    const CString strExpected = L"SN=" + EncodeIdentifier(L"A1B2C3D4E5") + L"&SN2=A1B2C&OS=Win&SOFT=PaperStream&VL=V2.1L45" +
                                L"&KIND=Down&MAC=" + EncodeIdentifier(strMac) +
                                L"&URL=http://127.0.0.1:8/dl/ps_2145.exe&CLTYPE=ZORVDLV1";
    ASSERT_EQ(1u, Posts());
    EXPECT_EQ(strExpected.ToUtf8(), m_server.GetRequests().back().m_strBody);
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::SendDownloadCountInfo:Send Params is " + strExpected));
    EXPECT_TRUE(log.Contains(L"End  :CHttpDownLoad::SendDownloadCountInfo"));

    // A serial number shorter than five characters is sent whole.
    m_app.m_arrSerial10[0].strSerialNo = L"AB12";
    ASSERT_TRUE(Report());
    // The & on both sides proves that SN2 holds exactly AB12 and nothing more.
    EXPECT_NE(std::string::npos, m_server.GetRequests().back().m_strBody.find("&SN2=AB12&"));
}

TEST_F(CountReportTest, TriedOncePlusTheRetryCountThenGivesUp) {
    m_server.SetRoute("POST", "/DownloadCount", AnswerRoute("down", 500));
    // An accepted answer of an earlier report must not be taken for this one.
    WriteFileText(m_app.m_strSavePath + L"DownloadCount.xml", kAccepted);
    for (const int nRetries : {3, 0}) {
        SCOPED_TRACE(nRetries);
        m_app.m_nDownRetryCount = nRetries;
        const size_t nBefore = Posts();
        const CLogTail log;
        EXPECT_FALSE(Report());
        // Worked example: with 3 retries the report is posted 1 + 3 = 4 times; with 0 retries it
        // is posted once.
        EXPECT_EQ(nBefore + 1 + nRetries, Posts());
        EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::SendDownloadCountInfo:ParseXml fail."));
    }

    // A service that recovers within the retries: the report stops at the first answer.
    std::atomic<int> nCalls{0};
    // /Count2 has no route of its own, so the fallback answers it. The first two calls get 503 and
    // the third gets the accepted answer.
    m_server.SetFallback([&nCalls](const HttpRequestRecord&, HttpRoute& route) {
        const bool bDown = ++nCalls < 3;
        route = AnswerRoute(bDown ? "busy" : kAccepted, bDown ? 503 : 200);
        return true;
    });
    m_app.SetUrlStartup(m_server.Url("/Count2").c_str());
    m_app.m_nDownRetryCount = 5;
    EXPECT_TRUE(Report());
    // The lower bound is the call that first answers OK. The upper bound is one try plus five
    // retries.
    EXPECT_GE(nCalls, 3);
    EXPECT_LE(nCalls, 6);
}

TEST_F(CountReportTest, NothingIsSentWithoutSerialNumberOrShortName) {
    m_server.SetRoute("POST", "/DownloadCount", AnswerRoute(kAccepted));
    CLogTail log;
    // The empty short name is refused while a serial is present. Then the serial list is emptied
    // while the name is present. Neither call may post.
    EXPECT_FALSE(Report(L""));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::SendDownloadCountInfo:get shortName failed!"));
    m_app.m_arrSerial10.RemoveAll();
    log = CLogTail();
    EXPECT_FALSE(Report());
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::SendDownloadCountInfo:get serialNo failed!"));
    EXPECT_EQ(0u, Posts());
}

TEST_F(CountReportTest, OnlyAReturnInfoOfExactlyOkIsAccepted) {
    const struct {
        const char* pszAnswer;
        bool bAccepted;
        const wchar_t* pszLog;
    } cases[] = {
        {kAccepted, true, nullptr},
        {"<a><b><c><return_info>OK</return_info></c></b></a>", true, nullptr},
        {"<r><return_info>ok</return_info></r>", false, L"The return_info from server is not [OK]. code=ok"},
        {"<r><return_info> OK</return_info></r>", false, L"The return_info from server is not [OK]. code= OK"},
        {"<r><return_info>\r\nOK\r\n</return_info></r>", false, L"The return_info from server is not [OK]."},
        {"<r><return_info/><x>OK</x></r>", false, L"pReader->Read failed,GetLastError code is:"},
        {"<r><status>OK</status></r>", false, L"pReader->Read failed,GetLastError code is:"},
        {"<r><return_info>OK", false, nullptr},
        {"", false, L"pReader->Read failed"},
    };
    const CString strPath = m_app.m_strSavePath + L"DownloadCount.xml";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszAnswer);
        WriteFileText(strPath, c.pszAnswer);
        const CLogTail log;
        // Comparing with FALSE turns the BOOL into a bool so it can be matched against bAccepted.
        EXPECT_EQ(c.bAccepted, m_app.CheckDownloadCountResult(strPath) != FALSE);
        // The truncated document has no fixed log text, so for it only the result is checked.
        if (c.pszLog) EXPECT_TRUE(log.Contains(c.pszLog));
    }
}

// A missing answer file: the whole line, down to the system's error code (2, file not
// found), not the HRESULT made from it (2147942402).
TEST_F(CountReportTest, AMissingAnswerFileLogsTheSystemErrorCode) {
    const CLogTail log;
    // missing.xml is never written into the fresh temporary folder.
    EXPECT_FALSE(m_app.CheckDownloadCountResult(m_app.m_strSavePath + L"missing.xml"));
    EXPECT_TRUE(log.HasWholeLine(
        L"VelorixUpdater", 1,
        L"Error::CVelorixUpdaterApp::CheckDownloadCountResult:[FileStream::OpenFile] failed.GetLastError code is:2"))
        << log.Text().ToUtf8();
}

TEST(FormatCountVersion, FirstThreeNumbersMissingOnesZero) {
    const struct {
        const wchar_t* pszVersion;
        const wchar_t* pszText;
    } cases[] = {{L"1.2.30", L"V1.2L30"}, {L"2.0", L"V2.0L0"}, {L"7", L"V7.0L0"},
                 {L"1.2.3.4", L"V1.2L3"}, {L"", L"V0.0L0"},  {L"10.04.002", L"V10.4L2"}};
    for (const auto& c : cases) EXPECT_STREQ(c.pszText, CHttpDownLoad::FormatCountVersion(c.pszVersion)) << c.pszVersion;
}
