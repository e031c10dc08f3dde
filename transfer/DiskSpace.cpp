#include "transfer/HttpDownload.h"

#include "app/support/Log.h"

BOOL CHttpDownLoad::CheckDiskSpace(ULONGLONG nNeededBytes, const CString& strDirectory) {
    DLV_TRACE_SCOPE(L"HttpDownload", L"CHttpDownLoad::CheckDiskSpace");
    ULARGE_INTEGER liAvailable{};
    // A volume whose free space cannot be read counts as full.
    if (!GetDiskFreeSpaceExW(strDirectory, &liAvailable, nullptr, nullptr)) return FALSE;
    return nNeededBytes < liAvailable.QuadPart;
}
