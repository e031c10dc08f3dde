#include "transfer/HttpDownload.h"

#include "app/support/Log.h"
#include "app/support/VrxCommon.h"
#include "fw/InternetException.h"
#include "fw/StdioFile.h"
#include "transfer/AccessRefusal.h"
#include "transfer/ModuleTransfer.h"
#include "transfer/SaveFileName.h"
#include "transfer/SharedSession.h"
#include "transfer/TransferContext.h"
#include "transfer/TransferText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

const wchar_t kSource[] = L"HttpDownload";
const ModuleTexts kTexts = {
    .pszOperation = L"DownloadFile",
    .pszNoSplit = nullptr,
    .pszNoConnection = nullptr,
    .pszNoRequest = nullptr,
    .pszFileException = L"CFileException",
};
const wchar_t kPostHeader[] = L"Content-Type: application/x-www-form-urlencoded; charset=UTF-8";
const wchar_t kCatalogueFile[] = L"AutoUpdateList.xml";
const wchar_t kCountFile[] = L"DownloadCount.xml";

// Certificate checks given up for servers the settings trust with a self-signed certificate.
constexpr DWORD kIgnoreCertErrors =
    SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_CERT_CN_INVALID | SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;
constexpr DWORD kIgnoreCertErrorsOnResend =
    kIgnoreCertErrors | SECURITY_FLAG_IGNORE_REVOCATION | SECURITY_FLAG_IGNORE_WRONG_USAGE;
// Each read of a response costs a round through WinINet whatever its size: large reads keep
// the small files of the update check from paying it once a kilobyte.
constexpr UINT kReadBlock = 64 * 1024;

// The catalogue request's parameters: the first five characters of each serial number, the
// operating system, the model parameter of the command line when given, the client type.
CString CatalogueParams(const CArray<_ScannerInfo>* pScanners, const CString& strModelParam) {
    CString strParams;
    if (pScanners)
        for (const _ScannerInfo& scanner : *pScanners) strParams += L"SN=" + scanner.strSerialNo.Left(5) + L"&";
    strParams += L"OS=Win&";
    if (!strModelParam.IsEmpty()) strParams += strModelParam + L"&";
    return strParams + L"CLTYPE=ZORVDLV1&SETUPTYPE=WW";
}

void AddSecurityFlags(CHttpFile& request, DWORD dwAdd) {
    DWORD dwFlags = 0;
    request.QueryOption(INTERNET_OPTION_SECURITY_FLAGS, dwFlags);
    request.SetOption(INTERNET_OPTION_SECURITY_FLAGS, dwFlags | dwAdd);
}

// One request of DownloadFile, sent in the form of its kind: a GET without headers or body,
// a POST with the form header and the body.
class CDownloadRequest {
public:
    CDownloadRequest(CHttpFile& file, int nKind, const CString& strBody)
        : m_file(file), m_bPost(nKind != DLKIND_FILE), m_strBody(ToAnsi(strBody)) {}

    void Send() {
        if (!m_bPost) {
            m_file.SendRequest();
            return;
        }
        m_file.SendRequest(kPostHeader, m_strBody.data(), static_cast<DWORD>(m_strBody.size()));
    }

    // The send after the user gave the proxy credential. A POST to a server whose certificate
    // the settings trust is tried once more without the remaining certificate checks.
    void SendAfterPrompt(bool bIgnoreCertErrors) {
        if (!m_bPost || !bIgnoreCertErrors) {
            Send();
            return;
        }
        try {
            Send();
        } catch (CInternetException& e) {
            if (!(e.m_dwError & kIgnoreCertErrorsOnResend)) return;
            AddSecurityFlags(m_file, kIgnoreCertErrorsOnResend);
            Send();
        }
    }

private:
    CHttpFile& m_file;
    bool m_bPost;
    std::string m_strBody;
};

// The file an answer is saved in, removed again when the answer is not stored completely.
struct CSaveFile {
    CStdioFile file;
    CString strPath;

    void Discard() {
        if (!file.IsOpen()) return;
        file.Close();
        DeleteExistingFile(strPath);
    }
};

}  // namespace

int CHttpDownLoad::DownloadFile(int nKind, CString& strOutPath, const CString& strSaveDir, const CString& strUrl,
                                int nIndex, HWND hParentWnd, const CArray<_ScannerInfo>* pScanners,
                                const CString& strBody) {
    DLV_TRACE_SCOPE(kSource, L"CHttpDownLoad::DownloadFile");
    DLV_LOG_TRACE(kSource, L"Info :CHttpDownLoad::DownloadFile: downloaded file save directory is " + strSaveDir);
    DLV_LOG_TRACE(kSource, L"Info :CHttpDownLoad::DownloadFile: download file URL is " + strUrl);
    const CTransferContext& context = TransferContext();

    CModuleExchange exchange(kTransferAgent, true);
    CSaveFile saveFile;
    try {
        CString strPost;
        if (nKind == DLKIND_CATALOGUE) {
            strPost = CatalogueParams(pScanners, context.m_strModelParam);
            DLV_LOG_TRACE(kSource, L"Info :CHttpDownLoad::DownloadFile: Web Server Send Param:" + strPost);
        } else if (nKind == DLKIND_COUNT) {
            strPost = strBody;
        }

        // A post without the certificate checks trusts that one request, not the server: its
        // connection must not be kept for the requests that follow (check libraries and packages
        // are checked). It is opened without keep-alive and asks the server to close it.
        const bool bUnchecked = nKind != DLKIND_FILE && context.m_bIgnoreCertErrors != 0;
        const RequestForm form{.pszVerb = nKind == DLKIND_FILE ? L"GET" : L"POST", .bKeepConnection = !bUnchecked};
        if (const int nResult = OpenModuleRequest(exchange, strUrl, form, kTexts); nResult != DL_OK) return nResult;
        CHttpFile& file = *exchange.pFile;
        DLV_LOG_TRACE(kSource,
                      L"Info :CHttpDownLoad::DownloadFile: OpenRequest GetLastError code is:" + exchange.strOpenError);

        CDownloadRequest request(file, nKind, strPost);
        if (nKind != DLKIND_FILE) {
            if (bUnchecked) {
                AddSecurityFlags(file, kIgnoreCertErrors);
                file.AddRequestHeaders(L"Connection: close", HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
            }
            DLV_LOG_TRACE(kSource, CString(L"Info :CHttpDownLoad::DownloadFile: post to server data head is [") +
                                       kPostHeader + L"]");
            DLV_LOG_TRACE(kSource, L"Info :CHttpDownLoad::DownloadFile: post to server data is [" + strPost + L"]");
        }
        DWORD dwStatus = 0;
        if (const int nResult = SendModuleRequest(
                file, hParentWnd, [&request] { request.Send(); },
                [&request, &context] { request.SendAfterPrompt(context.m_bIgnoreCertErrors != 0); }, kTexts, dwStatus);
            nResult != DL_OK)
            return nResult;
        if (dwStatus != HTTP_STATUS_OK) {
            DLV_LOG_ERROR(kSource,
                          L"Error:CHttpDownLoad::DownloadFile:Querying Status code is not HTTP_STATUS_OK.code is " +
                              Decimal(dwStatus));
            // A file the server refuses to give is no connection failure; the posts keep their result.
            if (nKind == DLKIND_FILE && IsAccessRefusal(dwStatus)) {
                DLV_LOG_ERROR(kSource, L"Error:CHttpDownLoad::DownloadFile:" + RefusalText(dwStatus));
                return DL_ERR_REFUSED;
            }
            return DL_ERR_CONNECT;
        }

        const CString strName = nKind == DLKIND_FILE        ? MakeSaveFileName(file.GetFileName())
                                : nKind == DLKIND_CATALOGUE ? CString(kCatalogueFile)
                                                            : CString(kCountFile);
        if (strName.IsEmpty()) {
            DLV_LOG_ERROR(kSource, L"Error:CHttpDownLoad::DownloadFile:The URL names no file that can be saved.");
            return DL_ERR_FILE;
        }
        CString strPath;
        if (strSaveDir.GetLength() + strName.GetLength() >= kSavePathLimit ||
            !RenameDownFile(strSaveDir, strName, nIndex, strPath)) {
            DLV_LOG_ERROR(kSource, L"Error:CHttpDownLoad::DownloadFile:The path of download file is too long.");
            return DL_ERR_FILE;
        }
        strOutPath = strPath;
        DLV_LOG_TRACE(kSource, L"Info :CHttpDownLoad::DownloadFile:download file save path is" + strPath);

        if (FileExists(strPath)) DeleteExistingFile(strPath);
        if (!saveFile.file.Open(strPath,
                                CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary)) {
            DLV_LOG_ERROR(kSource, L"Error:CHttpDownLoad::DownloadFile:Failed to open the file. GetLastError code is:" +
                                       LastErrorText());
            return DL_ERR_FILE;
        }
        saveFile.strPath = strPath;

        DWORD dwAnnounced = 0;
        const bool bAnnounced = file.QueryInfo(HTTP_QUERY_CONTENT_LENGTH, dwAnnounced) != FALSE;
        ULONGLONG nReceived = 0;
        std::vector<char> buffer(kReadBlock);
        while (const UINT nRead = file.Read(buffer.data(), kReadBlock)) {
            saveFile.file.Write(buffer.data(), nRead);
            nReceived += nRead;
        }
        // A connection that closes early ends the body like a complete one.
        if (bAnnounced && nReceived != dwAnnounced) {
            saveFile.Discard();
            DLV_LOG_ERROR(kSource, L"Error:CHttpDownLoad::DownloadFile:The answer ended before its announced size.");
            return DL_ERR_CONNECT;
        }
        saveFile.file.Close();
        return DL_OK;
    } catch (...) {
        const CString strLastError = LastErrorText();
        saveFile.Discard();
        return LogModuleException(kTexts, strLastError, DL_ERR_CONNECT);
    }
}

BOOL CHttpDownLoad::RenameDownFile(const CString& strSaveDir, const CString& strFileName, int nIndex,
                                   CString& strOutPath) {
    CString strPath;
    const int iDot = strFileName.ReverseFind(L'.');
    if (nIndex < 0) {
        strPath = strSaveDir + strFileName;
    } else if (iDot >= 0) {
        strPath.Format(L"%s%s_%02d.%s", strSaveDir.GetString(), strFileName.Left(iDot).GetString(), nIndex + 1,
                       strFileName.Mid(iDot + 1).GetString());
    } else {
        strPath.Format(L"%s%s_%02d", strSaveDir.GetString(), strFileName.GetString(), nIndex + 1);
    }
    if (strPath.GetLength() > MAX_PATH - 1) return FALSE;
    strOutPath = strPath;
    return TRUE;
}

std::vector<std::pair<DWORD, DWORD>> CHttpDownLoad::GetTimeoutOptions(int nConnectTimeout, int nSendTimeout,
                                                                      int nReceiveTimeout) {
    std::vector<std::pair<DWORD, DWORD>> options;
    const std::pair<DWORD, int> settings[] = {
        {INTERNET_OPTION_CONNECT_TIMEOUT, nConnectTimeout},
        {INTERNET_OPTION_SEND_TIMEOUT, nSendTimeout},
        {INTERNET_OPTION_RECEIVE_TIMEOUT, nReceiveTimeout},
    };
    for (const auto& [dwOption, nSeconds] : settings)
        if (nSeconds > 0) options.emplace_back(dwOption, std::min<DWORD>(static_cast<DWORD>(nSeconds), MAXDWORD / 1000) * 1000);
    return options;
}
