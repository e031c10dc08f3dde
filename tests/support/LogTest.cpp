#include "app/support/VrxCommon.h"
#include "fw/Handle.h"
#include "tests/common/RunCommand.h"
#include "tests/support/LogFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>
#include <vector>

namespace {

constexpr ULONGLONG kRotateBytes = 10 * 1024 * 1024;

ULONGLONG FileSizeOf(const CString& strPath) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(strPath, GetFileExInfoStandard, &data)) return 0;
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Logs filler lines until the log holds between nLeft and nLeft + 8 KiB less than the
// rotation size; returns false when a rotation happened on the way (the caller starts again).
bool FillLogUntilLeft(ULONGLONG nLeft) {
    const CString strPath = MainLogFile();
    const CString strFiller = MakeMarker(L"filler");
    for (ULONGLONG nSize = FileSizeOf(strPath); nSize + nLeft + 8192 < kRotateBytes;) {
        const ULONGLONG nGap = kRotateBytes - nLeft - nSize;
        const int nChars = static_cast<int>(std::min<ULONGLONG>(nGap - 4096, 256 * 1024));
        WriteLog(L"", L"LogTest", 1, strFiller + CString(L'f', nChars), LOG_LEVEL_TRACE, -1);
        const ULONGLONG nNewSize = FileSizeOf(strPath);
        if (nNewSize < nSize) return false;
        nSize = nNewSize;
    }
    return true;
}

// Writer and index of a line of WriterLineText.
std::pair<int, int> WriterAndIndex(const std::string& text) {
    const size_t iWriter = text.find(" W");
    int nWriter = -1, nIndex = -1;
    if (iWriter != std::string::npos) std::sscanf(text.c_str() + iWriter, " W%d N%d", &nWriter, &nIndex);
    return {nWriter, nIndex};
}

// kThreads threads of this process and kProcesses other processes log kLines marked lines
// each at once; every line must come back whole, once, and in order per writer.
void CheckConcurrentWriters(const CString& strMarker) {
    constexpr int kThreads = 4;
    constexpr int kProcesses = 3;
    constexpr int kLines = 300;

    CString strFolder;
    GetBaseFolder(strFolder);
    std::vector<CHandle> processes;
    for (int p = 0; p < kProcesses; ++p) {
        CString strCommand;
        strCommand.Format(L"\"%s\\support_log_writer.exe\" %s %d %d", strFolder.GetString(), strMarker.GetString(),
                          kThreads + p, kLines);
        CHandle hProcess = StartCommand(strCommand);
        ASSERT_TRUE(hProcess) << "error " << GetLastError();
        processes.push_back(std::move(hProcess));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&strMarker, t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(L"", L"LogTest", i, WriterLineText(strMarker, t, i), LOG_LEVEL_TRACE, -1);
        });
    for (std::thread& thread : threads) thread.join();
    for (const CHandle& process : processes) {
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.Get(), kWaitBoundMs));
        DWORD dwExitCode = 1;
        GetExitCodeProcess(process.Get(), &dwExitCode);
        EXPECT_EQ(0u, dwExitCode);
    }

    std::map<int, int> nextIndex;
    const std::vector<std::string> lines = ReadMarkedLines(strMarker);
    EXPECT_EQ(static_cast<size_t>((kThreads + kProcesses) * kLines), lines.size());
    for (const std::string& line : lines) {
        const auto parsed = ParseLogLine(line);
        ASSERT_TRUE(parsed) << line;
        const auto [nWriter, nIndex] = WriterAndIndex(parsed->text);
        ASSERT_TRUE(nWriter >= 0 && nIndex >= 0) << line;
        ASSERT_EQ(WriterLineText(strMarker, nWriter, nIndex).ToUtf8(), parsed->text) << "torn line";
        ASSERT_EQ(nextIndex[nWriter], nIndex) << "writer " << nWriter << ": line missing, repeated or out of order";
        ++nextIndex[nWriter];
    }
}

// Milliseconds since 1601, to compare the logged time with the clock.
ULONGLONG ToMilliseconds(const SYSTEMTIME& st) {
    FILETIME ft = {};
    SystemTimeToFileTime(&st, &ft);
    return ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

}  // namespace

TEST(WriteLog, WritesOneLineWithTimeLevelSourceAndText) {
    const CString strMarker = MakeMarker(L"format");
    const CString strTrace = L"Start:CVelorixUpdaterApp::Initialize " + strMarker;
    const CString strError = L"Error:CHttpDownLoad::DownloadFile:Failed. GetLastError code is:5 " + strMarker;
    SYSTEMTIME before, after;
    GetLocalTime(&before);
    WriteLog(L"", L"VelorixUpdater", 241, strTrace, LOG_LEVEL_TRACE, -1);
    WriteLog(L"", L"HttpDownload", 7, strError, LOG_LEVEL_ERROR, -1);
    GetLocalTime(&after);

    const std::vector<std::string> lines = ReadMarkedLines(strMarker);
    ASSERT_EQ(2u, lines.size());
    const struct {
        int nLevel;
        const char* pszSource;
        int nLine;
        std::string text;
    } expected[] = {{3, "VelorixUpdater", 241, strTrace.ToUtf8()}, {1, "HttpDownload", 7, strError.ToUtf8()}};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const auto parsed = ParseLogLine(lines[i]);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(expected[i].nLevel, parsed->nLevel);
        EXPECT_EQ(expected[i].pszSource, parsed->source);
        EXPECT_EQ(expected[i].nLine, parsed->nLine);
        EXPECT_EQ(expected[i].text, parsed->text);
        EXPECT_EQ(GetCurrentProcessId(), parsed->dwProcessId);
        EXPECT_EQ(GetCurrentThreadId(), parsed->dwThreadId);
        EXPECT_LE(ToMilliseconds(before), ToMilliseconds(parsed->time));
        EXPECT_GE(ToMilliseconds(after), ToMilliseconds(parsed->time));
    }
}

TEST(WriteLog, KeepsVeryLongAndNonAsciiTextWhole) {
    const CString strMarker = MakeMarker(L"long");
    CString strText = strMarker;
    for (int i = 0; i < 40000; ++i) strText += L"abc \u00e9\u65e5\U0001F600;";
    strText += L"|end";
    WriteLog(L"", L"VelorixUpdater", 1, strText, LOG_LEVEL_TRACE, -1);

    const std::vector<std::string> lines = ReadMarkedLines(strMarker);
    ASSERT_EQ(1u, lines.size());
    const auto parsed = ParseLogLine(lines[0]);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->text == strText.ToUtf8()) << "logged " << parsed->text.size() << " bytes of "
                                                  << strText.ToUtf8().size();
}

TEST(WriteLog, LeavesTheLastErrorForTheCaller) {
    const DWORD dwCannotConnect = 12029;
    SetLastError(dwCannotConnect);
    WriteLog(L"", L"VelorixUpdater", 1, MakeMarker(L"lasterror"), LOG_LEVEL_ERROR, -1);
    EXPECT_EQ(dwCannotConnect, GetLastError());
}

TEST(WriteLog, LinesOfConcurrentThreadsAndProcessesStayWhole) {
    CheckConcurrentWriters(MakeMarker(L"concurrent"));
}

// The log rotates while seven writers of three processes log at once: one rotation, and
// every line whole, once and in order across the two files.
TEST(WriteLog, ConcurrentWritersAcrossARotation) {
    const CString strPath = MainLogFile();
    ASSERT_TRUE(FillLogUntilLeft(300 * 1024) || FillLogUntilLeft(300 * 1024));
    const ULONGLONG nBefore = FileSizeOf(strPath);
    const CString strMarker = MakeMarker(L"rotating");
    CheckConcurrentWriters(strMarker);
    EXPECT_LT(FileSizeOf(strPath), nBefore) << "the log did not rotate";
    EXPECT_LE(FileSizeOf(strPath + L".1"), kRotateBytes);
    const std::string older = ReadLogBytes(strPath + L".1");
    EXPECT_NE(std::string::npos, older.find(strMarker.ToUtf8())) << "rotated more than once";
}

// The line that would take the log past 10 MiB starts the new file; the full one becomes
// Dralvex.log.1 in place of an older one, and the next lines follow in the new file.
TEST(WriteLog, RotatesOnceAtTheLineThatCrossesTheLimit) {
    const CString strPath = MainLogFile();
    const CString strOlder = strPath + L".1";
    const CString strMarker = MakeMarker(L"rotation");
    {
        const CHandle hOlder(CreateFileW(strOlder, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(hOlder);
        const std::string old = "older log " + strMarker.ToUtf8() + "\r\n";
        DWORD dwWritten = 0;
        WriteFile(hOlder.Get(), old.data(), static_cast<DWORD>(old.size()), &dwWritten, nullptr);
    }
    ASSERT_TRUE(FillLogUntilLeft(100 * 1024) || FillLogUntilLeft(100 * 1024));

    // 40 KiB lines: the third or fourth crosses the limit.
    std::vector<CString> texts;
    int nCrossing = -1;
    for (int i = 0; i < 8; ++i) {
        CString strText;
        strText.Format(L"%s L%d ", strMarker.GetString(), i);
        texts.push_back(strText + CString(L'r', 40 * 1024) + L"|end");
        const ULONGLONG nSize = FileSizeOf(strPath);
        WriteLog(L"", L"LogTest", i, texts.back(), LOG_LEVEL_TRACE, -1);
        if (FileSizeOf(strPath) < nSize) {
            EXPECT_EQ(-1, nCrossing) << "rotated again at line " << i;
            nCrossing = i;
        }
    }
    ASSERT_GT(nCrossing, 0);

    const std::string older = ReadLogBytes(strOlder);
    const std::string current = ReadLogBytes(strPath);
    EXPECT_EQ(std::string::npos, older.find("older log")) << "the older file was not replaced";
    EXPECT_LE(older.size(), kRotateBytes);
    const std::vector<std::string> lines = ReadMarkedLines(strMarker);
    ASSERT_EQ(texts.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto parsed = ParseLogLine(lines[i]);
        ASSERT_TRUE(parsed);
        EXPECT_TRUE(parsed->text == texts[i].ToUtf8()) << "line " << i << " torn or out of order";
        const bool bInOlder = older.find(lines[i] + "\r\n") != std::string::npos;
        const bool bInCurrent = current.find(lines[i] + "\r\n") != std::string::npos;
        EXPECT_EQ(static_cast<int>(i) < nCrossing, bInOlder) << "line " << i;
        EXPECT_EQ(static_cast<int>(i) >= nCrossing, bInCurrent) << "line " << i;
    }
    // The crossing line begins the new file, and would not have fitted in the old one.
    EXPECT_EQ(0u, current.find(lines[static_cast<size_t>(nCrossing)] + "\r\n"));
    EXPECT_GT(older.size() + lines[static_cast<size_t>(nCrossing)].size() + 2, kRotateBytes);
}

// A log moved away while the program runs is begun again at its place with the next line;
// the moved file keeps what it had.
TEST(WriteLog, RecreatesALogMovedAway) {
    const CString strPath = MainLogFile();
    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    const CString strMoved = CString(szTemp) + L"dlv-moved-away.log";
    const CString strBefore = MakeMarker(L"before-move");
    const CString strAfter = MakeMarker(L"after-move");

    WriteLog(L"", L"LogTest", 1, strBefore, LOG_LEVEL_TRACE, -1);
    ASSERT_TRUE(MoveFileExW(strPath, strMoved, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) << GetLastError();
    WriteLog(L"", L"LogTest", 2, strAfter, LOG_LEVEL_TRACE, -1);

    const std::string moved = ReadLogBytes(strMoved);
    const std::string current = ReadLogBytes(strPath);
    DeleteFileW(strMoved);
    EXPECT_NE(std::string::npos, moved.find(strBefore.ToUtf8()));
    EXPECT_EQ(std::string::npos, moved.find(strAfter.ToUtf8())) << "the line went to the moved file";
    EXPECT_EQ(1u, ReadMarkedLines(strAfter).size());
    EXPECT_LT(current.find(strAfter.ToUtf8()), current.find("\r\n")) << "the new log begins with the line";
}
