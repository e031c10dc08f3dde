/*
 * Defines the download list's lock and copies one list item out while holding it.
 */
#include "transfer/DownloadListLock.h"

CCriticalSection g_csDownloadList;

CUpdateInfo CopyListItem(const CArray<CUpdateInfo>& list, int i) {
    CSingleLock lock(g_csDownloadList);
    return list.GetAt(i);
}
