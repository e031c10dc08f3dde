// g_csDownloadList: the lock under which the worker threads and the download dialog copy items
// out of the download list and write them back, each as one whole item.
#pragma once

#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/CriticalSection.h"

extern CCriticalSection g_csDownloadList;

// A copy of item i of the list, taken under g_csDownloadList.
CUpdateInfo CopyListItem(const CArray<CUpdateInfo>& list, int i);
