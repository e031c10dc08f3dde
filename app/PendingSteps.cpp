// Steps of the run sequence whose dialogs are not built yet: the update dialog reports
// failure in the log and ends the run cleanly at that point.
#include "app/VelorixUpdater.h"

#include "app/Trace.h"
#include "transfer/HttpDownload.h"

namespace {
const wchar_t kSource[] = L"VelorixUpdater";
}

int CVelorixUpdaterApp::ShowUpdateDialog() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ShowUpdateDialog");
    DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CVelorixUpdaterApp::ShowUpdateDialog: update dialog is not available.");
    return 0;
}

// The download worker: until it exists the download dialog shows its list and waits.
UINT CHttpDownLoad::DownloadThread(LPVOID) {
    return 0;
}
