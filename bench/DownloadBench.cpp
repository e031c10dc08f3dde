// Module download throughput: one module fetched through DownloadBigFile with a download
// window on its own thread receiving every message. scripts/bench.sh serves the module,
// measures curl on the same file in the same run and prints the ratio.
//   bench_download.exe --url <module URL>
// Prints the throughput, the progress messages and the process's peak working set.
#include "app/VelorixUpdater.h"
#include "app/WindowMessages.h"
#include "tests/common/DownloadDlgProbe.h"
#include "tests/fixtures/TempFolder.h"
#include "transfer/HttpDownload.h"

#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 || wcscmp(argv[1], L"--url") != 0) {
        std::fputs("usage: bench_download.exe --url <module URL>\n", stderr);
        return 2;
    }

    CVelorixUpdaterApp app;
    CTempFolder folder;
    const CString strSaveDir = CString(folder.Path()) + L"\\";
    CArray<CUpdateInfo> list;
    list.Add(CUpdateInfo());
    CDownloadDlgProbe dlg;
    dlg.m_pDownloadList = &list;

    CString strPath;
    LONGLONG nTotal = 0;
    const auto tStart = std::chrono::steady_clock::now();
    const int nResult = CHttpDownLoad::DownloadBigFile(0, strPath, strSaveDir, argv[2], nTotal, &dlg);
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    if (nResult != DL_OK || dlg.Messages(WM_DL_ITEM_DONE).size() != 1) {
        std::fprintf(stderr, "bench_download: the download failed with %d\n", nResult);
        return 1;
    }

    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    const double dMBps = static_cast<double>(nTotal) / (1024.0 * 1024.0) / dSeconds;
    std::printf("download_module_mb: %.0f\n", static_cast<double>(nTotal) / (1024.0 * 1024.0));
    std::printf("download_progress_messages: %zu\n", dlg.Messages(WM_DL_PROGRESS).size());
    std::printf("download_dralvex_mb_per_s: %.1f\n", dMBps);
    std::printf("download_peak_memory_mb: %.1f\n", static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0));
    return 0;
}
