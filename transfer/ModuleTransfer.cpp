#include "transfer/ModuleTransfer.h"

#include "app/support/Log.h"
#include "app/VelorixUpdater.h"
#include "app/support/WindowMessages.h"
#include "app/support/ExceptionText.h"
#include "fw/FileException.h"
#include "fw/InternetException.h"
#include "fw/ParseUrl.h"
#include "transfer/BasicCredential.h"
#include "transfer/HttpDownload.h"
#include "transfer/ProxyCredential.h"
#include "transfer/ReceiveBound.h"
#include "transfer/TransferText.h"
#include "ui/DownloadDlg.h"

namespace {

const wchar_t kSource[] = L"HttpDownload";
constexpr DWORD kHttpFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
constexpr DWORD kHttpsFlags = kHttpFlags | INTERNET_FLAG_SECURE;
constexpr ULONGLONG kProgressIntervalMs = 50;
constexpr DWORD kPausePollMs = 1000;

CString Prefix(const wchar_t* pszKind, const ModuleTexts& texts) {
    return CString(pszKind) + L"CHttpDownLoad::" + texts.pszOperation + L":";
}

}  // namespace

int OpenModuleRequest(CModuleExchange& exchange, const CString& strUrl, const wchar_t* pszVersion,
                      const ModuleTexts& texts) {
    DWORD dwService = AFX_INET_SERVICE_UNK;
    CString strServer, strObject;
    INTERNET_PORT nPort = 0;
    if (!AfxParseURL(strUrl, dwService, strServer, strObject, nPort)) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, Prefix(L"Error:", texts) + L"AfxParseURL failed.GetLastError code is:" + LastErrorText());
        return DL_ERR_CONNECT;
    }
    if (dwService != AFX_INET_SERVICE_HTTP && dwService != AFX_INET_SERVICE_HTTPS) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, Prefix(L"Error:", texts) + L"The sort of internet service is not http and https.");
        return DL_ERR_CONNECT;
    }
    const CVelorixUpdaterApp& app = *GetUpdaterApp();
    const auto timeouts =
        CHttpDownLoad::GetTimeoutOptions(app.m_nConnectTimeout, app.m_nSendTimeout, app.m_nReceiveTimeout);
    for (const auto& [dwOption, dwMs] : timeouts) exchange.session.SetOption(dwOption, dwMs);

    exchange.pConnection = exchange.session.GetHttpConnection(strServer, nPort);
    if (!exchange.pConnection) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, texts.pszNoConnection);
        return DL_ERR_CONNECT;
    }
    exchange.pFile = exchange.pConnection->OpenRequest(L"GET", strObject, nullptr, 1, nullptr, pszVersion,
                                                       dwService == AFX_INET_SERVICE_HTTPS ? kHttpsFlags : kHttpFlags);
    if (!exchange.pFile) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, texts.pszNoRequest);
        return DL_ERR_CONNECT;
    }
    // Not every WinINet passes the session's time-outs on to its requests (Wine does not).
    for (const auto& [dwOption, dwMs] : timeouts) exchange.pFile->SetOption(dwOption, dwMs);
    ApplyStallBound(*exchange.pFile, app.m_nReceiveTimeout);
    ApplyProxyCredential(*exchange.pFile);
    return DL_OK;
}

BOOL GetCredentialHeader(const CDownloadDlg& dlg, int nIndex, const ModuleTexts& texts, CString& strHeader) {
    const CString& strAuth = GetUpdaterApp()->m_strAuth;
    const CArray<CUpdateInfo>* pList = dlg.m_pDownloadList;
    if (strAuth.IsEmpty() || !pList || nIndex < 0 || nIndex >= pList->GetSize() || !(*pList)[nIndex].m_bOffered)
        return TRUE;
    switch (BuildAuthorizationHeader(strAuth, strHeader)) {
    case CredentialHeader::Built:
        return TRUE;
    case CredentialHeader::Undecodable:
        DLV_LOG(kSource, LOG_LEVEL_ERROR, Prefix(L"Error:", texts) + L"The credential of the catalogue cannot be decoded.");
        return FALSE;
    case CredentialHeader::TooLong:
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                Prefix(L"Error:", texts) + L"The credential of the catalogue is too long for one header line.");
        return FALSE;
    }
    return FALSE;
}

int LogModuleException(const ModuleTexts& texts, const CString& strLastError) {
    const CString strPrefix = Prefix(L"Error:", texts);
    auto log = [](const CString& strText) { DLV_LOG(kSource, LOG_LEVEL_ERROR, strText); };
    try {
        throw;
    } catch (CInternetException& e) {
        log(strPrefix + L"InternetException");
        log(strPrefix + L"InternetException...getLastError:" + strLastError);
        log(strPrefix + L"InternetException...strCError:" + InetExceptionMessage(e));
        log(strPrefix + L"InternetException...m_dwContext:" + InetExceptionContext(e));
        log(strPrefix + L"InternetException...m_dwError:" + InetExceptionError(e));
        if (const CString strStall = StallText(e.m_dwError, GetUpdaterApp()->m_nReceiveTimeout); !strStall.IsEmpty())
            log(strPrefix + strStall);
        return DL_ERR_RETRY;
    } catch (CFileException& e) {
        log(strPrefix + L"CFileException");
        log(strPrefix + L"FileException...getLastError:" + strLastError);
        log(strPrefix + L"FileException...strCError:" + FileExceptionMessage(e));
        log(strPrefix + L"FileException...m_lOsError:" + FileExceptionOsError(e));
        log(strPrefix + L"FileException...m_strFileName:" + e.m_strFileName);
        return DL_ERR_FILE;
    } catch (...) {
        log(strPrefix + L"CException");
        log(strPrefix + L"CException...getLastError:" + strLastError);
        return DL_ERR_FILE;
    }
}

bool CModuleProgress::IsCanceled() const {
    return m_dlg.m_bCanceled != 0 || m_dlg.m_bCancelConfirmed != 0 || GetUpdaterApp()->m_downloadWorker.StopRequested();
}

void CModuleProgress::BlockWritten(ULONGLONG nWritten, bool bComplete) {
    m_nUnsent = nWritten;
    m_bUnsent = true;
    if (m_dlg.m_bCancelAsked) {
        // A confirmed cancel keeps the pause flag set: it ends the pause as well, and so does
        // the end of the run.
        const CJoinableThread& worker = GetUpdaterApp()->m_downloadWorker;
        while (m_dlg.m_bCancelAsked && !m_dlg.m_bCancelConfirmed && worker.SleepUnlessStopped(kPausePollMs)) {
        }
        return;
    }
    if (bComplete || GetTickCount64() - m_nLastSentTick >= kProgressIntervalMs) Send(nWritten);
}

void CModuleProgress::Flush() {
    if (m_bUnsent) Send(m_nUnsent);
}

void CModuleProgress::Send(ULONGLONG nWritten) {
    ::SendMessageW(m_dlg.m_hWnd, WM_DL_PROGRESS, static_cast<WPARAM>(nWritten), m_nIndex);
    m_nLastSentTick = GetTickCount64();
    m_bUnsent = false;
}

void CModuleProgress::ItemDone(ULONGLONG nWritten) const {
    ::SendMessageW(m_dlg.m_hWnd, WM_DL_ITEM_DONE, static_cast<WPARAM>(nWritten), m_nIndex);
}
