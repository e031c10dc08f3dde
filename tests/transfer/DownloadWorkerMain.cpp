// DownloadWorker: the download worker in a process of its own, for tests that end the
// process in the middle of a transfer. DownloadWorker.exe <module-url> <download-folder>
// (without a final separator) downloads that one package; the exit code is the worker's result.
#include "tests/transfer/WorkerWindows.h"
#include "transfer/HttpDownload.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    CVelorixUpdaterApp app;
    app.m_strSavePath = CString(argv[2]) + L"\\";
    app.m_arrSerial10.Add(_ScannerInfo{L"M", L"ABCDE12345"});
    CArray<CUpdateInfo> list;
    CUpdateInfo item;
    item.m_strTitle = item.m_strShortName = L"killed";
    item.m_strModule = argv[1];
    list.Add(item);
    CWorkerWindows windows(app, list);
    return static_cast<int>(CHttpDownLoad::DownloadThread(&windows.DownloadDlg()));
}
