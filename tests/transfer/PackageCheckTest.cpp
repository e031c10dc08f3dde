// The download worker installs only what the catalogue published: a package whose length or
// SHA-256 differs is fetched once more from the start, and when it differs again it is
// deleted, reported as damaged and left out while the other packages go on.
#include "app/support/WindowMessages.h"
#include "tests/common/FileBytes.h"
#include "fw/Sha256.h"
#include "tests/common/LogTail.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/transfer/WorkerWindows.h"
#include "transfer/HttpDownload.h"
#include "transfer/ResumeRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

namespace {

using namespace std::chrono_literals;

const char kCountOk[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><return_info>OK</return_info></root>";

std::string Pattern(size_t nSize, int nSeed) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i) s[i] = static_cast<char>((i * 17 + nSeed + i / 331) & 0xFF);
    return s;
}

CString DigestOf(const std::string& strBytes) {
    CSha256 digest;
    digest.Update(strBytes.data(), strBytes.size());
    return digest.FinishText();
}

class PackageCheckTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
        m_app.m_strUrlStartup = m_server.Url("/count").c_str();
        m_app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
        m_app.m_nDownRetryCount = 1;
        m_app.m_nDownRetrySleep = 10;
        HttpRoute count;
        count.m_strBody = kCountOk;
        m_server.SetRoute("POST", "/count", count);
    }
    CUpdateInfo& AddItem(const std::string& strName, LONGLONG nSize) {
        CUpdateInfo item;
        item.m_strID = item.m_strTitle = item.m_strShortName = CString(std::wstring(strName.begin(), strName.end()).c_str());
        item.m_strVersion = L"1.0";
        item.m_strModule = m_server.Url("/" + strName).c_str();
        item.m_nSize = nSize;
        m_list.Add(item);
        return m_list.ElementAt(m_list.GetSize() - 1);
    }
    std::vector<HttpRequestRecord> Requests(const std::string& strMethod, const std::string& strPath = "") const {
        std::vector<HttpRequestRecord> result;
        for (const HttpRequestRecord& request : m_server.GetRequests()) {
            if (request.m_strMethod == strMethod && (strPath.empty() || request.m_strPath == strPath))
                result.push_back(request);
        }
        return result;
    }
    int RunDownloadThread(CWorkerWindows& windows) {
        CDownloadDlg* pDlg = &windows.DownloadDlg();
        auto result = std::async(std::launch::async, [pDlg] { return static_cast<int>(CHttpDownLoad::DownloadThread(pDlg)); });
        return result.wait_for(60s) == std::future_status::ready ? result.get() : -1;
    }

    CVelorixUpdaterApp m_app;
    CTempFolder m_folder;
    CHttpFixtureServer m_server;
    CArray<CUpdateInfo> m_list;
};

TEST_F(PackageCheckTest, OnlyThePublishedFileIsKept) {
    const std::string strBody = Pattern(300000, 1);
    const CString strRight = DigestOf(strBody);
    const CString strWrong = DigestOf(strBody + "x");
    const size_t kTruth = HttpRoute::NO_DROP;
    const struct {
        const char* pszName;
        size_t nFirstAnnounced;  // Content-Length of the first answer (kTruth: the real length)
        size_t nLaterAnnounced;  // of every later answer
        LONGLONG nCatalogueSize;
        const wchar_t* pszSha256;  // null: none in the catalogue
        bool bKept;
        size_t nGets;
        size_t nCounts;
        const wchar_t* pszLogLine;  // a line the run writes
    } cases[] = {
        {"correct.bin", kTruth, kTruth, 300000, nullptr, true, 1, 1, nullptr},
        {"shortonce.bin", 200000, kTruth, 300000, nullptr, true, 2, 1,
         L"The downloaded file has 200000 bytes, the catalogue gives 300000 bytes.The ItemID is shortonce.bin"},
        {"short.bin", 200000, 200000, 300000, nullptr, false, 2, 0,
         L"The downloaded file has 200000 bytes, the catalogue gives 300000 bytes.The ItemID is short.bin"},
        {"long.bin", 400000, 400000, 300000, nullptr, false, 2, 0,
         L"The server announced 400000 bytes, the catalogue gives 300000 bytes.The ItemID is long.bin"},
        {"longonce.bin", 400000, kTruth, 300000, nullptr, true, 2, 1,
         L"The server announced 400000 bytes, the catalogue gives 300000 bytes.The ItemID is longonce.bin"},
        {"cataloguebigger.bin", kTruth, kTruth, 300001, nullptr, false, 2, 0,
         L"The downloaded file has 300000 bytes, the catalogue gives 300001 bytes.The ItemID is cataloguebigger.bin"},
        {"nosize.bin", kTruth, kTruth, 0, nullptr, true, 1, 1, nullptr},
        {"sha.bin", kTruth, kTruth, 300000, strRight.GetString(), true, 1, 1,
         L"The SHA-256 of the downloaded file matches the catalogue.The ItemID is sha.bin"},
        {"badsha.bin", kTruth, kTruth, 300000, strWrong.GetString(), false, 2, 0,
         L"], the catalogue gives [" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_list.RemoveAll();
        const std::string strPath = std::string("/") + c.pszName;
        CUpdateInfo& item = AddItem(c.pszName, c.nCatalogueSize);
        if (c.pszSha256) item.m_strSha256 = c.pszSha256;
        auto pCount = std::make_shared<int>(0);
        m_server.SetFallback([=](const HttpRequestRecord& request, HttpRoute& route) {
            if (request.m_strPath != strPath) return false;
            route.m_strBody = strBody;
            route.m_nAnnouncedLength = (*pCount)++ == 0 ? c.nFirstAnnounced : c.nLaterAnnounced;
            return true;
        });
        HttpRoute after;
        after.m_strBody = "after";
        m_server.SetRoute("GET", "/after.bin", after);
        AddItem("after.bin", 5);
        const size_t nCountsBefore = Requests("POST").size();
        const CLogTail log;
        CWorkerWindows windows(m_app, m_list);
        ASSERT_EQ(1, RunDownloadThread(windows));

        const CString strSaved = m_app.m_strSavePath + CString(std::wstring(c.pszName, c.pszName + strlen(c.pszName)).c_str())
                                     .Left(static_cast<int>(strlen(c.pszName)) - 4) + L"_01.bin";
        const std::vector<HttpRequestRecord> gets = Requests("GET", strPath);
        EXPECT_EQ(c.nGets, gets.size());
        for (const HttpRequestRecord& get : gets) EXPECT_FALSE(get.HasHeader("Range"));  // always from the start
        const std::vector<WorkerMessage> results = windows.Messages(WM_DL_RESULT);
        if (c.bKept) {
            EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
            EXPECT_EQ(strBody, ReadFileBytes(m_list[0].m_strLocalFile));
            ASSERT_EQ(2u, results.size());
            EXPECT_EQ(DL_OK, results[0].wParam);
        } else {
            EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[0].m_nProcState);
            EXPECT_TRUE(m_list[0].m_strLocalFile.IsEmpty());
            EXPECT_FALSE(std::filesystem::exists(strSaved.GetString()));
            EXPECT_FALSE(std::filesystem::exists((strSaved + L".resume").GetString()));
            ASSERT_EQ(2u, results.size());
            EXPECT_EQ(DL_ERR_DAMAGED, results[0].wParam);
            EXPECT_EQ(0, results[0].lParam);
            EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadThread:The damaged file was deleted: " + strSaved));
        }
        EXPECT_EQ(c.nCounts + 1, Requests("POST").size() - nCountsBefore);  // + the one of after.bin
        if (c.pszLogLine) EXPECT_TRUE(log.Contains(c.pszLogLine));
        // The other package goes on and starts the installation when the first could not.
        EXPECT_EQ(ITEM_DOWNLOADED, m_list[1].m_nProcState);
        EXPECT_EQ("after", ReadFileBytes(m_list[1].m_strLocalFile));
        EXPECT_EQ(1u, windows.Messages(WM_DL_FIRST_DONE).size());
        EXPECT_EQ(1u, windows.Messages(WM_DL_ALL_DONE).size());
    }
}

// A part that an earlier run left is continued, but the digest covers what is on disk: a part
// damaged before the resume is caught and the package is fetched again from the start.
TEST_F(PackageCheckTest, APartDamagedOnDiskBeforeTheResumeIsCaught) {
    const std::string strBody = Pattern(500000, 2);
    HttpRoute whole;
    whole.m_strBody = strBody;
    whole.m_strETag = "\"pkg-500000\"";
    m_server.SetRoute("GET", "/resumed.bin", whole);
    CUpdateInfo& item = AddItem("resumed.bin", static_cast<LONGLONG>(strBody.size()));
    item.m_strSha256 = DigestOf(strBody);

    const CString strSaved = m_app.m_strSavePath + L"resumed_01.bin";
    std::string strPart = strBody.substr(0, 200000);
    strPart[1234] = static_cast<char>(strPart[1234] ^ 0x55);  // one byte changed on disk
    WriteFileBytes(strSaved, strPart);
    ResumeRecord record;
    record.strUrl = item.m_strModule;
    record.nSize = static_cast<LONGLONG>(strBody.size());
    record.strETag = L"\"pkg-500000\"";
    ASSERT_TRUE(WriteResumeRecord(strSaved, record));

    const CLogTail log;
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunDownloadThread(windows));

    const std::vector<HttpRequestRecord> gets = Requests("GET");
    ASSERT_EQ(2u, gets.size());
    EXPECT_EQ("bytes=200000-", gets[0].Header("Range"));  // the part was continued
    EXPECT_FALSE(gets[1].HasHeader("Range"));              // then fetched whole
    EXPECT_TRUE(log.Contains(L"Error:CHttpDownLoad::DownloadThread:The SHA-256 of the downloaded file is ["));
    EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
    EXPECT_EQ(strBody, ReadFileBytes(strSaved));
}

TEST(Sha256, DigestsAndTexts) {
    // Known answers: the empty text and "abc".
    CSha256 digest;
    EXPECT_STREQ(L"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", digest.FinishText());
    digest.Update("abc", 3);
    EXPECT_STREQ(L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", digest.FinishText());

    const struct {
        const wchar_t* pszText;
        bool bValid;
    } texts[] = {
        {L"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", true},
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015a", false},    // 63 digits
        {L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015add", false},  // 65 digits
        {L"ga7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false},
        {L" a7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", false},
        {L"", false},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.pszText);
        CString strNormalized;
        EXPECT_EQ(t.bValid, CSha256::ParseText(t.pszText, strNormalized));
        if (t.bValid) EXPECT_STREQ(L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", strNormalized);
    }
}

}  // namespace
