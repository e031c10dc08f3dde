// The download worker: downloads the waiting items of the download list in list order, with
// the configured retries and the user's retry answer, reports first-attempt downloads to the
// counting service, and marks each item downloaded or, from a failed one on, failed.
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "catalogue/SignaturePolicy.h"
#include "transfer/DownloadListLock.h"
#include "transfer/DownloadWindow.h"
#include "transfer/HttpDownload.h"
#include "transfer/PackageCheck.h"
#include "transfer/TransferContext.h"

#include <memory>

namespace {

const wchar_t kSource[] = L"HttpDownload";

// DownloadItem's result for a transfer that the user cancelled (no result code of its own:
// the transfers report a cancel as DL_OK).
const int DL_CANCELLED = -1;

const CJoinableThread& Worker() {
    return TransferContext().m_downloadWorker;
}

// Sends a message to the download dialog; it returns once the dialog has handled it.
void Report(const IDownloadWindow& dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    ::SendMessageW(dlg.ReportWindow(), msg, wParam, lParam);
}

// A confirmed cancel, one being applied, or the end of the run.
BOOL IsCancelled(const IDownloadWindow& dlg) {
    return dlg.IsCancelConfirmed() || dlg.IsCanceled() || Worker().StopRequested();
}

// Waits until no message box of the dialogs is open and takes the shared gate for the next
// one (the dialog opens it again when its box closes). FALSE, with the gate left as it was,
// after a cancel or at the end of the run: then nothing is to be asked.
BOOL TakeMessageGate(const IDownloadWindow& dlg) {
    const HANDLE hGate = TransferContext().m_hDownloadInstallEvent.Get();
    if (Worker().WaitOrStop(hGate, INFINITE) != WAIT_OBJECT_0) return FALSE;
    if (!IsCancelled(dlg)) return TRUE;
    SetEvent(hGate);
    return FALSE;
}

// A transfer that returned DL_OK finished the item only when the dialog was not cancelled and
// the file holds the announced size; anything else was stopped by a cancel.
int CheckComplete(const IDownloadWindow& dlg, const CString& strPath, LONGLONG nTotalSize) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (IsCancelled(dlg) || !GetFileAttributesExW(strPath, GetFileExInfoStandard, &data)) return DL_CANCELLED;
    const LONGLONG nFileSize = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return nFileSize == nTotalSize ? DL_OK : DL_CANCELLED;
}

// Fetches item i into strPath: the first attempt, then the configured retries and, when they
// are used up, the user's retry question. DL_OK when the file is complete, DL_CANCELLED, or
// the code the thread gives up with; kAnnouncedWrong when the first answer's length already
// contradicts the catalogue (continuing it cannot give the published file). bFirstAttempt
// tells whether the first attempt completed the file; pDigest is fed with the file's bytes.
const int kAnnouncedWrong = -2;

int FetchItem(IDownloadWindow& dlg, int i, const CUpdateInfo& item, CString& strPath, CSha256* pDigest,
              bool& bFirstAttempt) {
    CTransferContext& context = TransferContext();
    const CString strSaveDir = context.m_strSavePath;
    LONGLONG nTotalSize = 0;
    bFirstAttempt = false;
    int r = CHttpDownLoad::DownloadBigFile(i, strPath, strSaveDir, item.m_strModule, nTotalSize, &dlg, pDigest);
    if (r == DL_OK) {
        bFirstAttempt = true;
        return CheckComplete(dlg, strPath, nTotalSize);
    }
    // A transfer that breaks after the cancel was confirmed ends as the cancel does: no
    // retries, no retry question, no error message.
    if (IsCancelled(dlg)) return DL_CANCELLED;
    if (r != DL_ERR_RETRY) return r;
    if (IsAnnouncedSizeWrong(item, nTotalSize)) return kAnnouncedWrong;
    for (;;) {
        for (int nAttempt = 0; nAttempt < context.m_nDownRetryCount; ++nAttempt) {
            if (!Worker().SleepUnlessStopped(
                    static_cast<DWORD>(context.m_nDownRetrySleep > 0 ? context.m_nDownRetrySleep : 0)))
                return DL_CANCELLED;
            if (IsCancelled(dlg)) return DL_CANCELLED;
            // A first attempt that failed before naming the file is repeated from the start;
            // otherwise the saved part is continued.
            const bool bFromStart = strPath.IsEmpty();
            r = bFromStart ? CHttpDownLoad::DownloadBigFile(i, strPath, strSaveDir, item.m_strModule, nTotalSize, &dlg,
                                                            pDigest)
                           : CHttpDownLoad::RetryDownBigFile(nTotalSize, i, strPath, item.m_strModule, &dlg, pDigest);
            if (r != DL_ERR_RETRY) {
                context.m_bDownloadRetry = 0;
                if (r == DL_OK) return CheckComplete(dlg, strPath, nTotalSize);
                return IsCancelled(dlg) ? DL_CANCELLED : r;
            }
            if (IsCancelled(dlg)) return DL_CANCELLED;
            if (bFromStart && IsAnnouncedSizeWrong(item, nTotalSize)) return kAnnouncedWrong;
        }
        if (!TakeMessageGate(dlg)) return DL_CANCELLED;
        Report(dlg, WM_DL_RESULT, DL_ERR_RETRY, 0);
        if (IsCancelled(dlg)) return DL_CANCELLED;
        if (!context.m_bDownloadRetry) return DL_ERR_RETRY;
    }
}

// Downloads item i into strPath and makes sure it is the file the catalogue published (size
// and SHA-256 when given). A file that is not is deleted and fetched once more from the start
// (a server may have lied about its length once); when that one is not either, the item is
// damaged. DL_OK when the item is complete and intact (and, after a first-attempt download,
// acknowledged by the counting service), DL_CANCELLED, DL_ERR_DAMAGED, DL_ERR_UNSIGNED (the
// settings require a trusted signature it lacks), or the code the thread gives up with.
int DownloadItem(IDownloadWindow& dlg, int i, const CUpdateInfo& item, CString& strPath) {
    std::unique_ptr<CSha256> pDigest;
    if (!item.m_strSha256.IsEmpty()) pDigest = std::make_unique<CSha256>();
    for (int nRound = 1;; ++nRound) {
        bool bFirstAttempt = false;
        const int r = FetchItem(dlg, i, item, strPath, pDigest.get(), bFirstAttempt);
        if (r != DL_OK && r != kAnnouncedWrong) return r;
        if (r == DL_OK && CheckPackage(item, strPath, pDigest ? pDigest->FinishText() : CString()) ==
                              PackageCheck::Intact) {
            // The file is the one published; whether its publisher signed it is another matter,
            // and fetching it again would not change it.
            if (!SignatureAllows(strPath, L"CHttpDownLoad::DownloadThread")) {
                DiscardPackage(strPath);
                strPath.Empty();
                return DL_ERR_UNSIGNED;
            }
            if (!bFirstAttempt) return DL_OK;
            return CHttpDownLoad::SendDownloadCountInfo(item.m_strShortName, item.m_strVersion, item.m_strModule)
                       ? DL_OK
                       : DL_ERR_FILE;
        }
        DiscardPackage(strPath);
        strPath.Empty();
        if (nRound == 2) return DL_ERR_DAMAGED;
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Warning:CHttpDownLoad::DownloadThread:The file is downloaded once more from the start.The ItemID is " +
                    item.m_strID);
        if (IsCancelled(dlg)) return DL_CANCELLED;
    }
}

// Items from i to the end of the list will not be downloaded.
void MarkFailedFrom(CArray<CUpdateInfo>& list, int i) {
    CSingleLock lock(g_csDownloadList);
    for (int j = i; j < list.GetSize(); ++j) list.ElementAt(j).m_nProcState = ITEM_DOWNLOAD_FAILED;
}

// Item i alone will not be installed: the other items go on.
void MarkFailed(CArray<CUpdateInfo>& list, int i) {
    CSingleLock lock(g_csDownloadList);
    list.ElementAt(i).m_nProcState = ITEM_DOWNLOAD_FAILED;
}

// Records item i as downloaded to strPath, unless the dialog's cancel has marked it failed
// meanwhile; FALSE then.
BOOL StoreDownloaded(CArray<CUpdateInfo>& list, int i, CUpdateInfo& item, const CString& strPath) {
    CSingleLock lock(g_csDownloadList);
    if (list.GetAt(i).m_nProcState != ITEM_WAITING) return FALSE;
    item.m_strLocalFile = strPath;
    item.m_strInstallLog = strPath + L".log";
    item.m_nProcState = ITEM_DOWNLOADED;
    list.SetAt(i, item);
    return TRUE;
}

}  // namespace

UINT CHttpDownLoad::DownloadThread(LPVOID pParam) {
    return DownloadThread(static_cast<IDownloadWindow*>(pParam));
}

UINT CHttpDownLoad::DownloadThread(IDownloadWindow* pDlg) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::DownloadThread");
    CArray<CUpdateInfo>* pList = pDlg ? pDlg->GetDownloadList() : nullptr;
    bool bFirstDone = false;
    for (int i = 0; pList && i < pList->GetSize(); ++i) {
        Report(*pDlg, WM_DL_ITEM_START, 0, i);
        CUpdateInfo item = CopyListItem(*pList, i);
        if (item.m_nProcState != ITEM_WAITING) {
            Report(*pDlg, WM_DL_ITEM_DONE, static_cast<WPARAM>(item.m_nSize), i);
            continue;
        }
        CString strPath;
        const int r = IsCancelled(*pDlg) ? DL_CANCELLED : DownloadItem(*pDlg, i, item, strPath);
        if (r == DL_OK) Report(*pDlg, WM_DL_RESULT, DL_OK, 0);
        if (r == DL_CANCELLED || (r == DL_OK && !StoreDownloaded(*pList, i, item, strPath))) {
            DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadThread: download was canceled.");
            MarkFailedFrom(*pList, i);
            return 0;
        }
        if (r == DL_ERR_DAMAGED || r == DL_ERR_UNSIGNED) {
            // This package must not be installed; the others may still be.
            MarkFailed(*pList, i);
            if (!TakeMessageGate(*pDlg)) return 0;
            Report(*pDlg, WM_DL_RESULT, static_cast<WPARAM>(r), static_cast<LPARAM>(i));
            continue;
        }
        if (r != DL_OK) {
            MarkFailedFrom(*pList, i);
            if (r != DL_ERR_RETRY && TakeMessageGate(*pDlg)) Report(*pDlg, WM_DL_RESULT, static_cast<WPARAM>(r), 0);
            return 0;
        }
        // The installation starts with the first package on disk (the first of the list,
        // unless that one was damaged).
        if (!bFirstDone && !Worker().StopRequested()) Report(*pDlg, WM_DL_FIRST_DONE, 0, 0);
        bFirstDone = true;
    }
    while (pDlg && pDlg->IsCancelAsked() && !IsCancelled(*pDlg) && Worker().SleepUnlessStopped(1000)) {
    }
    if (pDlg && !Worker().StopRequested()) Report(*pDlg, WM_DL_ALL_DONE, 0, 0);
    return 1;
}
