// The update check against a real HTTP server: each outcome's result code, message box
// and log text, and the user's Cancel in the progress window at the stop points.
#include "app/VelorixUpdater.h"
#include "tests/common/BoxAnswerer.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/LogTail.h"
#include "tests/common/Wait.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "ui/GetFileListDlg.h"

#include <gtest/gtest.h>


namespace {

const char kCatalogue[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><velorix><return_info code=\"OK01-0001\">OK</return_info>"
    "<license>http://127.0.0.1/eula.rtf</license><auth>00</auth><item><id>A-1</id><title>Tool</title>"
    "<version targetMinVersion=\"1.0\">2.0</version><link>http://127.0.0.1/i.html</link>"
    "<description>d</description><gmt_pubDate>2026/10/1 9:0:0</gmt_pubDate>"
    "<gmt_delDate>2099/12/31 0:0:0</gmt_delDate><iss>http://127.0.0.1/a.ini</iss>"
    "<module size=\"10\" installSize=\"20\">http://127.0.0.1/a.exe</module><exclude></exclude>"
    "<instchkkey>k</instchkkey><instchkpath>c.dll</instchkpath></item></velorix>";
const char kUnknownSerial[] = "<velorix><return_info code=\"NG01-0011\">NG</return_info></velorix>";
const char kNothingApplies[] = "<velorix><return_info code=\"OK01-0002\">OK</return_info></velorix>";
// Cut inside a tag: a file cut inside a text makes Wine's reader loop for ever.
const char kBroken[] = "<velorix><return_info code=\"OK01-0001\">OK</return_info><item><id>A</id><tit";
const char kErrorPage[] = "<html><body>Service unavailable</body></html>";

const wchar_t kStopQuestion[] = L"Do you want to cancel the software installation?";

class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));
        ASSERT_TRUE(m_server.Start());
        wchar_t szTemp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, szTemp);
        m_app.m_strSavePath = CString(szTemp) + L"dlv-updatecheck\\";
        CreateDirectoryW(m_app.m_strSavePath, nullptr);
        m_app.m_strUrlInst = m_server.Url("/list").c_str();
        m_app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
    }
    void Answer(int nStatus, const char* pszBody, unsigned nDelayMs = 0) {
        HttpRoute route;
        route.m_nStatus = nStatus;
        route.m_strBody = pszBody;
        route.m_nDelayMs = nDelayMs;
        m_server.SetRoute("POST", "/list", route);
    }
    static bool Has(const std::vector<CString>& arrTexts, const wchar_t* pszText) {
        for (const CString& strText : arrTexts) {
            if (strText == pszText) return true;
        }
        return false;
    }

    CVelorixUpdaterApp m_app;
    CHttpFixtureServer m_server;
};

}  // namespace

TEST_F(UpdateCheckTest, OutcomesWithoutAProgressWindow) {
    const struct {
        int nStatus;
        const char* pszBody;
        int nResult;
        const wchar_t* pszBox;  // null: no message box
        const wchar_t* pszLog;  // null: no log text of its own
    } cases[] = {
        {200, kCatalogue, NEWSOFT_OK, nullptr, nullptr},
        {500, kCatalogue, NEWSOFT_NO_CONNECTION, L"Failed to connect to the server.",
         L"Error:CVelorixUpdaterApp::NewSoftCheck: server connect is failed."},
        {200, kErrorPage, NEWSOFT_NO_CONNECTION, nullptr, nullptr},
        {200, kUnknownSerial, NEWSOFT_UNKNOWN_SERIAL, nullptr,
         L"Error:CVelorixUpdaterApp::NewSoftCheck: ReturnCode in Xml is NG01-0011"},
        {200, kNothingApplies, NEWSOFT_NOTHING_FOUND, nullptr,
         L"Error:CVelorixUpdaterApp::NewSoftCheck: filelist not found."},
        {200, kBroken, NEWSOFT_PARSE_FAILED, nullptr,
         L"Error:CVelorixUpdaterApp::NewSoftCheck: Xml file prase is failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszBody);
        Answer(c.nStatus, c.pszBody);
        const CLogTail log;
        CBoxAnswerer answerer({IDOK});
        // A box is answered, and its texts recorded, before the check goes on.
        EXPECT_EQ(c.nResult, m_app.NewSoftCheck(nullptr));
        const std::vector<CString> arrTexts = answerer.Texts();
        if (c.pszBox) {
            EXPECT_TRUE(Has(arrTexts, c.pszBox));
        } else {
            EXPECT_TRUE(arrTexts.empty());
        }
        if (c.pszLog) {
            EXPECT_TRUE(log.Contains(c.pszLog));
        }
        EXPECT_TRUE(m_app.m_strNGReturnCode.IsEmpty());
    }
    EXPECT_EQ(6u, m_server.GetRequests().size());
}

TEST_F(UpdateCheckTest, ASaveFolderTooLongForTheCatalogueGivesMessage1013) {
    Answer(200, kCatalogue);
    m_app.m_strSavePath = CString(L'x', 250) + L"\\";
    CBoxAnswerer answerer({IDOK});
    EXPECT_EQ(NEWSOFT_DOWNLOAD_FAILED, m_app.NewSoftCheck(nullptr));
    EXPECT_TRUE(Has(answerer.Texts(), L"Failed to download the file."));
}

TEST_F(UpdateCheckTest, CancelBeforeTheRequestAsksFirst) {
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "Yes" : "No");
        Answer(200, kCatalogue);
        const size_t nRequestsBefore = m_server.GetRequests().size();
        CGetFileListDlg progress;
        ASSERT_TRUE(progress.CreateThread());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(progress.m_event.Get(), kWaitBoundMs));
        progress.m_bCancel = 1;
        const CLogTail log;
        CBoxAnswerer answerer({nAnswer});
        const int nResult = m_app.NewSoftCheck(&progress);
        EXPECT_TRUE(Has(answerer.Texts(), kStopQuestion));
        if (nAnswer == IDYES) {
            EXPECT_EQ(NEWSOFT_STOPPED, nResult);
            EXPECT_EQ(nRequestsBefore, m_server.GetRequests().size());
            EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterApp::NewSoftCheck: update check is stoped."));
        } else {
            EXPECT_EQ(NEWSOFT_OK, nResult);
            EXPECT_EQ(nRequestsBefore + 1, m_server.GetRequests().size());
            EXPECT_EQ(0, progress.m_bCancel);
        }
    }
}

TEST_F(UpdateCheckTest, CancelDuringTheRequestAsksAfterTheDownloadBeforeParsing) {
    CGetFileListDlg progress;
    ASSERT_TRUE(progress.CreateThread());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(progress.m_event.Get(), kWaitBoundMs));
    // The user presses Cancel while the answer is on its way.
    HttpRoute route;
    route.m_strBody = kCatalogue;
    route.m_beforeAnswer = [&progress] {
        PressButton(progress.m_hDlg, IDCANCEL);
        WaitUntil([&progress] { return progress.m_bCancel != 0; });
    };
    m_server.SetRoute("POST", "/list", route);
    const CLogTail log;
    CBoxAnswerer answerer({IDYES});
    EXPECT_EQ(NEWSOFT_STOPPED, m_app.NewSoftCheck(&progress));
    EXPECT_TRUE(Has(answerer.Texts(), kStopQuestion));
    EXPECT_EQ(1u, m_server.GetRequests().size());
    EXPECT_TRUE(log.Contains(L"End  :CHttpDownLoad::DownloadFile"));
    EXPECT_FALSE(log.Contains(L"Start:CVelorixUpdaterApp::CreateNewSoftInfoList"));
}

namespace {

// The catalogue of one item whose extension settings file this server gives with route.
std::string CatalogueWithSettingsFrom(CHttpFixtureServer& server, const HttpRoute& route) {
    server.SetRoute("GET", "/a.ini", route);
    const std::string strUrl = CString(server.Url("/a.ini").c_str()).ToUtf8();
    std::string strCatalogue = kCatalogue;
    const std::string strOld = "http://127.0.0.1/a.ini";
    strCatalogue.replace(strCatalogue.find(strOld), strOld.size(), strUrl);
    return strCatalogue;
}

}  // namespace

// The last stop point of the check comes after the extension step, which asks on its own:
// a Yes there ends the check without a second question, and a Cancel the extension step
// no longer saw ends it without any.
TEST_F(UpdateCheckTest, CancelDuringTheExtensionStepEndsWithoutASecondQuestion) {
    const struct {
        const char* pszCase;
        int nStatus;           // the settings file's answer, sent once Cancel was pressed
        size_t nQuestions;
    } cases[] = {
        // Fetched: the extension step's next checkpoint asks, Yes ends the check.
        {"asked by the extension step", 200, 1},
        // Not found: the item's work ends with no checkpoint left; the last stop point ends
        // the check unasked.
        {"pressed after the last checkpoint", 404, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CGetFileListDlg progress;
        ASSERT_TRUE(progress.CreateThread());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(progress.m_event.Get(), kWaitBoundMs));
        HttpRoute settings;
        settings.m_nStatus = c.nStatus;
        settings.m_strBody = "[Setup]\r\n";
        // Cancel is pressed while the settings file is on its way.
        settings.m_beforeAnswer = [&progress] {
            PressButton(progress.m_hDlg, IDCANCEL);
            WaitUntil([&progress] { return progress.m_bCancel != 0; });
        };
        const std::string strCatalogue = CatalogueWithSettingsFrom(m_server, settings);
        Answer(200, strCatalogue.c_str());
        const CLogTail log;
        CBoxAnswerer answerer({IDYES});
        EXPECT_EQ(NEWSOFT_STOPPED, m_app.NewSoftCheck(&progress));
        EXPECT_EQ(c.nQuestions, answerer.Answered());
        EXPECT_EQ(1, log.Count(L"Error:CVelorixUpdaterApp::NewSoftCheck: update check is stoped."));
        EXPECT_FALSE(log.Contains(L"Start:CVelorixUpdaterApp::GetNeedNewInstallList"));
        progress.EndThread();
    }
}

