#include "transfer/HttpDownload.h"

#include "app/Trace.h"
#include "fw/StdioFile.h"
#include "transfer/ModuleTransfer.h"
#include "transfer/ProxyPrompt.h"
#include "transfer/SaveFileName.h"
#include "transfer/TransferText.h"
#include "ui/DownloadDlg.h"

#include <vector>

namespace {

const wchar_t kSource[] = L"HttpDownload";
const ModuleTexts kTexts = {
    L"DownloadBigFile",
    L"Error:CHttpDownLoad::DownloadBigFile:Failed to get httpConnection.",
    L"Error:CHttpDownLoad::DownloadBigFile:open request failed.",
};
// A save folder and file name of this many characters or more are refused.
constexpr int kSavePathLimit = 257;

// The announced size: the Content-Length header as a decimal number, 0 when missing or unreadable.
LONGLONG AnnouncedSize(const CHttpFile& file) {
    CString strLength;
    if (!file.QueryInfo(HTTP_QUERY_CONTENT_LENGTH, strLength)) return 0;
    wchar_t* pEnd = nullptr;
    const LONGLONG nSize = _wcstoi64(strLength, &pEnd, 10);
    return pEnd && *pEnd == L'\0' && nSize > 0 ? nSize : 0;
}

DWORD QueryStatus(const CHttpFile& file) {
    DWORD dwStatus = 0;
    file.QueryInfoStatusCode(dwStatus);
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Info :CHttpDownLoad::DownloadBigFile: QueryInfoStatusCode result code is:" + Decimal(dwStatus));
    return dwStatus;
}

// The folder part of a file path, with its separator.
CString FolderOf(const CString& strPath) {
    return strPath.Left(strPath.ReverseFind(L'\\') + 1);
}

}  // namespace

int CHttpDownLoad::DownloadBigFile(int nIndex, CString& strOutPath, const CString& strSaveDir, const CString& strUrl,
                                   LONGLONG& nTotalSize, CDownloadDlg* pDlg) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::DownloadBigFile");
    CModuleExchange exchange(L"CHttpSessionDownloadBigFile");
    DLV_LOG(kSource, LOG_LEVEL_TRACE,
            L"Info :CHttpDownLoad::DownloadBigFile: downloaded file save directory is:" + strSaveDir);
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadBigFile: download file URL is:" + strUrl);
    CStdioFile saveFile;
    try {
        if (const int nResult = OpenModuleRequest(exchange, strUrl, nullptr, kTexts); nResult != DL_OK) return nResult;
        CHttpFile& request = *exchange.pFile;

        CString strHeader;
        if (!GetCredentialHeader(*pDlg, nIndex, kTexts, strHeader)) return DL_ERR_CONNECT;
        if (!strHeader.IsEmpty()) {
            DLV_LOG(kSource, LOG_LEVEL_TRACE,
                    L"Info :CHttpDownLoad::DownloadBigFile: request data heade is [" + strHeader + L"]");
            if (!request.AddRequestHeaders(strHeader, HTTP_ADDREQ_FLAG_ADD_IF_NEW)) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error:CHttpDownLoad::DownloadBigFile:open request success,AddRequestHeaders failed.");
                return DL_ERR_CONNECT;
            }
        }
        if (!request.SendRequest()) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::DownloadBigFile:Failed to Send request.");
            return DL_ERR_CONNECT;
        }
        DWORD dwStatus = QueryStatus(request);
        if (dwStatus == HTTP_STATUS_PROXY_AUTH_REQ) {
            if (AskProxyCredential(request, pDlg->m_hWnd) != ERROR_INTERNET_FORCE_RETRY) {
                DLV_LOG(kSource, LOG_LEVEL_ERROR,
                        L"Error:CHttpDownLoad::DownloadBigFile:Failed to INTERNET_FORCE_RETRY.");
                return DL_ERR_CONNECT;
            }
            request.SendRequest();
            dwStatus = QueryStatus(request);
            if (dwStatus == HTTP_STATUS_BAD_REQUEST) {
                request.SendRequest();
                dwStatus = QueryStatus(request);
            }
        }
        if (dwStatus != HTTP_STATUS_OK) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:Querying Status code is not HTTP_STATUS_OK.code is " +
                        Decimal(dwStatus));
            return dwStatus == HTTP_STATUS_REQUEST_TIMEOUT || dwStatus == HTTP_STATUS_GATEWAY_TIMEOUT ? DL_ERR_RETRY
                                                                                                     : DL_ERR_CONNECT;
        }

        nTotalSize = AnnouncedSize(request);
        const CString strName = MakeSaveFileName(request.GetFileName());
        CString strPath;
        if (strName.IsEmpty() || strSaveDir.GetLength() + strName.GetLength() >= kSavePathLimit ||
            !RenameDownFile(strSaveDir, strName, nIndex, strPath)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error::CHttpDownLoad::DownloadBigFile:The path of download file is too long.");
            return DL_ERR_FILE;
        }
        strOutPath = strPath;
        DLV_LOG(kSource, LOG_LEVEL_TRACE,
                L"Info :CHttpDownLoad::DownloadBigFile:download file save path is:" + strPath);

        if (!CheckDiskSpace(static_cast<ULONGLONG>(nTotalSize), FolderOf(strPath))) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CHttpDownLoad::DownloadBigFile:Ran out of disk");
            return DL_ERR_DISK;
        }
        if (!saveFile.Open(strPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:Failed to open the file. GetLastError code is:" +
                        LastErrorText());
            return DL_ERR_FILE;
        }
        DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Info :CHttpDownLoad::DownloadBigFile:open file success.");

        CModuleProgress progress(*pDlg, nIndex);
        std::vector<char> buffer(kModuleReadBlock);
        ULONGLONG nWritten = 0;
        while (const UINT nRead = request.Read(buffer.data(), kModuleReadBlock)) {
            if (progress.IsCanceled()) {
                DLV_LOG(kSource, LOG_LEVEL_TRACE,
                        L"Info :CHttpDownLoad::DownloadBigFile:download operation was canceled.");
                return DL_OK;
            }
            saveFile.Write(buffer.data(), nRead);
            nWritten += nRead;
            progress.BlockWritten(nWritten, nWritten == static_cast<ULONGLONG>(nTotalSize));
        }
        progress.Flush();
        if (nWritten != static_cast<ULONGLONG>(nTotalSize)) {
            DLV_LOG(kSource, LOG_LEVEL_ERROR,
                    L"Error:CHttpDownLoad::DownloadBigFile:download size less than total size");
            return DL_ERR_RETRY;
        }
        saveFile.Close();
        progress.ItemDone(nWritten);
        return DL_OK;
    } catch (...) {
        const CString strLastError = LastErrorText();
        saveFile.Close();
        return LogModuleException(kTexts, strLastError);
    }
}
