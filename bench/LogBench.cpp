// Log writer benchmark: 100,000 WriteLog lines against plain WriteFile appends of the same
// bytes to a handle opened once (the floor no log writer can beat), single thread, the two
// taking turns. Also prints what one cross-process lock round costs, the part of a line that
// keeps the lines of several processes apart.
//   bench_log.exe [--lines <n>]
#include "app/support/VrxCommon.h"
#include "bench/BenchClock.h"
#include "fw/Handle.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 2;

// A text of the length and kind the update check logs most.
CString LineText(int i) {
    CString strText;
    strText.Format(L"Info :CHttpDownLoad::DownloadFile: download file URL is http://127.0.0.1:49152/iss/%06d.ini", i);
    return strText;
}

// The bytes the log holds for line i, as near as the floor needs them (same length and kind).
std::string LineBytes(int i) {
    CString strLine;
    strLine.Format(L"2026-12-13 04:05:06.789 [3] 1234:5678 HttpDownload(123) %s\r\n", LineText(i).GetString());
    return strLine.ToUtf8();
}

// The texts are made before the clock starts, in both rounds.
double WriteLogRound(const std::vector<CString>& texts) {
    const double dStart = Now();
    for (const CString& strText : texts) WriteLog(L"", L"HttpDownload", 123, strText, LOG_LEVEL_TRACE, -1);
    return Now() - dStart;
}

// The floor: the same bytes appended to a file opened once.
double AppendRound(const CString& strPath, const std::vector<std::string>& lines) {
    const double dStart = Now();
    const CHandle hFile(CreateFileW(strPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return -1;
    for (const std::string& line : lines) {
        DWORD dwWritten = 0;
        if (!WriteFile(hFile.Get(), line.data(), static_cast<DWORD>(line.size()), &dwWritten, nullptr)) return -1;
    }
    return Now() - dStart;
}

// One wait on and release of a named mutex, in microseconds.
double MutexRoundUs(int nRounds) {
    const CHandle hMutex(CreateMutexW(nullptr, FALSE, L"zorv_Dralvex_bench_mutex"));
    const double dStart = Now();
    for (int i = 0; i < nRounds; ++i) {
        WaitForSingleObject(hMutex.Get(), INFINITE);
        ReleaseMutex(hMutex.Get());
    }
    return (Now() - dStart) * 1e6 / nRounds;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int nLines = 100000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (wcscmp(argv[i], L"--lines") == 0) nLines = std::max(1, _wtoi(argv[i + 1]));

    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    const CString strFloorPath = CString(szTemp) + L"dlv-bench-append.log";
    std::vector<CString> texts;
    std::vector<std::string> lines;
    for (int i = 0; i < nLines; ++i) {
        texts.push_back(LineText(i));
        lines.push_back(LineBytes(i));
    }
    double dLog = 1e30, dAppend = 1e30;
    for (int r = 0; r < kRounds; ++r) {
        const double dA = AppendRound(strFloorPath, lines);
        if (dA < 0) {
            std::fprintf(stderr, "bench_log: the floor's file could not be written\n");
            return 1;
        }
        dAppend = std::min(dAppend, dA);
        dLog = std::min(dLog, WriteLogRound(texts));
    }
    DeleteFileW(strFloorPath);
    std::printf("log_lines: %d\n", nLines);
    std::printf("log_line_us: %.2f\n", dLog * 1e6 / nLines);
    std::printf("log_append_floor_us: %.2f\n", dAppend * 1e6 / nLines);
    std::printf("log_mutex_round_us: %.2f\n", MutexRoundUs(std::min(nLines, 20000)));
    std::printf("log_line_cost_vs_append: %.2f\n", dLog / dAppend);
    return 0;
}
