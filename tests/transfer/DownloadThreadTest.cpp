// The download worker against the fixture server (packages and the counting service), with
// stand-ins for the dialogs: the messages of a whole run, retries that continue the saved part
// or start again, the retry question, giving up, and a cancel in the middle of a transfer.
#include "app/support/WindowMessages.h"
#include "tests/common/FileBytes.h"
#include "fw/Handle.h"
#include "tests/common/LogTail.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RunCommand.h"
#include "tests/common/TempFolder.h"
#include "tests/common/Wait.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/transfer/WorkerWindows.h"
#include "transfer/DownloadListLock.h"
#include "transfer/HttpDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <tuple>

namespace {

using namespace std::chrono_literals;

const char kCountOk[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><root><return_info>OK</return_info></root>";

std::string Pattern(size_t nSize, int nSeed) {
    std::string s(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i) s[i] = static_cast<char>((i * 31 + nSeed + i / 509) & 0xFF);
    return s;
}

class DownloadThreadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.Start());
        m_app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
        m_app.m_strUrlStartup = m_server.Url("/count").c_str();
        m_app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
        m_app.m_nDownRetryCount = 2;
        m_app.m_nDownRetrySleep = 50;
        CountAnswer(200, kCountOk);
    }
    void CountAnswer(int nStatus, const char* pszBody) {
        HttpRoute route;
        route.m_nStatus = nStatus;
        route.m_strBody = pszBody;
        m_server.SetRoute("POST", "/count", route);
    }
    // An item of the download list whose package is at /<name>.
    void AddItem(const char* pszName, size_t nSize, int nState = ITEM_WAITING) {
        CUpdateInfo item;
        const std::string strName(pszName);
        item.m_strTitle = item.m_strShortName = CString(std::wstring(strName.begin(), strName.end()).c_str());
        item.m_strVersion = L"1.2.3";
        item.m_strModule = m_server.Url(std::string("/") + pszName).c_str();
        item.m_nSize = static_cast<LONGLONG>(nSize);
        item.m_nProcState = nState;
        m_list.Add(item);
    }
    // DownloadWorker.exe downloading strUrl into the test's folder in a process of its own.
    CHandle StartWorker(const CString& strUrl) const {
        CString strCmdLine;
        strCmdLine.Format(L"\"%s\\DownloadWorker.exe\" \"%s\" \"%s\"", TestBinDir().GetString(), strUrl.GetString(),
                          m_folder.Path().c_str());
        return StartCommand(strCmdLine);
    }
    static uintmax_t FileSize(const CString& strPath) {
        std::error_code ec;
        const uintmax_t nSize = std::filesystem::file_size(strPath.GetString(), ec);
        return ec ? 0 : nSize;
    }
    void AddPackage(const char* pszName, const std::string& strBody) {
        AddItem(pszName, strBody.size());
        HttpRoute route;
        route.m_strBody = strBody;
        m_server.SetRoute("GET", std::string("/") + pszName, route);
    }
    // A package whose answers the test scripts: answer(n, request, route) fills the route of
    // the n-th request (from 0) of /<name>.
    using Script = std::function<void(int, const HttpRequestRecord&, HttpRoute&)>;
    void AddScriptedPackage(const char* pszName, size_t nSize, Script answer) {
        AddItem(pszName, nSize);
        const std::string strPath = std::string("/") + pszName;
        auto pCount = std::make_shared<int>(0);
        m_server.SetFallback([strPath, answer, pCount](const HttpRequestRecord& request, HttpRoute& route) {
            if (request.m_strPath != strPath) return false;
            answer((*pCount)++, request, route);
            return true;
        });
    }
    // Cut after nCutAfter bytes for the first nCutRequests requests without a range; a range
    // request gets the rest (206).
    void AddCutPackage(const char* pszName, const std::string& strBody, size_t nCutAfter, int nCutRequests) {
        auto pCuts = std::make_shared<int>(0);
        AddScriptedPackage(pszName, strBody.size(),
                           [strBody, nCutAfter, nCutRequests, pCuts](int, const HttpRequestRecord& request, HttpRoute& route) {
                               route.m_strBody = strBody;
                               if (!request.HasHeader("Range") && (*pCuts)++ < nCutRequests) {
                                   route.m_nDropAfterBytes = nCutAfter;
                               }
                           });
    }
    std::vector<HttpRequestRecord> Requests(const char* pszMethod) const {
        std::vector<HttpRequestRecord> result;
        for (const HttpRequestRecord& request : m_server.GetRequests()) {
            if (request.m_strMethod == pszMethod) result.push_back(request);
        }
        return result;
    }
    // Runs the download thread to its end (at most a minute); its result, or -1 when it hung.
    int RunDownloadThread(CWorkerWindows& windows) {
        CDownloadDlg* pDlg = &windows.DownloadDlg();
        auto result = std::async(std::launch::async, [pDlg] { return static_cast<int>(CHttpDownLoad::DownloadThread(pDlg)); });
        return result.wait_for(60s) == std::future_status::ready ? result.get() : -1;
    }
    // The messages other than progress, as (message, wParam, lParam).
    static std::vector<std::tuple<UINT, WPARAM, LPARAM>> Steps(const CWorkerWindows& windows) {
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> steps;
        for (const WorkerMessage& m : windows.Messages()) {
            if (m.msg != WM_DL_PROGRESS) steps.emplace_back(m.msg, m.wParam, m.lParam);
        }
        return steps;
    }

    CVelorixUpdaterApp m_app;
    CTempFolder m_folder;
    CHttpFixtureServer m_server;
    CArray<CUpdateInfo> m_list;
};

using Step = std::tuple<UINT, WPARAM, LPARAM>;

TEST_F(DownloadThreadTest, DownloadsEveryItemInOrderAndReportsEach) {
    const std::string strFirst = Pattern(300000, 1), strSecond = Pattern(3000, 2);
    AddPackage("first.bin", strFirst);
    AddPackage("second.bin", strSecond);
    AddItem("done.bin", 12345, ITEM_DOWNLOADED);  // downloaded before: not fetched again
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunDownloadThread(windows));

    const std::vector<Step> expected = {
        {WM_DL_ITEM_START, 0, 0}, {WM_DL_ITEM_DONE, strFirst.size(), 0},  {WM_DL_RESULT, 0, 0},
        {WM_DL_FIRST_DONE, 0, 0}, {WM_DL_ITEM_START, 0, 1},               {WM_DL_ITEM_DONE, strSecond.size(), 1},
        {WM_DL_RESULT, 0, 0},     {WM_DL_ITEM_START, 0, 2},               {WM_DL_ITEM_DONE, 12345, 2},
        {WM_DL_ALL_DONE, 0, 0},
    };
    EXPECT_EQ(expected, Steps(windows));
    const std::vector<WorkerMessage> progress = windows.Messages(WM_DL_PROGRESS);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(strSecond.size(), progress.back().wParam);

    EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
    EXPECT_EQ(m_app.m_strSavePath + L"first_01.bin", m_list[0].m_strLocalFile);
    EXPECT_EQ(m_app.m_strSavePath + L"first_01.bin.log", m_list[0].m_strInstallLog);
    EXPECT_EQ(strFirst, ReadFileBytes(m_list[0].m_strLocalFile));
    EXPECT_EQ(m_app.m_strSavePath + L"second_02.bin", m_list[1].m_strLocalFile);
    EXPECT_EQ(strSecond, ReadFileBytes(m_list[1].m_strLocalFile));
    EXPECT_EQ(ITEM_DOWNLOADED, m_list[2].m_nProcState);
    EXPECT_TRUE(m_list[2].m_strLocalFile.IsEmpty());

    const std::vector<HttpRequestRecord> counts = Requests("POST");
    ASSERT_EQ(2u, counts.size());
    EXPECT_NE(std::string::npos, counts[0].m_strBody.find("&SOFT=first.bin&VL=V1.2L3&KIND=Down&"));
    EXPECT_NE(std::string::npos, counts[1].m_strBody.find("&SOFT=second.bin&"));
    EXPECT_EQ(2u, Requests("GET").size());
}

TEST_F(DownloadThreadTest, ARetryContinuesTheSavedPartWithoutACountReport) {
    const std::string strBody = Pattern(200000, 3);
    AddCutPackage("cut.bin", strBody, 70000, 1);
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunDownloadThread(windows));

    const std::vector<HttpRequestRecord> gets = Requests("GET");
    ASSERT_EQ(2u, gets.size());
    EXPECT_EQ("bytes=70000-", gets[1].Header("Range"));
    EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
    EXPECT_EQ(strBody, ReadFileBytes(m_list[0].m_strLocalFile));
    EXPECT_TRUE(Requests("POST").empty());  // a download completed by a retry is not counted
    EXPECT_EQ((std::vector<Step>{{WM_DL_ITEM_START, 0, 0}, {WM_DL_ITEM_DONE, strBody.size(), 0}, {WM_DL_RESULT, 0, 0},
                                 {WM_DL_FIRST_DONE, 0, 0}, {WM_DL_ALL_DONE, 0, 0}}),
              Steps(windows));
}

TEST_F(DownloadThreadTest, ATimeOutBeforeTheFileIsNamedStartsAgain) {
    const std::string strBody = Pattern(5000, 4);
    AddScriptedPackage("late.bin", strBody.size(), [strBody](int n, const HttpRequestRecord&, HttpRoute& route) {
        route.m_nStatus = n == 0 ? 504 : 200;
        route.m_strBody = strBody;
    });
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunDownloadThread(windows));

    const std::vector<HttpRequestRecord> gets = Requests("GET");
    ASSERT_EQ(2u, gets.size());
    EXPECT_FALSE(gets[1].HasHeader("Range"));
    EXPECT_EQ(strBody, ReadFileBytes(m_list[0].m_strLocalFile));
    EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
}

TEST_F(DownloadThreadTest, TheRetryQuestionAfterTheRetries) {
    const struct {
        const char* pszName;
        int nRetryCount;
        std::vector<int> arrAnswers;
        int nResult;
        size_t nQuestions;
        size_t nGets;
    } cases[] = {
        // Without retries the first cut goes straight to the question; Cancel gives up.
        {"none.bin", 0, {0}, 0, 1, 1},
        // Two retries cut as well, then the question; Retry starts the retries again.
        {"again.bin", 2, {1}, 1, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_list.RemoveAll();
        m_app.m_nDownRetryCount = c.nRetryCount;
        const std::string strBody = Pattern(100000, 5);
        // Every answer is cut until the question was asked once.
        AddScriptedPackage(c.pszName, strBody.size(), [strBody](int n, const HttpRequestRecord&, HttpRoute& route) {
            route.m_strBody = strBody;
            if (n < 3) route.m_nDropAfterBytes = 1000;
        });
        AddPackage("later.bin", "later");
        CWorkerWindows windows(m_app, m_list);
        windows.AnswerRetry(c.arrAnswers);
        const size_t nGetsBefore = Requests("GET").size();
        ASSERT_EQ(c.nResult, RunDownloadThread(windows));

        EXPECT_EQ(c.nQuestions, windows.Messages(WM_DL_RESULT).size() - (c.nResult == 1 ? 2 : 0));
        EXPECT_EQ(DL_ERR_RETRY, windows.Messages(WM_DL_RESULT).front().wParam);
        if (c.nResult == 0) {
            EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[0].m_nProcState);
            EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[1].m_nProcState);
            EXPECT_TRUE(windows.Messages(WM_DL_ALL_DONE).empty());
            EXPECT_EQ(c.nGets, Requests("GET").size() - nGetsBefore);
        } else {
            EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
            EXPECT_EQ(strBody, ReadFileBytes(m_list[0].m_strLocalFile));
            EXPECT_EQ(ITEM_DOWNLOADED, m_list[1].m_nProcState);
            EXPECT_EQ(0, m_app.m_bDownloadRetry);
        }
    }
}

TEST_F(DownloadThreadTest, GivingUpMarksTheRestFailed) {
    const struct {
        const char* pszName;
        int nCountStatus;   // the counting service's answer
        WPARAM nCode;       // the code shown
        size_t nCountPosts; // reports tried
    } cases[] = {
        {"missing.bin", 200, DL_ERR_CONNECT, 0},  // no package at that address: 404
        {"uncounted.bin", 500, DL_ERR_FILE, 3},   // the report fails 1 + DownloadRetryCount times
        {"locked.bin", 200, DL_ERR_REFUSED, 0},   // the server wants a password: 401
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_list.RemoveAll();
        CountAnswer(200, kCountOk);
        AddPackage("fine.bin", "fine");
        if (c.nCode == DL_ERR_FILE) {
            AddPackage(c.pszName, "counted");
        } else {
            AddItem(c.pszName, 10);
            HttpRoute locked;
            locked.m_strBody = "locked";
            locked.m_strBasicCredential = "user:password";
            if (c.nCode == DL_ERR_REFUSED) m_server.SetRoute("GET", std::string("/") + c.pszName, locked);
        }
        AddPackage("after.bin", "after");
        CWorkerWindows windows(m_app, m_list);
        // The first item is counted; the failing one's report gets the failing answer.
        windows.OnMessage([this, &c](const WorkerMessage& m) {
            if (m.msg == WM_DL_ITEM_START && m.lParam == 1) CountAnswer(c.nCountStatus, kCountOk);
        });
        const size_t nPostsBefore = Requests("POST").size();
        ASSERT_EQ(0, RunDownloadThread(windows));

        EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
        EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[1].m_nProcState);
        EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[2].m_nProcState);
        const std::vector<WorkerMessage> results = windows.Messages(WM_DL_RESULT);
        ASSERT_EQ(2u, results.size());
        EXPECT_EQ(c.nCode, results[1].wParam);
        EXPECT_EQ(1u, windows.Messages(WM_DL_FIRST_DONE).size());
        EXPECT_TRUE(windows.Messages(WM_DL_ALL_DONE).empty());
        EXPECT_EQ(1 + c.nCountPosts, Requests("POST").size() - nPostsBefore);
    }
}

TEST_F(DownloadThreadTest, ACancelledTransferIsNeverMarkedDownloaded) {
    const std::string strBody = Pattern(4 << 20, 6);
    AddPackage("big.bin", strBody);
    AddPackage("next.bin", "next");
    CWorkerWindows windows(m_app, m_list);
    CDownloadDlg& dlg = windows.DownloadDlg();
    // The dialog's confirmed Cancel, while the first progress message is handled; the
    // transfer sees the cancel flag at its next block.
    windows.OnMessage([&dlg](const WorkerMessage& m) {
        if (m.msg != WM_DL_PROGRESS || dlg.m_bCancelConfirmed) return;
        dlg.m_bCancelAsked = 1;
        dlg.m_bCanceled = 1;
        dlg.m_bCancelConfirmed = 1;
    });
    const CLogTail log;
    ASSERT_EQ(0, RunDownloadThread(windows));

    EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[0].m_nProcState);
    EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[1].m_nProcState);
    EXPECT_TRUE(m_list[0].m_strLocalFile.IsEmpty());
    EXPECT_TRUE(Requests("POST").empty());
    EXPECT_TRUE(windows.Messages(WM_DL_RESULT).empty());
    EXPECT_TRUE(windows.Messages(WM_DL_ITEM_DONE).empty());
    EXPECT_TRUE(windows.Messages(WM_DL_ALL_DONE).empty());
    EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadThread: download was canceled."));
    EXPECT_EQ(1u, Requests("GET").size());
}

// The transfer breaks after the cancel question was answered Yes: with no retries, and when
// the last retry breaks, the worker ends as after any cancel, without the retry question.
TEST_F(DownloadThreadTest, ATransferThatBreaksAfterAConfirmedCancelAsksNothing) {
    const struct {
        const char* pszName;
        int nRetryCount;
        int nCancelAtProgress;  // the progress message during which Yes is answered
    } cases[] = {
        {"noretry.bin", 0, 1},
        {"lastretry.bin", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_list.RemoveAll();
        m_app.m_nDownRetryCount = c.nRetryCount;
        const std::string strBody = Pattern(100000, 7);
        AddScriptedPackage(c.pszName, strBody.size(), [strBody](int, const HttpRequestRecord&, HttpRoute& route) {
            route.m_strBody = strBody;
            route.m_nDropAfterBytes = 1000;  // every answer breaks after its first block
        });
        AddPackage("after.bin", "after");
        CWorkerWindows windows(m_app, m_list);
        windows.AnswerRetry({1});  // a question, if asked, would be answered Retry
        CDownloadDlg& dlg = windows.DownloadDlg();
        int nProgress = 0;
        windows.OnMessage([&dlg, &nProgress, &c](const WorkerMessage& m) {
            if (m.msg != WM_DL_PROGRESS || ++nProgress != c.nCancelAtProgress) return;
            dlg.m_bCancelAsked = 1;
            dlg.m_bCancelConfirmed = 1;
        });
        const CLogTail log;
        ASSERT_EQ(0, RunDownloadThread(windows));

        EXPECT_TRUE(windows.Messages(WM_DL_RESULT).empty());
        EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[0].m_nProcState);
        EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[1].m_nProcState);
        EXPECT_TRUE(log.Contains(L"Info :CHttpDownLoad::DownloadThread: download was canceled."));
    }
}

// What the download worker reads at a time: the part it may hold back, waiting for the rest.
constexpr size_t kWorkerReadBlock = 256 * 1024;

// A run ended in the middle of a transfer leaves the part received so far; the retry of the
// next run continues that file to the same content.
TEST_F(DownloadThreadTest, AKilledDownloadLeavesAPartThatTheRetryContinues) {
    const std::string strBody = Pattern(3000000, 7);
    HttpRoute stalled;
    stalled.m_strBody = strBody;
    stalled.m_nDropAfterBytes = 1200000;
    stalled.m_dropMode = HttpRoute::DropMode::Stall;
    m_server.SetRoute("GET", "/killed.bin", stalled);
    const CString strUrl(m_server.Url("/killed.bin").c_str());
    const CString strSaved = m_app.m_strSavePath + L"killed_01.bin";

    const CHandle hProcess = StartWorker(strUrl);
    ASSERT_TRUE(hProcess);
    // The worker writes what arrives as it arrives, all but its last read at most: it has
    // written what it could once the file holds that much of what the server sent.
    const auto savedSize = [&strSaved] { return FileSize(strSaved); };
    EXPECT_TRUE(WaitUntil([&] {
        return savedSize() + kWorkerReadBlock >= 1200000 || WaitForSingleObject(hProcess.Get(), 0) != WAIT_TIMEOUT;
    }));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hProcess.Get(), 0));  // still waiting for the rest
    TerminateProcess(hProcess.Get(), 9);
    WaitForSingleObject(hProcess.Get(), 10000);
    m_server.Stop();  // ends the stalled connection

    const std::string strPart = ReadFileBytes(strSaved);
    ASSERT_GT(strPart.size(), 0u);
    ASSERT_LE(strPart.size(), 1200000u);
    EXPECT_EQ(strBody.substr(0, strPart.size()), strPart);

    CHttpFixtureServer next;
    ASSERT_TRUE(next.Start());
    HttpRoute whole;
    whole.m_strBody = strBody;
    next.SetRoute("GET", "/killed.bin", whole);
    AddItem("killed.bin", strBody.size());
    CWorkerWindows windows(m_app, m_list);
    EXPECT_EQ(DL_OK, CHttpDownLoad::RetryDownBigFile(static_cast<LONGLONG>(strBody.size()), 0, strSaved,
                                                     next.Url("/killed.bin").c_str(), &windows.DownloadDlg()));
    ASSERT_EQ(1u, next.GetRequestCount());
    EXPECT_EQ("bytes=" + std::to_string(strPart.size()) + "-", next.GetRequests()[0].Header("Range"));
    EXPECT_EQ(strBody, ReadFileBytes(strSaved));
}

// A run ended from outside in the middle of a transfer, then a new run: its first attempt
// asks for the rest of the same file (If-Range) and completes it.
TEST_F(DownloadThreadTest, ANewRunContinuesThePartAKilledRunLeft) {
    const std::string strBody = Pattern(3000000, 11);
    const size_t nSent = 1200000;
    HttpRoute stalled;
    stalled.m_strBody = strBody;
    stalled.m_strETag = "\"pkg-3000000\"";
    stalled.m_nDropAfterBytes = nSent;
    stalled.m_dropMode = HttpRoute::DropMode::Stall;
    m_server.SetRoute("GET", "/killed.bin", stalled);
    const CString strUrl(m_server.Url("/killed.bin").c_str());
    const CString strSaved = m_app.m_strSavePath + L"killed_01.bin";

    const CHandle hProcess = StartWorker(strUrl);
    ASSERT_TRUE(hProcess);
    // The worker writes what arrives as it arrives, all but its last read at most (which waits
    // for the rest of its block): wait until the file holds that much, then end the process.
    const size_t nReadBlock = kWorkerReadBlock;
    const auto savedSize = [&strSaved] { return FileSize(strSaved); };
    EXPECT_TRUE(WaitUntil([&] {
        return savedSize() + nReadBlock >= nSent || WaitForSingleObject(hProcess.Get(), 0) != WAIT_TIMEOUT;
    }));
    ASSERT_EQ(WAIT_TIMEOUT, WaitForSingleObject(hProcess.Get(), 0)) << "the worker ended by itself";
    TerminateProcess(hProcess.Get(), 9);
    WaitForSingleObject(hProcess.Get(), INFINITE);
    const size_t nPart = ReadFileBytes(strSaved).size();
    ASSERT_GT(nPart + nReadBlock, nSent) << "no more than one read block is fetched twice";
    ASSERT_LE(nPart, nSent);

    HttpRoute whole;
    whole.m_strBody = strBody;
    whole.m_strETag = stalled.m_strETag;
    m_server.SetRoute("GET", "/killed.bin", whole);
    const size_t nBefore = Requests("GET").size();
    AddItem("killed.bin", strBody.size());
    CWorkerWindows windows(m_app, m_list);
    ASSERT_EQ(1, RunDownloadThread(windows));

    const auto gets = Requests("GET");
    ASSERT_EQ(nBefore + 1, gets.size());
    EXPECT_EQ("bytes=" + std::to_string(nPart) + "-", gets.back().Header("Range"));
    EXPECT_EQ("\"pkg-3000000\"", gets.back().Header("If-Range"));
    EXPECT_EQ(strBody, ReadFileBytes(strSaved));
    EXPECT_EQ(ITEM_DOWNLOADED, m_list[0].m_nProcState);
    EXPECT_FALSE(std::filesystem::exists((strSaved + L".resume").GetString()));
}

}  // namespace
