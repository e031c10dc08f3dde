// Module download throughput. scripts/bench.sh serves the module with nginx on loopback and
// runs this program in two modes, alternating with curl, in the same run:
//   bench_download.exe --url <module URL>           DownloadBigFile with a download window on
//                                                   its own thread receiving every message
//   bench_download.exe --sha256 --url <module URL>  the same, computing the module's SHA-256
//                                                   while it is written (a catalogue sha256)
//   bench_download.exe --floor --url <module URL>   a plain WinINet loop of 256 KiB reads
//                                                   written to a file: the floor no WinINet
//                                                   client can beat
// Each prints its throughput and the process's peak working set.
#include "app/VelorixUpdater.h"
#include "app/support/WindowMessages.h"
#include "fw/Handle.h"
#include "fw/InternetHandle.h"
#include "fw/Sha256.h"
#include "tests/common/DownloadDlgProbe.h"
#include "tests/common/TempFolder.h"
#include "transfer/HttpDownload.h"

#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

constexpr DWORD kFloorBlock = 256 * 1024;

double PeakMemoryMb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

// The reference: the same request flags, reads of the same block size, each written to a file.
int RunFloor(const wchar_t* pszUrl, const std::wstring& strFile) {
    const auto tStart = std::chrono::steady_clock::now();
    CInternetHandle hSession(InternetOpenW(L"bench-floor", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CInternetHandle hRequest(hSession ? InternetOpenUrlW(hSession.Get(), pszUrl, nullptr, 0,
                                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                                      : nullptr);
    CHandle hFile(
        CreateFileW(strFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hRequest || !hFile) {
        std::fprintf(stderr, "bench_download: the floor request failed (%lu)\n", GetLastError());
        return 1;
    }
    std::vector<char> buffer(kFloorBlock);
    ULONGLONG nTotal = 0;
    DWORD dwRead = 0;
    while (InternetReadFile(hRequest.Get(), buffer.data(), kFloorBlock, &dwRead) && dwRead > 0) {
        DWORD dwWritten = 0;
        if (!WriteFile(hFile.Get(), buffer.data(), dwRead, &dwWritten, nullptr) || dwWritten != dwRead) return 1;
        nTotal += dwRead;
    }
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    std::printf("download_floor_mb_per_s: %.1f\n", static_cast<double>(nTotal) / (1024.0 * 1024.0) / dSeconds);
    std::printf("download_floor_peak_memory_mb: %.1f\n", PeakMemoryMb());
    return nTotal > 0 ? 0 : 1;
}

int RunDralvex(const wchar_t* pszUrl, const CString& strSaveDir, bool bSha256) {
    CVelorixUpdaterApp app;
    CArray<CUpdateInfo> list;
    list.Add(CUpdateInfo());
    CDownloadDlgProbe dlg;
    dlg.m_pDownloadList = &list;

    CString strPath;
    LONGLONG nTotal = 0;
    CSha256 digest;
    const auto tStart = std::chrono::steady_clock::now();
    const int nResult = CHttpDownLoad::DownloadBigFile(0, strPath, strSaveDir, pszUrl, nTotal, &dlg,
                                                       bSha256 ? &digest : nullptr);
    const CString strDigest = bSha256 ? digest.FinishText() : CString();
    const double dSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    if (bSha256 && strDigest.GetLength() != CSha256::kTextLength) {
        std::fprintf(stderr, "bench_download: no digest\n");
        return 1;
    }
    if (nResult != DL_OK || dlg.Messages(WM_DL_ITEM_DONE).size() != 1) {
        std::fprintf(stderr, "bench_download: the download failed with %d\n", nResult);
        return 1;
    }
    std::printf("download_module_mb: %.0f\n", static_cast<double>(nTotal) / (1024.0 * 1024.0));
    std::printf("download_progress_messages: %zu\n", dlg.Messages(WM_DL_PROGRESS).size());
    std::printf(bSha256 ? "download_sha256_mb_per_s: %.1f\n" : "download_dralvex_mb_per_s: %.1f\n",
                static_cast<double>(nTotal) / (1024.0 * 1024.0) / dSeconds);
    if (bSha256) {
        // The digest alone over memory: what CNG's SHA-256 can do on this system at most.
        std::vector<char> block(64 * 1024 * 1024, 'x');
        const auto tHash = std::chrono::steady_clock::now();
        digest.Update(block.data(), block.size());
        digest.FinishText();
        const double dHash = std::chrono::duration<double>(std::chrono::steady_clock::now() - tHash).count();
        std::printf("sha256_memory_mb_per_s: %.1f\n", 64.0 / dHash);
    }
    std::printf("download_peak_memory_mb: %.1f\n", PeakMemoryMb());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const wchar_t* pszMode = argc == 4 ? argv[1] : L"";
    const bool bFloor = wcscmp(pszMode, L"--floor") == 0;
    const bool bSha256 = wcscmp(pszMode, L"--sha256") == 0;
    const bool bUsage = argc == 3 ? wcscmp(argv[1], L"--url") != 0
                                  : argc != 4 || (!bFloor && !bSha256) || wcscmp(argv[2], L"--url") != 0;
    if (bUsage) {
        std::fputs("usage: bench_download.exe [--floor | --sha256] --url <module URL>\n", stderr);
        return 2;
    }
    const wchar_t* pszUrl = argv[argc - 1];
    CTempFolder folder;
    if (bFloor) return RunFloor(pszUrl, folder.Path() + L"\\module.bin");
    return RunDralvex(pszUrl, CString(folder.Path()) + L"\\", bSha256);
}
