// Module downloads against the fixture server: DownloadBigFile and RetryDownBigFile with a
// real window receiving their messages: what is requested, what is saved, the progress and
// item-done messages, the pause and cancel flags and every way a transfer ends.
#include "app/VelorixUpdater.h"
#include "app/support/WindowMessages.h"
#include "tests/common/DownloadDlgProbe.h"
#include "tests/common/LogTail.h"
#include "tests/common/TempFolder.h"
#include "tests/common/Wait.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/transfer/ProxyPromptSupport.h"
#include "transfer/BasicCredential.h"
#include "transfer/HttpDownload.h"
#include "transfer/ResumeRecord.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <fstream>
#include <thread>

namespace {

// The program's credential key and the update server's encoding of a credential with it.
const wchar_t kKey[] = L"QwErTyUiOpAs";

// XORs each byte with the low byte of the key character at i mod 12 and writes two uppercase hex
// digits per byte, so the output is twice the input's length. For example, a 15-byte credential
// gives 30 digits, and its bytes 12 to 14 reuse key characters 0 to 2. The tests use it to fill
// m_strAuth in the stored form.
CString EncodeStoredCredential(const std::string& strCredential) {
    CString strEncoded;
    for (size_t i = 0; i < strCredential.size(); ++i)
        strEncoded.AppendFormat(L"%02X", static_cast<unsigned char>(strCredential[i]) ^ (kKey[i % 12] & 0xFF));
    return strEncoded;
}

// Byte i is (i*31 + i/4093 + nSeed) mod 256; with seed 7, byte 0 is 7 and byte 1 is 38. The i/4093
// term breaks the 256-byte period of i*31, so a block copied to the wrong offset does not match
// the expected substring. Different seeds give different contents of the same size.
std::string Pattern(size_t nSize, unsigned nSeed = 7) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i) s[i] = static_cast<char>((i * 31 + i / 4093 + nSeed) & 0xFF);
    return s;
}

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look the same here.
std::string ReadFileBytes(const CString& strPath) {
    std::ifstream file(std::filesystem::path(strPath.str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const CString& strPath, const std::string& strBytes) {
    // The stream is a temporary, so it truncates any existing file and is closed at the end of
    // this statement; the bytes are on disk before the next call reads or resumes the file.
    std::ofstream(std::filesystem::path(strPath.str()), std::ios::binary) << strBytes;
}

// Sets only the body; every other route field keeps the default of HttpRoute.
HttpRoute BodyRoute(const std::string& strBody) {
    HttpRoute route;
    route.m_strBody = strBody;
    return route;
}

// Starts the fixture server, points the app's save path at a fresh temporary folder and attaches a
// two-entry download list to the dialog probe. Indexes 0 and 1 both name an item.
class BigDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT inside SetUp ends the test when the server cannot start.
        ASSERT_TRUE(m_server.Start());
        m_strSaveDir = CString(m_folder.Path()) + L"\\";
        m_app.m_strSavePath = m_strSaveDir;
        // Two entries, so index 1 (used by the first test) is a valid item.
        m_list.Add(CUpdateInfo());
        m_list.Add(CUpdateInfo());
        m_dlg.m_pDownloadList = &m_list;
    }

    int Download(const std::string& strPath, int nIndex = 0) {
        // The call writes the chosen output path and the announced size back into m_strOutPath and
        // m_nTotal; the tests read both afterwards.
        return CHttpDownLoad::DownloadBigFile(nIndex, m_strOutPath, m_strSaveDir, m_server.Url(strPath).c_str(),
                                              m_nTotal, &m_dlg);
    }
    int Retry(const std::string& strPath, LONGLONG nExpected, int nIndex = 0) {
        // Continues the file already at m_strOutPath against nExpected total bytes; no folder is
        // passed, because the path is known.
        return CHttpDownLoad::RetryDownBigFile(nExpected, nIndex, m_strOutPath, m_server.Url(strPath).c_str(), &m_dlg);
    }
    // For progress messages, wParam is the byte count so far and lParam is the item index.
    std::vector<CDownloadDlgProbe::Message> Progress() const { return m_dlg.Messages(WM_DL_PROGRESS); }
    // For item-done messages, wParam is the final size and lParam is the item index.
    std::vector<CDownloadDlgProbe::Message> ItemDone() const { return m_dlg.Messages(WM_DL_ITEM_DONE); }

    CVelorixUpdaterApp m_app;
    CHttpFixtureServer m_server;
    CTempFolder m_folder;
    CString m_strSaveDir;
    CArray<CUpdateInfo> m_list;
    CDownloadDlgProbe m_dlg;
    CString m_strOutPath = L"unchanged";
    LONGLONG m_nTotal = -1;
};

}  // namespace

TEST_F(BigDownloadTest, FullDownloadSavesTheNumberedFileWithProgressAndOneItemDone) {
    // 3 MiB plus 123 bytes, which is 3145851 bytes and spans many read blocks.
    const std::string strModule = Pattern(3 * 1024 * 1024 + 123);
    m_server.SetRoute("GET", "/dl/driver.exe", BodyRoute(strModule));
    const CLogTail log;

    // Index 1 and a query string: the saved name drops the query and adds the index plus one as
    // two digits, giving driver_02.exe.
    ASSERT_EQ(DL_OK, Download("/dl/driver.exe?lang=de", 1));
    EXPECT_STREQ(m_strSaveDir + L"driver_02.exe", m_strOutPath);
    EXPECT_EQ(static_cast<LONGLONG>(strModule.size()), m_nTotal);
    EXPECT_EQ(strModule, ReadFileBytes(m_strOutPath));

    const auto progress = Progress();
    ASSERT_FALSE(progress.empty());
    // Each progress report must carry the item index and a strictly larger count than the one
    // before; the last must equal the full size.
    WPARAM nLast = 0;
    for (const auto& message : progress) {
        EXPECT_EQ(1, message.lParam);
        EXPECT_GT(message.wParam, nLast);
        nLast = message.wParam;
    }
    EXPECT_EQ(strModule.size(), nLast);
    const auto done = ItemDone();
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(strModule.size(), done[0].wParam);
    EXPECT_EQ(1, done[0].lParam);
    // Item-done comes after every progress report, as the last message of all.
    EXPECT_EQ(WM_DL_ITEM_DONE, m_dlg.Messages().back().nMsg);

    const HttpRequestRecord request = m_server.GetRequests().back();
    EXPECT_EQ("CHttpSessionDownloadBigFile", request.Header("User-Agent"));
    // With m_strAuth empty, no Authorization header is built; with nothing saved before, no Range
    // is sent.
    EXPECT_FALSE(request.HasHeader("Authorization"));
    EXPECT_FALSE(request.HasHeader("Range"));
    EXPECT_TRUE(log.Contains(L"Start:CHttpDownLoad::DownloadBigFile"));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadBigFile:download file save path is:" + m_strOutPath));
    EXPECT_TRUE(log.Contains(L"End  :CHttpDownLoad::DownloadBigFile"));
    EXPECT_FALSE(log.Contains(L"request data heade"));
}

// A proxy that asks for a credential: the prompt, owned by the download dialog; Cancel ends
// the attempt as a connection failure, a typed credential sends the request again and the
// package arrives whole.
TEST_F(BigDownloadTest, AProxyAskingForACredentialPromptsAndTheTypedOneFetchesThePackage) {
    // The notice window that shows while the prompt is open needs its dialog class registered
    // first.
    ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));  // the notice's class
    const std::string strPackage = Pattern(300000);
    HttpRoute route = BodyRoute(strPackage);
    route.m_strProxyCredential = "puser:ppass";
    m_server.SetRoute("GET", "/pkg/setup.exe", route);
    // Points the process's proxy at the fixture server's port, so a request for the outside host
    // in kUrl reaches the fixture as a proxy request.
    const CProxyEnvironment proxy(m_server.GetPort());
    const wchar_t kUrl[] = L"http://update.example.com/pkg/setup.exe";
    {
        PromptSeen seen;
        // The prompt blocks DownloadBigFile, so another thread answers it; nullptr for both fields
        // presses Cancel. The join comes after the call, so seen is read only after the thread has
        // written it.
        std::thread answerer([&] { seen = AnswerProxyPrompt(nullptr, nullptr); });
        const CLogTail log;
        // Cancel at the prompt ends the attempt as DL_ERR_CONNECT, with no item-done message.
        EXPECT_EQ(DL_ERR_CONNECT, CHttpDownLoad::DownloadBigFile(0, m_strOutPath, m_strSaveDir, kUrl, m_nTotal, &m_dlg));
        answerer.join();
        EXPECT_TRUE(seen.bPrompt);
        EXPECT_TRUE(seen.bNotice) << "the notice shows while the prompt is open";
        EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:Failed to INTERNET_FORCE_RETRY."));
        EXPECT_TRUE(ItemDone().empty());
    }

    PromptSeen seen;
    // This time the answerer types the route's proxy credential, and the request is sent again
    // with it.
    std::thread answerer([&] { seen = AnswerProxyPrompt(L"puser", L"ppass"); });
    EXPECT_EQ(DL_OK, CHttpDownLoad::DownloadBigFile(0, m_strOutPath, m_strSaveDir, kUrl, m_nTotal, &m_dlg));
    answerer.join();
    EXPECT_TRUE(seen.bPrompt);
    EXPECT_EQ(strPackage, ReadFileBytes(m_strOutPath));
    EXPECT_EQ(1u, ItemDone().size());
    const HttpRequestRecord request = m_server.GetRequests().back();
    // The proxy saw the path of the outside URL, and the typed pair arrived in
    // Proxy-Authorization.
    EXPECT_EQ("/pkg/setup.exe", request.m_strPath);
    EXPECT_EQ("Basic cHVzZXI6cHBhc3M=", request.Header("Proxy-Authorization"));
}

TEST_F(BigDownloadTest, CutShortBodyGivesRetryAndTheRetryContinuesTheSameFile) {
    // 921617 bytes; the server closes after 307205 of them, part way into the second read block.
    const std::string strModule = Pattern(900 * 1024 + 17);
    HttpRoute cut = BodyRoute(strModule);
    cut.m_nDropAfterBytes = 300 * 1024 + 5;
    m_server.SetRoute("GET", "/m/pack.zip", cut);
    const CLogTail log;

    // A body that ends before the announced length is DL_ERR_RETRY. The size stays the announced
    // total, and the file keeps exactly the bytes that arrived.
    ASSERT_EQ(DL_ERR_RETRY, Download("/m/pack.zip"));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:download size less than total size"));
    EXPECT_EQ(static_cast<LONGLONG>(strModule.size()), m_nTotal);
    EXPECT_EQ(strModule.substr(0, cut.m_nDropAfterBytes), ReadFileBytes(m_strOutPath));
    EXPECT_TRUE(ItemDone().empty());
    EXPECT_EQ(cut.m_nDropAfterBytes, Progress().back().wParam);

    // The route now sends the whole file, and the retry must ask only for what is missing.
    m_server.SetRoute("GET", "/m/pack.zip", BodyRoute(strModule));
    ASSERT_EQ(DL_OK, Retry("/m/pack.zip", m_nTotal));
    EXPECT_EQ(strModule, ReadFileBytes(m_strOutPath));
    const HttpRequestRecord request = m_server.GetRequests().back();
    // The range starts at the saved file's size, 307205, so the file is continued, not restarted.
    EXPECT_EQ("bytes=" + std::to_string(cut.m_nDropAfterBytes) + "-", request.Header("Range"));
    EXPECT_EQ("CHttpSessionDownBigFile", request.Header("User-Agent"));
    EXPECT_EQ("HTTP/1.1", request.m_strVersion);
    EXPECT_EQ(strModule.size(), Progress().back().wParam);
    ASSERT_EQ(1u, ItemDone().size());
    EXPECT_EQ(strModule.size(), ItemDone()[0].wParam);
    EXPECT_TRUE(log.Contains(L"Start:CHttpDownLoad::RetryDownBigFile: downloaded file save path is " + m_strOutPath));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::RetryDownBigFile: QueryInfo result is:206"));
    EXPECT_TRUE(log.Contains(L"End  :CHttpDownLoad::RetryDownBigFile"));
}

TEST_F(BigDownloadTest, StatusesOtherThan200EndBeforeTheFileIsNamed) {
    // Status to result: 504 and 408 are DL_ERR_RETRY; 404, 500 and a 206 to a request without
    // Range are DL_ERR_CONNECT; 401 and 403 are DL_ERR_REFUSED.
    const struct {
        int nStatus;
        int nResult;
    } cases[] = {{504, DL_ERR_RETRY},   {408, DL_ERR_RETRY},   {404, DL_ERR_CONNECT}, {500, DL_ERR_CONNECT},
                 {206, DL_ERR_CONNECT}, {401, DL_ERR_REFUSED}, {403, DL_ERR_REFUSED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStatus);
        HttpRoute route = BodyRoute("busy");
        route.m_nStatus = c.nStatus;
        m_server.SetRoute("GET", "/m/a.exe", route);
        const CLogTail log;
        EXPECT_EQ(c.nResult, Download("/m/a.exe"));
        // The refusal line appears only for the DL_ERR_REFUSED statuses, while the status-code
        // line below is logged for every case.
        EXPECT_EQ(c.nResult == DL_ERR_REFUSED,
                  log.Contains((L"Error:CHttpDownLoad::DownloadBigFile:The server refused access (status " +
                                std::to_wstring(c.nStatus) + L").")
                                   .c_str()));
        EXPECT_TRUE(log.Contains(
            (L"Error:CHttpDownLoad::DownloadBigFile:Querying Status code is not HTTP_STATUS_OK.code is " +
             std::to_wstring(c.nStatus)).c_str()));
        // Each status ends the call before a file name is chosen: the out path keeps the sentinel
        // and the folder stays empty.
        EXPECT_STREQ(L"unchanged", m_strOutPath);
        EXPECT_TRUE(std::filesystem::is_empty(m_folder.Path()));
    }
}

TEST_F(BigDownloadTest, BodyWithoutContentLengthEndsWithRetry) {
    // 70000 bytes sent with no Content-Length header.
    HttpRoute route = BodyRoute(Pattern(70000));
    route.m_bOmitContentLength = true;
    m_server.SetRoute("GET", "/m/nolen.bin", route);
    const CLogTail log;
    // Without a length the announced size reads as 0, and the transfer ends as DL_ERR_RETRY with
    // the same line as a cut-short body.
    EXPECT_EQ(DL_ERR_RETRY, Download("/m/nolen.bin"));
    EXPECT_EQ(0, m_nTotal);
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:download size less than total size"));
    EXPECT_TRUE(ItemDone().empty());
}

TEST_F(BigDownloadTest, CancelStopsTheTransferWithoutItemDone) {
    const std::string strModule = Pattern(2 * 1024 * 1024);
    m_server.SetRoute("GET", "/m/c.exe", BodyRoute(strModule));

    // Before the first block: an empty file.
    m_dlg.m_bCanceled = 1;
    CLogTail log;
    EXPECT_EQ(DL_OK, Download("/m/c.exe"));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadBigFile:download operation was canceled."));
    EXPECT_EQ("", ReadFileBytes(m_strOutPath));
    EXPECT_TRUE(m_dlg.Messages().empty());

    // During the transfer, in either operation: what was written stays, no item-done.
    m_dlg.m_bCanceled = 0;
    // The callback sets the cancel flag at the first recorded message, so each transfer below
    // stops right after its first report.
    m_dlg.OnRecorded([this](const CDownloadDlgProbe::Message&) { m_dlg.m_bCanceled = 1; });
    EXPECT_EQ(DL_OK, Download("/m/c.exe"));
    const std::string strFirst = ReadFileBytes(m_strOutPath);
    // What was written before the cancel is a true prefix of the module, shorter than the whole.
    EXPECT_LT(strFirst.size(), strModule.size());
    EXPECT_EQ(strModule.substr(0, strFirst.size()), strFirst);
    m_dlg.m_bCanceled = 0;
    // Assigning a new tail starts the log check afresh for the retry.
    log = CLogTail();
    // The callback is still installed, so the retry cancels at its first report too; the file
    // stays a prefix, and no item-done appears in either operation.
    EXPECT_EQ(DL_OK, Retry("/m/c.exe", m_nTotal));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::RetryDownBigFile: download was canceled."));
    const std::string strSecond = ReadFileBytes(m_strOutPath);
    EXPECT_LT(strSecond.size(), strModule.size());
    EXPECT_EQ(strModule.substr(0, strSecond.size()), strSecond);
    EXPECT_TRUE(ItemDone().empty());
}

TEST_F(BigDownloadTest, PauseHoldsTheTransferUntilTheFlagIsCleared) {
    m_server.SetRoute("GET", "/m/p.exe", BodyRoute(Pattern(400 * 1024)));
    // m_bCancelAsked set holds the transfer in its pause until the thread below clears it.
    m_dlg.m_bCancelAsked = 1;
    // Set before the flag is cleared, so a transfer that waits in the pause cannot return while
    // this is still false.
    std::atomic<bool> bCleared{false};
    std::thread release([this, &bCleared] {
        // Once the first block is on the disk the transfer waits in the pause: nothing was
        // reported yet, and it goes on only when the flag is cleared.
        // (The file is looked for in the folder: the path is the call's to set.)
        EXPECT_TRUE(WaitUntil([this] {
            // The error_code overloads keep a missing folder, or a file that is being written,
            // from throwing inside the thread.
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(m_strSaveDir.GetString(), ec)) {
                if (entry.path().extension() == L".exe" && entry.file_size(ec) > 0) return true;
            }
            return false;
        }));
        // At the pause the first block is on the disk but no progress has been posted yet.
        EXPECT_TRUE(Progress().empty());
        bCleared = true;
        m_dlg.m_bCancelAsked = 0;
    });
    EXPECT_EQ(DL_OK, Download("/m/p.exe"));
    // Read before the join: if the transfer ignored the pause and returned early, this is still
    // false.
    const bool bClearedBeforeTheEnd = bCleared;
    release.join();
    EXPECT_TRUE(bClearedBeforeTheEnd) << "the transfer ended while the pause flag was set";
    // 400 KiB is 409600 bytes; after the pause the whole body arrives and item-done is posted
    // once.
    EXPECT_EQ(400u * 1024, Progress().back().wParam);
    EXPECT_EQ(1u, ItemDone().size());
}

TEST_F(BigDownloadTest, AuthorizationOnlyWithACredentialForAnOfferedItem) {
    // The route answers 401 unless the request carries this credential as Basic authorization.
    const std::string strCredential = "scanuser:s3cret";
    HttpRoute route = BodyRoute(Pattern(5000));
    route.m_strBasicCredential = strCredential;
    m_server.SetRoute("GET", "/m/auth.exe", route);
    const struct {
        bool bAuth;
        int bOffered;
        int nResult;
    } cases[] = {{true, 1, DL_OK}, {false, 1, DL_ERR_REFUSED}, {true, 0, DL_ERR_REFUSED}};
    for (const auto& c : cases) {
        // Traces 11, 1 and 10 for the three cases.
        SCOPED_TRACE(c.bAuth * 10 + c.bOffered);
        m_app.m_strAuth = c.bAuth ? EncodeStoredCredential(strCredential) : CString();
        m_list[0].m_bOffered = c.bOffered;
        const CLogTail log;
        EXPECT_EQ(c.nResult, Download("/m/auth.exe"));
        const HttpRequestRecord request = m_server.GetRequests().back();
        EXPECT_EQ(c.nResult == DL_OK, request.HasHeader("Authorization"));
        // The header line is logged with a fixed mask, never with the credential.
        EXPECT_EQ(c.nResult == DL_OK, log.Contains(L"Info :CHttpDownLoad::DownloadBigFile: request data heade is ["
                                                   L"Authorization: Basic ********]"));
        EXPECT_FALSE(log.Contains(L"c2NhbnVzZXI6czNjcmV0"));
        EXPECT_FALSE(log.Contains(L"s3cret"));
    }

    // The resumed transfer sends the credential and the range together.
    m_list[0].m_bOffered = 1;
    m_app.m_strAuth = EncodeStoredCredential(strCredential);
    // Refused attempts end before the name is set, so m_strOutPath still names the first case's
    // file; its first 1200 bytes are written back as a saved part.
    WriteFileBytes(m_strOutPath, Pattern(5000).substr(0, 1200));
    const CLogTail log;
    // The retry builds the Authorization header the same way and logs it with the same mask.
    EXPECT_EQ(DL_OK, Retry("/m/auth.exe", 5000));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::RetryDownBigFile: request data header is [Authorization: Basic ********]"));
    EXPECT_FALSE(log.Contains(L"c2NhbnVzZXI6czNjcmV0"));
    EXPECT_FALSE(log.Contains(L"s3cret"));
    const HttpRequestRecord request = m_server.GetRequests().back();
    EXPECT_EQ("Basic c2NhbnVzZXI6czNjcmV0", request.Header("Authorization"));
    // Range starts at the 1200 saved bytes, and the rest completes the exact 5000-byte pattern.
    EXPECT_EQ("bytes=1200-", request.Header("Range"));
    EXPECT_EQ(Pattern(5000), ReadFileBytes(m_strOutPath));
}

TEST_F(BigDownloadTest, CredentialsUpToOneHeaderLineAreSentLongerOnesRefused) {
    HttpRoute route = BodyRoute("x");
    m_server.SetRoute("GET", "/m/long.exe", route);
    // 57 bytes encode to exactly 76 Base64 characters, one full line; 58 bytes need 80, which is
    // beyond one line.
    for (const size_t nLength : {56u, 57u, 58u, 400u}) {
        SCOPED_TRACE(nLength);
        // "u:" plus padding, so the credential is exactly nLength bytes.
        const std::string strCredential = "u:" + std::string(nLength - 2, 'p');
        m_app.m_strAuth = EncodeStoredCredential(strCredential);
        const size_t nBefore = m_server.GetRequestCount();
        const CLogTail log;
        const int nResult = Download("/m/long.exe");
        if (nLength <= 57) {
            EXPECT_EQ(DL_OK, nResult);
            // Trim drops the line break that a full 76-character line carries; substr(6) skips
            // "Basic " in the header value.
            EXPECT_EQ(EncodeBase64Lines(strCredential).Trim().ToUtf8(),
                      m_server.GetRequests().back().Header("Authorization").substr(6));
        } else {
            EXPECT_EQ(DL_ERR_CONNECT, nResult);
            // A credential that is too long is refused before any request is sent, so the server's
            // request count is unchanged.
            EXPECT_EQ(nBefore, m_server.GetRequestCount());
            EXPECT_TRUE(log.Contains(
                L"Error:CHttpDownLoad::DownloadBigFile:The credential of the catalogue is too long for one header line."));
        }
    }
    // Text that is not hex cannot be turned back into bytes and ends the call as DL_ERR_CONNECT.
    m_app.m_strAuth = L"not hexadecimal";
    const CLogTail log;
    EXPECT_EQ(DL_ERR_CONNECT, Download("/m/long.exe"));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:The credential of the catalogue cannot be decoded."));
}

TEST(EncodeBase64Lines, LinesOf76CharactersEachCompleteOneFollowedByALineBreak) {
    EXPECT_STREQ(L"", EncodeBase64Lines(""));
    EXPECT_STREQ(L"Zg==", EncodeBase64Lines("f"));
    EXPECT_STREQ(L"Zm8=", EncodeBase64Lines("fo"));
    EXPECT_STREQ(L"Zm9v", EncodeBase64Lines("foo"));
    // These three bytes encode to the two last characters of the standard alphabet, so the
    // alphabet is the standard one, not the URL-safe one.
    EXPECT_STREQ(L"+/+/", EncodeBase64Lines("\xfb\xff\xbf"));
    // 56 bytes give 19 groups, which is 76 characters, with no break because the line is not
    // complete.
    EXPECT_EQ(76, EncodeBase64Lines(std::string(56, 'a')).GetLength());
    const CString str57 = EncodeBase64Lines(std::string(57, 'a'));
    // 57 bytes fill one 76-character line, and a complete line is followed by CRLF, giving 78.
    EXPECT_EQ(78, str57.GetLength());
    EXPECT_STREQ(L"\r\n", str57.Right(2));
    const CString str114 = EncodeBase64Lines(std::string(114, 'a'));
    // 114 bytes make two full lines: 152 characters plus two CRLF pairs, which is 156, with the
    // first break at position 76.
    EXPECT_EQ(156, str114.GetLength());
    EXPECT_EQ(76, str114.Find(L"\r\n"));
    EXPECT_STREQ(L"\r\n", str114.Right(2));
    // 58 bytes give one full line with its CRLF (78) plus one 4-character group for the last byte.
    EXPECT_EQ(78 + 4, EncodeBase64Lines(std::string(58, 'a')).GetLength());
}

TEST_F(BigDownloadTest, RetryRestartsAFileTheServerSendsWhole) {
    const std::string strModule = Pattern(200 * 1024);
    HttpRoute route = BodyRoute(strModule);
    // The server ignores Range and answers 200 with the whole file.
    route.m_bAcceptRanges = false;
    m_server.SetRoute("GET", "/m/whole.exe", route);
    m_strOutPath = m_strSaveDir + L"whole_01.exe";
    WriteFileBytes(m_strOutPath, std::string(50 * 1024, 'Z'));
    const CLogTail log;
    // A 200 answer to a resumed request restarts the file from the start, so the 50 KiB of 'Z' is
    // replaced, not appended to.
    EXPECT_EQ(DL_OK, Retry("/m/whole.exe", strModule.size()));
    EXPECT_EQ(strModule, ReadFileBytes(m_strOutPath));
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::RetryDownBigFile: QueryInfo result is:200"));
    EXPECT_EQ(strModule.size(), ItemDone().at(0).wParam);
}

TEST_F(BigDownloadTest, RetryThatOvershootsTheExpectedSizeFailsAtOnce) {
    // The server would keep the connection open after 600 KiB: only the size check ends it.
    HttpRoute route = BodyRoute(Pattern(2 * 1024 * 1024));
    route.m_nDropAfterBytes = 600 * 1024;
    // Stall keeps the connection open without sending more after the drop point.
    route.m_dropMode = HttpRoute::DropMode::Stall;
    m_server.SetRoute("GET", "/m/over.exe", route);
    m_strOutPath = m_strSaveDir + L"over_01.exe";
    // 1000 bytes saved, while 1500 are expected. The server's answer carries far more than the
    // missing 500, so the first block already goes beyond the expected size.
    WriteFileBytes(m_strOutPath, Pattern(2 * 1024 * 1024).substr(0, 1000));
    const CLogTail log;
    // The result and the log line name the size check: a stalled connection ended by a
    // time-out would give DL_ERR_CONNECT.
    EXPECT_EQ(DL_ERR_FILE, Retry("/m/over.exe", 1500));
    EXPECT_TRUE(log.Contains(L"Error::CHttpDownLoad::RetryDownBigFile:The server sent more than the expected size."));
    // The file is still 1000 bytes, so the size check comes before the overshooting block is
    // written.
    EXPECT_EQ(1000u, ReadFileBytes(m_strOutPath).size());
    EXPECT_TRUE(ItemDone().empty());
}

TEST_F(BigDownloadTest, RetryFailuresByStatusAndArguments) {
    m_strOutPath = m_strSaveDir + L"r_01.exe";
    WriteFileBytes(m_strOutPath, "abc");
    const struct {
        int nStatus;
        int nResult;
    } cases[] = {{504, DL_ERR_RETRY},   {408, DL_ERR_RETRY},   {404, DL_ERR_CONNECT},
                 {401, DL_ERR_REFUSED}, {403, DL_ERR_REFUSED}, {407, DL_ERR_REFUSED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStatus);
        HttpRoute route = BodyRoute("no");
        route.m_nStatus = c.nStatus;
        m_server.SetRoute("GET", "/m/r.exe", route);
        const CLogTail log;
        EXPECT_EQ(c.nResult, Retry("/m/r.exe", 10));
        EXPECT_TRUE(log.Contains(L"Error::CHttpDownLoad::RetryDownBigFile:Failed to download big file."));
        EXPECT_TRUE(log.Contains(L"End  :CHttpDownLoad::RetryDownBigFile"));
        // For every failing status the saved part stays as it was.
        EXPECT_EQ("abc", ReadFileBytes(m_strOutPath));
    }
    // A range beyond the server's file (416), an empty URL, another scheme.
    m_server.SetRoute("GET", "/m/r.exe", BodyRoute("ab"));
    EXPECT_EQ(DL_ERR_CONNECT, Retry("/m/r.exe", 10));
    const CLogTail log;
    // An empty URL fails before any connection is made.
    EXPECT_EQ(DL_ERR_CONNECT, CHttpDownLoad::RetryDownBigFile(10, 0, m_strOutPath, L"", &m_dlg));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::RetryDownBigFile:param length = 0"));
    // Only http and https are accepted; an ftp URL ends as DL_ERR_CONNECT.
    EXPECT_EQ(DL_ERR_CONNECT, CHttpDownLoad::RetryDownBigFile(10, 0, m_strOutPath, L"ftp://127.0.0.1/r.exe", &m_dlg));
    EXPECT_TRUE(
        log.Contains(L"Error:CHttpDownLoad::RetryDownBigFile:The sort of internet service is not http and https."));
}

TEST_F(BigDownloadTest, AResetConnectionIsWorthARetry) {
    HttpRoute route = BodyRoute(Pattern(500 * 1024));
    route.m_nDropAfterBytes = 100 * 1024;
    // Reset aborts the connection after 100 KiB instead of closing it in order.
    route.m_dropMode = HttpRoute::DropMode::Reset;
    m_server.SetRoute("GET", "/m/reset.exe", route);
    // A reset mid-body is DL_ERR_RETRY like a short body, and the retry below completes the same
    // file.
    EXPECT_EQ(DL_ERR_RETRY, Download("/m/reset.exe"));
    EXPECT_TRUE(ItemDone().empty());
    m_server.SetRoute("GET", "/m/reset.exe", BodyRoute(Pattern(500 * 1024)));
    EXPECT_EQ(DL_OK, Retry("/m/reset.exe", m_nTotal));
    EXPECT_EQ(Pattern(500 * 1024), ReadFileBytes(m_strOutPath));
}

TEST_F(BigDownloadTest, ASendThatFailsIsNamedBeforeTheExceptionLines) {
    // The framework throws when the request cannot be sent; the send's own line comes first,
    // and the transfer is worth another attempt.
    const std::wstring strUrl = m_server.Url("/m/gone.exe");
    m_server.Stop();
    // Set so the retry case has a path to continue.
    m_strOutPath = m_strSaveDir + L"gone_01.exe";
    const struct {
        const wchar_t* pszOperation;
        std::function<int()> run;
    } cases[] = {
        {L"DownloadBigFile",
         [&] { return CHttpDownLoad::DownloadBigFile(0, m_strOutPath, m_strSaveDir, strUrl.c_str(), m_nTotal, &m_dlg); }},
        {L"RetryDownBigFile",
         [&] { return CHttpDownLoad::RetryDownBigFile(10, 0, m_strOutPath, strUrl.c_str(), &m_dlg); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOperation);
        const CLogTail log;
        EXPECT_EQ(DL_ERR_RETRY, c.run());
        const CString strPrefix = CString(L"Error:CHttpDownLoad::") + c.pszOperation + L":";
        // Find returns -1 when the text is absent, which the ASSERT catches before the order is
        // compared.
        const int iSend = log.Text().Find(strPrefix + L"Failed to Send request.");
        ASSERT_GE(iSend, 0);
        // The exception line must come after the send's own line.
        EXPECT_GT(log.Text().Find(strPrefix + L"InternetException"), iSend);
    }
}

TEST_F(BigDownloadTest, AServerThatStallsForeverEndsTheReadAndTheRetryResumes) {
    // The default settings leave the receive time-out to the platform (here: no limit); the
    // program's own bound then ends the read, after about a minute.
    const struct {
        int nReceiveTimeout;
        const wchar_t* pszStall;
    } cases[] = {
        {5,
         L"Error:CHttpDownLoad::DownloadBigFile:The server stalled: nothing arrived for 5 s; the transfer is "
         L"treated as interrupted."},
        {-1,
         L"Error:CHttpDownLoad::DownloadBigFile:The server stalled: nothing arrived for 60 s; the transfer is "
         L"treated as interrupted."},
    };
    const std::string strModule = Pattern(1024 * 1024 + 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nReceiveTimeout);
        m_app.m_nReceiveTimeout = c.nReceiveTimeout;
        HttpRoute stall = BodyRoute(strModule);
        stall.m_nDropAfterBytes = 300 * 1024 + 7;
        stall.m_dropMode = HttpRoute::DropMode::Stall;
        m_server.SetRoute("GET", "/m/stall.exe", stall);
        const CLogTail log;
        ASSERT_EQ(DL_ERR_RETRY, Download("/m/stall.exe"));
        EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:InternetException...strCError:"));
        EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:InternetException...m_dwError:"));
        EXPECT_TRUE(log.Contains(c.pszStall));
        // What arrived before the stall is kept, all but the last read at most.
        const std::string strPart = ReadFileBytes(m_strOutPath);
        // At most one read block (256 KiB) may be lost: with the drop at 307207 bytes, the kept
        // part must be over 45063 bytes.
        EXPECT_GT(strPart.size() + 256 * 1024, stall.m_nDropAfterBytes);
        EXPECT_EQ(strModule.substr(0, strPart.size()), strPart);

        m_server.SetRoute("GET", "/m/stall.exe", BodyRoute(strModule));
        ASSERT_EQ(DL_OK, Retry("/m/stall.exe", m_nTotal));
        // The retry asks for exactly the bytes after the kept part.
        EXPECT_EQ("bytes=" + std::to_string(strPart.size()) + "-", m_server.GetRequests().back().Header("Range"));
        EXPECT_EQ(strModule, ReadFileBytes(m_strOutPath));
    }
}

TEST_F(BigDownloadTest, OnASlowLinkProgressAndCancelFollowEachArrivalNotEachReadBlock) {
    // At 20 KB/s a full read block takes 13 s; each arrival (2 KB every 100 ms) is taken as it comes.
    const std::string strModule = Pattern(1024 * 1024);
    HttpRoute slow = BodyRoute(strModule);
    slow.m_nBytesPerSecond = 20 * 1024;
    m_server.SetRoute("GET", "/m/slow.exe", slow);
    // The user presses Cancel at the first progress report and answers Yes.
    m_dlg.OnRecorded([this](const CDownloadDlgProbe::Message& message) {
        if (message.nMsg != WM_DL_PROGRESS) return;
        m_dlg.m_bCancelAsked = 1;
        m_dlg.m_bCancelConfirmed = 1;
    });
    const struct {
        const char* pszOperation;
        bool bRetry;
        const wchar_t* pszCanceled;
    } cases[] = {
        {"DownloadBigFile", false, L"Info :CHttpDownLoad::DownloadBigFile:download operation was canceled."},
        {"RetryDownBigFile", true, L"Info :CHttpDownLoad::RetryDownBigFile: download was canceled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszOperation);
        // The flags are cleared before each case because the callback set them in the one before.
        m_dlg.m_bCancelAsked = 0;
        m_dlg.m_bCancelConfirmed = 0;
        const size_t nBefore = Progress().size();
        const CLogTail log;
        EXPECT_EQ(DL_OK, c.bRetry ? Retry("/m/slow.exe", strModule.size()) : Download("/m/slow.exe"));
        EXPECT_TRUE(log.Contains(c.pszCanceled));
        const auto progress = Progress();
        // Exactly one report per case: the cancel is seen right after the first arrivals, long
        // before a full block could fill.
        ASSERT_EQ(nBefore + 1, progress.size());
        EXPECT_LT(progress.back().wParam, 64u * 1024) << "the first report came with the first arrivals";
        EXPECT_LT(ReadFileBytes(m_strOutPath).size(), 64u * 1024);
        EXPECT_EQ(strModule.substr(0, ReadFileBytes(m_strOutPath).size()), ReadFileBytes(m_strOutPath));
    }
    EXPECT_TRUE(ItemDone().empty());
}

TEST_F(BigDownloadTest, AFirstAttemptContinuesAnEarlierPartOnlyWhenItIsProvablyTheSameFile) {
    const char kDate[] = "Tue, 01 Dec 2026 10:00:00 GMT";
    const struct {
        const char* pszCase;
        // A strong ETag or a Last-Modified date lets a first attempt continue an earlier part; the
        // later answer decides whether the part is kept.
        const char* pszETag;        // of the first answer
        const char* pszDate;        // its Last-Modified
        const char* pszServerETag;  // what the server has at the later attempt
        bool bRemoveFile, bRemoveRecord, bOtherUrl;
        // A non-null value is the validator expected in If-Range, or a date when there is no
        // usable ETag.
        const char* pszIfRange;  // null: no range request
    } cases[] = {
        {"same ETag", "\"v1\"", kDate, "\"v1\"", false, false, false, "\"v1\""},
        {"date only", "", kDate, "", false, false, false, kDate},
        {"changed file", "\"v1\"", kDate, "\"v2\"", false, false, false, "\"v1\""},
        {"weak ETag, no date", "W/\"v1\"", "", "W/\"v1\"", false, false, false, nullptr},
        {"record without its file", "\"v1\"", kDate, "\"v1\"", true, false, false, nullptr},
        {"file without its record", "\"v1\"", kDate, "\"v1\"", false, true, false, nullptr},
        {"record of another URL", "\"v1\"", kDate, "\"v1\"", false, false, true, nullptr},
    };
    const std::string strOld = Pattern(700 * 1024 + 9, 1);
    const std::string strNew = Pattern(650 * 1024 + 1, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // The server's file counts as changed when its ETag differs from the first answer's.
        const bool bChanged = std::string(c.pszETag) != c.pszServerETag;
        HttpRoute cut = BodyRoute(strOld);
        cut.m_strETag = c.pszETag;
        cut.m_strLastModified = c.pszDate;
        // The cut comes after more than one read block, so the first attempt writes a part before
        // it fails.
        cut.m_nDropAfterBytes = 300 * 1024 + 11;  // more than one read block
        m_server.SetRoute("GET", "/a/pkg.exe", cut);
        ASSERT_EQ(DL_ERR_RETRY, Download("/a/pkg.exe"));
        const CString strRecord = ResumeRecordPath(m_strOutPath);
        // The record exists when the first answer had a strong validator; a weak ETag with no date
        // writes none. In the removal cases the record existed before the removal below.
        ASSERT_EQ(c.pszIfRange != nullptr || c.bRemoveFile || c.bRemoveRecord || c.bOtherUrl,
                  std::filesystem::exists(strRecord.str()))
            << "written before the first byte when the answer has a validator";

        HttpRoute whole = BodyRoute(bChanged ? strNew : strOld);
        whole.m_strETag = c.pszServerETag;
        whole.m_strLastModified = c.pszDate;
        m_server.SetRoute("GET", "/a/pkg.exe", whole);
        // The same body also on /b/, which gives the same file name, so the URL in the record is
        // what differs.
        m_server.SetRoute("GET", "/b/pkg.exe", whole);
        if (c.bRemoveFile) std::filesystem::remove(m_strOutPath.str());
        if (c.bRemoveRecord) std::filesystem::remove(strRecord.str());
        const size_t nProgressBefore = Progress().size();
        const CLogTail log;
        ASSERT_EQ(DL_OK, Download(c.bOtherUrl ? "/b/pkg.exe" : "/a/pkg.exe"));

        const HttpRequestRecord request = m_server.GetRequests().back();
        // Range and If-Range go out only when the file, its record and the URL all match.
        EXPECT_EQ(c.pszIfRange != nullptr, request.HasHeader("Range"));
        if (c.pszIfRange) {
            EXPECT_EQ("bytes=" + std::to_string(cut.m_nDropAfterBytes) + "-", request.Header("Range"));
            EXPECT_EQ(c.pszIfRange, request.Header("If-Range"));
        }
        // A changed file comes back whole and replaces the part; an unchanged one is continued.
        EXPECT_EQ(bChanged ? strNew : strOld, ReadFileBytes(m_strOutPath));
        EXPECT_EQ(static_cast<LONGLONG>((bChanged ? strNew : strOld).size()), m_nTotal);
        EXPECT_FALSE(std::filesystem::exists(strRecord.str())) << "the record goes with the complete file";
        // The part is kept only when a range was asked for and the server still had the same file.
        const bool bAppended = c.pszIfRange && !bChanged;
        EXPECT_EQ(bAppended, log.Contains(L"Info :CHttpDownLoad::DownloadBigFile:the server sends the rest; the saved "
                                          L"part is kept."));
        // A continued file's progress starts beyond the kept part.
        ASSERT_GT(Progress().size(), nProgressBefore);
        // A continued file's first report already counts the kept bytes.
        EXPECT_EQ(bAppended, Progress()[nProgressBefore].wParam > cut.m_nDropAfterBytes);
    }
}

TEST(ResumeRecord, ReadsBackWhatWasWrittenAndRefusesDamagedRecords) {
    CTempFolder folder;
    const CString strPath = CString(folder.Path()) + L"\\pkg_01.exe";
    ResumeRecord record;
    // A non-ASCII URL and a size beyond 32 bits must both round-trip.
    record.strUrl = L"http://example.com/d/pkg.exe?x=\u00e9";
    record.nSize = 5000000000;
    record.strETag = L"\"abc\"";
    record.strLastModified = L"Tue, 01 Dec 2026 10:00:00 GMT";
    ASSERT_TRUE(WriteResumeRecord(strPath, record));
    ResumeRecord read;
    ASSERT_TRUE(ReadResumeRecord(strPath, read));
    EXPECT_STREQ(record.strUrl, read.strUrl);
    EXPECT_EQ(record.nSize, read.nSize);
    EXPECT_STREQ(record.strETag, read.strETag);
    EXPECT_STREQ(record.strLastModified, read.strLastModified);

    // The record is read from ResumeRecordPath of the file, next to the saved file.
    const std::string strGood = ReadFileBytes(ResumeRecordPath(strPath));
    // Each damaged form must be rejected: cut short, empty, fields out of order, a negative or
    // non-numeric size, an empty URL, or trailing text.
    const std::string damaged[] = {
        strGood.substr(0, strGood.size() - 1),                   // cut short
        "",                                                      // empty
        "size=5\nurl=http://x/\netag=\"a\"\nlast-modified=\n",   // out of order
        "url=http://x/\nsize=-5\netag=\"a\"\nlast-modified=\n",  // no size
        "url=http://x/\nsize=5k\netag=\"a\"\nlast-modified=\n",
        "url=\nsize=5\netag=\"a\"\nlast-modified=\n",  // no URL
        strGood + "extra\n",
    };
    for (const std::string& strDamaged : damaged) {
        SCOPED_TRACE(strDamaged);
        WriteFileBytes(ResumeRecordPath(strPath), strDamaged);
        EXPECT_FALSE(ReadResumeRecord(strPath, read));
    }
    record.strETag = L"\"a\"\r\nInjected: 1";
    // An ETag holding CRLF would inject a header line into If-Range, so the record is refused at
    // writing.
    EXPECT_FALSE(WriteResumeRecord(strPath, record)) << "a header value is one line";
}

namespace {

// The small fixed drive S: that ctest maps for these tests (tests/fixtures/small-drives.sh),
// with less free room than the 100 MiB a resumed transfer needs.
class SmallDiskTest : public BigDownloadTest {
protected:
    void SetUp() override {
        BigDownloadTest::SetUp();
        // Skips, rather than fails, when the drive is absent.
        if (GetDriveTypeW(L"S:\\") != DRIVE_FIXED)
            GTEST_SKIP() << "drive S: is not mapped (small-drives.sh could not mount its image here)";
        ULARGE_INTEGER liFree{};
        m_strSmallDir = L"S:\\";
        ASSERT_TRUE(GetDiskFreeSpaceExW(m_strSmallDir, &liFree, nullptr, nullptr));
        // Free room under 100 MiB is what the resumed-transfer check needs to fail.
        ASSERT_LT(liFree.QuadPart, 100ull * 1024 * 1024) << "S: is not a small drive";
        m_nFree = liFree.QuadPart;
    }
    // The drive is shared with the other disk-space tests, which count on its free room.
    void TearDown() override {
        // Left(3) is "S:\\" only for files on the small drive; files elsewhere are left to the
        // temporary folder.
        if (!m_strSmallDir.IsEmpty() && m_strOutPath.Left(3) == m_strSmallDir) {
            DeleteFileW(m_strOutPath);
            DeleteFileW(ResumeRecordPath(m_strOutPath));
        }
    }

    CString m_strSmallDir;
    ULONGLONG m_nFree = 0;
};

}  // namespace

TEST_F(SmallDiskTest, ResumedTransferNeeds100MiBFreeAtItsFirstBlock) {
    const std::string strModule = Pattern(8 * 1024);
    m_server.SetRoute("GET", "/m/small.exe", BodyRoute(strModule));
    m_strOutPath = m_strSmallDir + L"small_01.exe";
    // 7 KiB of the 8 KiB module; only 1 KiB is missing, but the resumed check asks for 100 MiB.
    WriteFileBytes(m_strOutPath, strModule.substr(0, 7 * 1024));
    const CLogTail log;
    // The resumed transfer fails with DL_ERR_DISK at its first block; the saved part is untouched
    // and no message is posted.
    EXPECT_EQ(DL_ERR_DISK, Retry("/m/small.exe", strModule.size()));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::RetryDownBigFile: Ran out of disk"));
    EXPECT_EQ(7u * 1024, ReadFileBytes(m_strOutPath).size());
    EXPECT_TRUE(m_dlg.Messages().empty());
}

TEST_F(SmallDiskTest, FirstAttemptNeedsTheAnnouncedSize) {
    // The check is strict: one byte less than free passes, exactly free fails.
    EXPECT_TRUE(CHttpDownLoad::CheckDiskSpace(m_nFree - 1, m_strSmallDir));
    EXPECT_FALSE(CHttpDownLoad::CheckDiskSpace(m_nFree, m_strSmallDir));
    // 5<<32 is 21474836480; a size beyond 32 bits must not wrap into a small one that passes.
    EXPECT_FALSE(CHttpDownLoad::CheckDiskSpace(5ull << 32, m_strSmallDir));  // beyond 32 bits

    const CString strSaveDir = m_strSaveDir;
    m_strSaveDir = m_strSmallDir;
    // One MiB more than the drive's free room is announced as Content-Length.
    const std::string strBig(static_cast<size_t>(m_nFree + 1024 * 1024), 'b');
    m_server.SetRoute("GET", "/m/big.exe", BodyRoute(strBig));
    const CLogTail log;
    EXPECT_EQ(DL_ERR_DISK, Download("/m/big.exe"));
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadBigFile:Ran out of disk"));
    // The announced size alone is refused, so no file is created on the drive.
    EXPECT_FALSE(std::filesystem::exists(m_strOutPath.str()));
    // Restored by hand, because the fixture's folder is still in use until TearDown.
    m_strSaveDir = strSaveDir;
}

TEST(CheckDiskSpace, AVolumeThatCannotBeReadCountsAsFull) {
    // A missing drive or folder cannot be read and counts as full; the root of C: has room for one
    // byte.
    EXPECT_FALSE(CHttpDownLoad::CheckDiskSpace(1, L"Q:\\no\\such\\drive\\"));
    EXPECT_FALSE(CHttpDownLoad::CheckDiskSpace(1, L"C:\\no such folder\\"));
    EXPECT_TRUE(CHttpDownLoad::CheckDiskSpace(1, L"C:\\"));
}
