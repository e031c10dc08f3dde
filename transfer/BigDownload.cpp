/*
 * Downloads one large module file over an open module request, resuming a part saved by an earlier
 * run when a resume record still matches it. The flow runs in order: open the request, derive the
 * save path, pick up any resumable size, add the credential and range headers, send, then sort the
 * status into resumed, whole-file or failure. On success the body is streamed through a paced
 * reader into the file, the optional digest and the progress window. The resume record lives
 * beside the file and is removed once the file is complete or the server's part is unusable.
 */
#include "transfer/HttpDownload.h"

#include "app/support/Log.h"
#include "fw/StdioFile.h"
#include "transfer/AccessRefusal.h"
#include "transfer/BasicCredential.h"
#include "transfer/ModuleTransfer.h"
#include "transfer/DownloadWindow.h"
#include "transfer/PacedRead.h"
#include "transfer/ResumeRecord.h"
#include "transfer/SaveFileName.h"
#include "transfer/TransferText.h"

#include <vector>

namespace {

// Log source and module texts shared by every log line and helper call of DownloadBigFile.
const wchar_t kSource[] = L"HttpDownload";
const ModuleTexts kTexts = {
    .pszOperation = L"DownloadBigFile",
    .pszNoSplit = L"Error:CHttpDownLoad::DownloadBigFile:AfxParseURL failed.GetLastError code is:",
    .pszNoConnection = L"Error:CHttpDownLoad::DownloadBigFile:Failed to get httpConnection.",
    .pszNoRequest = L"Error:CHttpDownLoad::DownloadBigFile:open request failed.",
    .pszFileException = L"FileException",
};
// Range Not Satisfiable, the answer to a range that starts at or past the file's end.
constexpr DWORD kStatusRangeNotSatisfiable = 416;

// The announced size: the Content-Length header as a decimal number, 0 when missing or unreadable.
LONGLONG AnnouncedSize(const CHttpFile& file) {
    CString strLength;
    // A missing header and any trailing non-digit both give 0; for example "1234" gives 1234,
    // while "12ab" stops at 'a' and gives 0.
    if (!file.QueryInfo(HTTP_QUERY_CONTENT_LENGTH, strLength)) return 0;
    wchar_t* pEnd = nullptr;
    const LONGLONG nSize = _wcstoi64(strLength, &pEnd, 10);
    return pEnd && *pEnd == L'\0' && nSize > 0 ? nSize : 0;
}

// Adds the range request for the rest of a part saved earlier, valid only while the file is
// the one the record describes (If-Range: otherwise the server sends the whole file).
bool AskForTheRest(CHttpFile& request, LONGLONG nFrom, const ResumeRecord& record) {
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Info :CHttpDownLoad::DownloadBigFile:a part of " + Decimal(static_cast<ULONGLONG>(nFrom)) +
                L" bytes is saved; the rest is asked for.");
    // For nFrom 1000 this is "Range: bytes=1000-" followed by an If-Range line holding the
    // record's validator.
    const CString strHeaders =
        L"Range: bytes=" + Decimal(static_cast<ULONGLONG>(nFrom)) + L"-\r\nIf-Range: " + record.IfRangeValidator();
    if (request.AddRequestHeaders(strHeaders, HTTP_ADDREQ_FLAG_ADD_IF_NEW)) return true;
    DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::DownloadBigFile:Failed to add the range headers.");
    return false;
}

// Whether a 206 answer carries exactly the rest of the file from nFrom: "bytes nFrom-(nSize-1)/nSize".
bool IsTheRest(const CHttpFile& request, LONGLONG nFrom, LONGLONG nSize) {
    CString strRange;
    if (!request.QueryInfo(HTTP_QUERY_CONTENT_RANGE, strRange)) return false;
    // For nFrom 1000 and nSize 5000 the expected text is "bytes 1000-4999/5000"; any other range,
    // or a missing header, fails.
    const CString strExpected = L"bytes " + Decimal(static_cast<ULONGLONG>(nFrom)) + L"-" +
                                Decimal(static_cast<ULONGLONG>(nSize - 1)) + L"/" +
                                Decimal(static_cast<ULONGLONG>(nSize));
    return strRange.Trim() == strExpected;
}

// The record of a whole-file answer: the URL, the announced size and the answer's validators.
ResumeRecord RecordOf(const CHttpFile& request, const CString& strUrl, LONGLONG nSize) {
    ResumeRecord record;
    record.strUrl = strUrl;
    record.nSize = nSize;
    // Each validator is kept only when the answer has it, trimmed so that it compares and resends
    // exactly.
    if (request.QueryInfo(HTTP_QUERY_ETAG, record.strETag)) record.strETag.Trim();
    if (request.QueryInfo(HTTP_QUERY_LAST_MODIFIED, record.strLastModified)) record.strLastModified.Trim();
    return record;
}

}  // namespace

int CHttpDownLoad::DownloadBigFile(int nIndex, CString& strOutPath, const CString& strSaveDir, const CString& strUrl,
                                   LONGLONG& nTotalSize, IDownloadWindow* pDlg, CSha256* pDigest) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::DownloadBigFile");
    CModuleExchange exchange(L"CHttpSessionDownloadBigFile");
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Info :CHttpDownLoad::DownloadBigFile: downloaded file save directory is:" + strSaveDir);
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadBigFile: download file URL is:" + strUrl);
    CStdioFile saveFile;
    try {
        if (const int nResult = OpenModuleRequest(exchange, strUrl, RequestForm{}, kTexts); nResult != DL_OK)
            return nResult;
        CHttpFile& request = *exchange.pFile;

        // The save path follows from the URL alone, so a part saved by an earlier run can be
        // asked for before the request goes out.
        const CString strName = MakeSaveFileName(request.GetFileName());
        CString strPath;
        // Short-circuit order matters: RenameDownFile runs only for a non-empty name whose joined
        // path stays under kSavePathLimit.
        const bool bPathValid = !strName.IsEmpty() && strSaveDir.GetLength() + strName.GetLength() < kSavePathLimit &&
                                RenameDownFile(strSaveDir, strName, nIndex, strPath);
        ResumeRecord record;
        // Without a valid path nothing is resumed, so no range header is added below.
        const LONGLONG nResumeFrom = bPathValid ? ResumableSize(strPath, strUrl, record) : 0;

        CString strHeader;
        // A false result aborts as a connection error; an empty header means the request goes out
        // without credentials.
        if (!GetCredentialHeader(*pDlg, nIndex, kTexts, strHeader)) return DL_ERR_CONNECT;
        if (!strHeader.IsEmpty()) {
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    L"Info :CHttpDownLoad::DownloadBigFile: request data heade is [" + LoggedAuthorizationHeader() +
                        L"]");
            if (!request.AddRequestHeaders(strHeader, HTTP_ADDREQ_FLAG_ADD_IF_NEW)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error:CHttpDownLoad::DownloadBigFile:open request success,AddRequestHeaders failed.");
                return DL_ERR_CONNECT;
            }
        }
        if (nResumeFrom > 0 && !AskForTheRest(request, nResumeFrom, record)) return DL_ERR_CONNECT;
        const auto send = [&request] { request.SendRequest(); };
        DWORD dwStatus = 0;
        if (const int nResult = SendModuleRequest(request, pDlg->ReportWindow(), send, send, kTexts, dwStatus);
            nResult != DL_OK)
            return nResult;
        // Only a 206 to a range that was asked for counts as resumed; a 200 to a range request
        // means the whole file follows and is saved from the start.
        const bool bResumed = nResumeFrom > 0 && dwStatus == HTTP_STATUS_PARTIAL_CONTENT;
        if (bResumed && !IsTheRest(request, nResumeFrom, record.nSize)) {
            // Not the part that was asked for: the next attempt starts from the beginning.
            RemoveResumeRecord(strPath);
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:The server sent another part than the rest of the file.");
            return DL_ERR_RETRY;
        }
        // The saved part cannot be continued, so its record is dropped and the next attempt asks
        // for the whole file.
        if (nResumeFrom > 0 && dwStatus == kStatusRangeNotSatisfiable) {
            RemoveResumeRecord(strPath);
            DLV_LOG(
                kSource, LOG_LEVEL_ERROR,
                L"Error:CHttpDownLoad::DownloadBigFile:The server cannot send the rest of the file; it starts again.");
            return DL_ERR_RETRY;
        }
        // Any other status, including a 206 nobody asked for, ends the download here.
        if (dwStatus != HTTP_STATUS_OK && !bResumed) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:Querying Status code is not HTTP_STATUS_OK.code is " +
                        Decimal(dwStatus));
            if (IsAccessRefusal(dwStatus)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::DownloadBigFile:" + RefusalText(dwStatus));
                return DL_ERR_REFUSED;
            }
            // Only the two timeout statuses are worth retrying; everything else is reported as a
            // connection failure.
            return dwStatus == HTTP_STATUS_REQUEST_TIMEOUT || dwStatus == HTTP_STATUS_GATEWAY_TIMEOUT ? DL_ERR_RETRY
                                                                                                     : DL_ERR_CONNECT;
        }

        // A resumed size comes from the record, since Content-Length of a 206 covers only the
        // rest; an unannounced size is 0.
        nTotalSize = bResumed ? record.nSize : AnnouncedSize(request);
        // The path is checked only after the status, so server failures keep their own result
        // codes.
        if (!bPathValid) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error::CHttpDownLoad::DownloadBigFile:The path of download file is too long.");
            return DL_ERR_FILE;
        }
        strOutPath = strPath;
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Info :CHttpDownLoad::DownloadBigFile:download file save path is:" + strPath);

        const LONGLONG nKept = bResumed ? nResumeFrom : 0;
        // Only the missing bytes need space; for a 5000-byte file with 1000 kept, 4000 bytes are
        // checked.
        if (!CheckDiskSpace(static_cast<ULONGLONG>(nTotalSize - nKept), FolderOf(strPath))) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::DownloadBigFile:Ran out of disk");
            return DL_ERR_DISK;
        }
        if (bResumed) {
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    L"Info :CHttpDownLoad::DownloadBigFile:the server sends the rest; the saved part is kept.");
        } else {
            // The record goes before the first byte: a run that ends from now on leaves a part
            // that a later run can prove to be this file's beginning.
            record = RecordOf(request, strUrl, nTotalSize);
            // No validator, an unknown size or a failed write leaves no record, so a part saved by
            // this run can never be resumed.
            if (record.IfRangeValidator().IsEmpty() || nTotalSize <= 0 || !WriteResumeRecord(strPath, record))
                RemoveResumeRecord(strPath);
        }
        // Without modeNoTruncate, modeCreate empties any existing file, which is what a whole-file
        // answer needs.
        const UINT nOpenFlags = CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary |
                                (bResumed ? static_cast<UINT>(CFile::modeNoTruncate) : 0u);
        if (!saveFile.Open(strPath, nOpenFlags)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:Failed to open the file. GetLastError code is:" +
                        LastErrorText());
            return DL_ERR_FILE;
        }
        DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadBigFile:open file success.");

        // Writing starts right after the kept bytes; anything stored past them is overwritten.
        if (bResumed) saveFile.Seek(nKept, CFile::begin);
        if (pDigest) {
            // The kept part is read once, so that the digest covers what is on disk, not what
            // an earlier run believed it wrote.
            pDigest->Reset();
            // Only the first nKept bytes are hashed, matching where writing resumes.
            if (nKept > 0) pDigest->UpdateFromFile(strPath, static_cast<ULONGLONG>(nKept));
        }

        CModuleProgress progress(*pDlg, nIndex);
        std::vector<char> buffer(kModuleReadBlock);
        CPacedRead reader(kModuleReadBlock);
        ULONGLONG nWritten = static_cast<ULONGLONG>(nKept);
        // The loop ends when the reader returns 0 bytes.
        while (const UINT nRead = reader.Next(request, buffer.data())) {
            // A cancel leaves both the part and its record on disk.
            if (progress.IsCanceled()) {
                DLV_LOG(kSource, LOG_LEVEL_TRACE,
                        L"Info :CHttpDownLoad::DownloadBigFile:download operation was canceled.");
                return DL_OK;
            }
            saveFile.Write(buffer.data(), nRead);
            if (pDigest) pDigest->Update(buffer.data(), nRead);
            nWritten += nRead;
            // The second argument is true only for the block that brings the count to the
            // announced total.
            progress.BlockWritten(nWritten, nWritten == static_cast<ULONGLONG>(nTotalSize));
        }
        progress.Flush();
        // A short body keeps its record, so the next attempt resumes from what was written.
        if (nWritten != static_cast<ULONGLONG>(nTotalSize)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:download size less than total size");
            return DL_ERR_RETRY;
        }
        saveFile.Close();
        // The record is removed only after the file is closed complete.
        RemoveResumeRecord(strPath);
        progress.ItemDone(nWritten);
        return DL_OK;
    } catch (...) {
        // The last error is read before Close, which could overwrite it.
        const CString strLastError = LastErrorText();
        saveFile.Close();
        return LogModuleException(kTexts, strLastError, DL_ERR_RETRY);
    }
}
