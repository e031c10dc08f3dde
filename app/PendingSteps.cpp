// Steps of the run whose engines are not built yet.
#include "transfer/HttpDownload.h"

// The download worker: until it exists the download dialog shows its list and waits.
UINT CHttpDownLoad::DownloadThread(LPVOID) {
    return 0;
}
