/*
 * Continues a package download from the bytes already on disk. It opens a request for the URL,
 * asks for the range that starts at the file's current size, appends each block it reads to the
 * file and hashes it, and stops when the file reaches the expected size, which also removes the
 * resume record. A server that answers with a 2xx status other than 206 makes the file start again
 * from zero. Each failure maps to a DL_ code: a zero-byte read and a 408 or 504 status give
 * DL_ERR_RETRY, and the exception path passes DL_ERR_RETRY to LogModuleException.
 */
#include "transfer/HttpDownload.h"

#include "app/support/Log.h"
#include "fw/Handle.h"
#include "transfer/AccessRefusal.h"
#include "transfer/BasicCredential.h"
#include "transfer/DownloadWindow.h"
#include "transfer/ModuleTransfer.h"
#include "transfer/PacedRead.h"
#include "transfer/ResumeRecord.h"
#include "transfer/TransferText.h"

#include <vector>

namespace {

const wchar_t kSource[] = L"HttpDownload";
const ModuleTexts kTexts = {
    .pszOperation = L"RetryDownBigFile",
    .pszNoSplit = L"Error:CHttpDownLoad::RetryDownBigFile:AfxParseURL failed.GetLastError code is:",
    .pszNoConnection = L"Error::CHttpDownLoad::RetryDownBigFile:Failed to get httpConnection.",
    .pszNoRequest = L"Error::CHttpDownLoad::RetryDownBigFile:Failed to open request.",
    .pszFileException = L"FileException",
};
// Free space a resumed transfer requires before each block.
constexpr ULONGLONG kResumeFreeSpace = 104857600;

// Cuts the file back to nothing, for a server that answers a range request with the whole file.
bool RestartFile(HANDLE hFile) {
    LARGE_INTEGER liStart{};
    return SetFilePointerEx(hFile, liStart, nullptr, FILE_BEGIN) && SetEndOfFile(hFile);
}

bool AppendBlock(HANDLE hFile, const char* pData, DWORD dwCount) {
    LARGE_INTEGER liEnd{};
    if (!SetFilePointerEx(hFile, liEnd, nullptr, FILE_END)) return false;
    DWORD dwWritten = 0;
    return WriteFile(hFile, pData, dwCount, &dwWritten, nullptr) && dwWritten == dwCount;
}

}  // namespace

int CHttpDownLoad::RetryDownBigFile(LONGLONG nExpectedSize, int nIndex, const CString& strPath, const CString& strUrl,
                                    IDownloadWindow* pDlg, CSha256* pDigest) {
    // The two path lines below are this operation's start lines; the end line is written on every way out.
    const struct CEndLine {
        ~CEndLine() { DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End  :CHttpDownLoad::RetryDownBigFile"); }
    } endLine;
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Start:CHttpDownLoad::RetryDownBigFile: downloaded file save path is " + strPath);
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Start:CHttpDownLoad::RetryDownBigFile: download file url is " + strUrl);
    if (strUrl.IsEmpty()) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::RetryDownBigFile:param length = 0");
        return DL_ERR_CONNECT;
    }
    CModuleExchange exchange(L"CHttpSessionDownBigFile");
    CHandle hFile;
    try {
        if (const int nResult = OpenModuleRequest(exchange, strUrl, RequestForm{.pszVersion = L"HTTP/1.1"}, kTexts);
            nResult != DL_OK)
            return nResult;
        CHttpFile& request = *exchange.pFile;

        // OPEN_ALWAYS keeps an existing partial file and creates an empty one otherwise; with no
        // sharing, no other handle can open the file while the transfer runs.
        hFile.Reset(CreateFileW(strPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
        LARGE_INTEGER liSize{};
        if (!hFile || !GetFileSizeEx(hFile.Get(), &liSize)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error::CHttpDownLoad::RetryDownBigFile:Failed to create file.GetLastError code is:" +
                        LastErrorText());
            return DL_ERR_FILE;
        }
        ULONGLONG nFileSize = static_cast<ULONGLONG>(liSize.QuadPart);
        if (pDigest) {
            // The saved part is read once; the rest is hashed as it is written.
            pDigest->Reset();
            pDigest->UpdateFromHandle(hFile.Get(), nFileSize);
        }

        CString strHeaders;
        if (!GetCredentialHeader(*pDlg, nIndex, kTexts, strHeaders)) return DL_ERR_CONNECT;
        // A credential header is logged through LoggedAuthorizationHeader, not as strHeaders
        // itself, and it is ended with CRLF so that the Range header follows on its own line.
        if (!strHeaders.IsEmpty()) {
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    L"Info :CHttpDownLoad::RetryDownBigFile: request data header is [" + LoggedAuthorizationHeader() +
                        L"]");
            strHeaders += L"\r\n";
        }
        // Example: 5000000 bytes on disk gives "Range: bytes=5000000-", which asks for everything
        // from that offset; an empty file asks from 0.
        strHeaders += L"Range: bytes=" + Decimal(nFileSize) + L"-";
        // With ADD_IF_NEW, a header the request already carries makes the call fail, which ends
        // the attempt with DL_ERR_CONNECT.
        if (!request.AddRequestHeaders(strHeaders, HTTP_ADDREQ_FLAG_ADD_IF_NEW)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error::CHttpDownLoad::RetryDownBigFile:Failed to add request headers.");
            return DL_ERR_CONNECT;
        }
        SendLogged([&request] { request.SendRequest(); }, kTexts);
        DWORD dwStatus = 0;
        if (!request.QueryInfoStatusCode(dwStatus)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error::CHttpDownLoad::RetryDownBigFile:Failed to query info.");
            return DL_ERR_CONNECT;
        }
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Info :CHttpDownLoad::RetryDownBigFile: QueryInfo result is:" + Decimal(dwStatus));
        // A non-2xx status ends the attempt: access refusals as DL_ERR_REFUSED, 408 and 504 as
        // DL_ERR_RETRY, and any other status as DL_ERR_CONNECT.
        if (dwStatus < 200 || dwStatus > 299) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error::CHttpDownLoad::RetryDownBigFile:Failed to download big file.");
            if (IsAccessRefusal(dwStatus)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error::CHttpDownLoad::RetryDownBigFile:" + RefusalText(dwStatus));
                return DL_ERR_REFUSED;
            }
            return dwStatus == HTTP_STATUS_REQUEST_TIMEOUT || dwStatus == HTTP_STATUS_GATEWAY_TIMEOUT ? DL_ERR_RETRY
                                                                                                     : DL_ERR_CONNECT;
        }
        if (dwStatus != HTTP_STATUS_PARTIAL_CONTENT) {
            // The server ignored the range and sends the whole file: it must not follow the
            // part already saved.
            DLV_LOG(
                kSource, LOG_LEVEL_TRACE,
                L"Warning:CHttpDownLoad::RetryDownBigFile:The server sent the whole file; it is saved from the start.");
            if (!RestartFile(hFile.Get())) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error::CHttpDownLoad::RetryDownBigFile:Failed to write file.GetLastError code is:" +
                            LastErrorText());
                return DL_ERR_FILE;
            }
            // The size and the digest restart with the file, so the size check and the hash count
            // only the newly received bytes.
            nFileSize = 0;
            if (pDigest) pDigest->Reset();
        }

        const CString strFolder = FolderOf(strPath);
        const ULONGLONG nExpected = static_cast<ULONGLONG>(nExpectedSize);
        CModuleProgress progress(*pDlg, nIndex);
        std::vector<char> buffer(kModuleReadBlock);
        CPacedRead reader(kModuleReadBlock);
        while (true) {
            const UINT nRead = reader.Next(request, buffer.data());
            // Zero bytes before the file is complete ends this attempt with DL_ERR_RETRY; what was
            // written stays on disk for the next attempt to resume.
            if (nRead == 0) {
                progress.Flush();
                return DL_ERR_RETRY;
            }
            // A cancel is checked after a block is read but before it is written, and it counts as
            // DL_OK; the partial file is left as it is.
            if (progress.IsCanceled()) {
                DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::RetryDownBigFile: download was canceled.");
                return DL_OK;
            }
            if (!CheckDiskSpace(kResumeFreeSpace, strFolder)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::RetryDownBigFile: Ran out of disk");
                return DL_ERR_DISK;
            }
            // A block that would carry the file past the expected size ends the attempt before it
            // is written: with 990 on disk, 20 read and 1000 expected, 1010 > 1000.
            if (nFileSize + nRead > nExpected) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error::CHttpDownLoad::RetryDownBigFile:The server sent more than the expected size.");
                return DL_ERR_FILE;
            }
            if (!AppendBlock(hFile.Get(), buffer.data(), nRead)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error::CHttpDownLoad::RetryDownBigFile:Failed to write file.GetLastError code is:" +
                            LastErrorText());
                return DL_ERR_FILE;
            }
            if (pDigest) pDigest->Update(buffer.data(), nRead);
            nFileSize += nRead;
            progress.BlockWritten(nFileSize, nFileSize == nExpected);
            // Only an exact match completes the file: the handle is closed before the record is
            // removed and the item is reported done.
            if (nFileSize == nExpected) {
                hFile.Reset();
                RemoveResumeRecord(strPath);
                progress.ItemDone(nFileSize);
                return DL_OK;
            }
        }
    } catch (...) {
        // The last-error text is taken first, before any logging call can change the thread's last
        // error.
        const CString strLastError = LastErrorText();
        return LogModuleException(kTexts, strLastError, DL_ERR_RETRY);
    }
}
