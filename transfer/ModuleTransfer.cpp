/*
 * Opens, sends and logs the WinINet requests of the transfers, and reports their progress to the
 * download dialog. A caller builds a CModuleExchange, calls OpenModuleRequest to fill in its
 * connection and request, then calls SendModuleRequest, which answers a proxy's 407 through the
 * credential prompt. LogFailureOf logs an exception thrown at a step with that step's own line.
 * LogModuleException, called in the caller's catch block, logs the details and picks the result.
 * CModuleProgress limits WM_DL_PROGRESS to one message per 50 ms, keeps the count it skipped for
 * Flush, and holds the writing thread while the dialog's pause flag is set.
 */
#include "transfer/ModuleTransfer.h"

#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/ExceptionText.h"
#include "fw/FileException.h"
#include "fw/InternetException.h"
#include "fw/ParseUrl.h"
#include "transfer/BasicCredential.h"
#include "transfer/DownloadWindow.h"
#include "transfer/HttpDownload.h"
#include "transfer/ProxyCredential.h"
#include "transfer/ProxyPrompt.h"
#include "transfer/ReceiveBound.h"
#include "transfer/SharedSession.h"
#include "transfer/TransferContext.h"
#include "transfer/TransferText.h"

namespace {

const wchar_t kSource[] = L"HttpDownload";
// Every request bypasses the cache for reading and writes nothing to it; keep-connection is
// cleared per request when the form does not allow it.
constexpr DWORD kHttpFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;
constexpr DWORD kHttpsFlags = kHttpFlags | INTERNET_FLAG_SECURE;
// A progress message closer than this to the previous one is held back, except the one for the
// block that completes the item.
constexpr ULONGLONG kProgressIntervalMs = 50;
// How long a paused transfer sleeps between checks of its pause, cancel and stop flags.
constexpr DWORD kPausePollMs = 1000;

// For example, kind "Error:" and operation "DownloadFile" give
// "Error:CHttpDownLoad::DownloadFile:".
CString Prefix(const wchar_t* pszKind, const ModuleTexts& texts) {
    return CString(pszKind) + L"CHttpDownLoad::" + texts.pszOperation + L":";
}

// Runs step; when it throws an internet exception, logs pszText (when there is one) before the
// exception goes on, so that the failure names the step.
template <typename Step>
auto LogFailureOf(const wchar_t* pszText, Step step) {
    try {
        return step();
    } catch (CInternetException&) {
        if (pszText) DLV_LOG_ERROR(kSource, pszText);
        throw;
    }
}

// Logs every status the send code acts on as a trace line, so the log shows each answer, including
// the ones after a retry.
DWORD QueryStatus(const CHttpFile& request, const ModuleTexts& texts) {
    DWORD dwStatus = 0;
    request.QueryInfoStatusCode(dwStatus);
    DLV_LOG_TRACE(kSource, Prefix(L"Info :", texts) + L" QueryInfoStatusCode result code is:" + Decimal(dwStatus));
    return dwStatus;
}

}  // namespace

// Keeps everything up to and including the last backslash, so "C:\a\b.exe" gives "C:\a\"; a path
// with no backslash gives an empty string, since ReverseFind returns -1 and Left(0) is empty.
CString FolderOf(const CString& strPath) {
    return strPath.Left(strPath.ReverseFind(L'\\') + 1);
}

// When bShared is set but the thread has no current shared session, pShared is null and the
// exchange opens its own session. The session reference is bound after pShared and ownSession
// because they are declared before it, so whichever one it refers to is already constructed.
CModuleExchange::CModuleExchange(const wchar_t* pszAgent, bool bShared)
    : pShared(bShared ? CSharedSession::Current() : nullptr),
      session(pShared ? pShared->Session() : ownSession.emplace(pszAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG)) {}

int OpenModuleRequest(CModuleExchange& exchange, const CString& strUrl, const RequestForm& form,
                      const ModuleTexts& texts) {
    DWORD dwService = AFX_INET_SERVICE_UNK;
    CString strServer, strObject;
    INTERNET_PORT nPort = 0;
    if (!AfxParseURL(strUrl, dwService, strServer, strObject, nPort)) {
        if (texts.pszNoSplit) {
            DLV_LOG_ERROR(kSource, CString(texts.pszNoSplit) + LastErrorText());
            return DL_ERR_CONNECT;
        }
        // The service is reset so that the scheme check below refuses the URL with its own generic
        // line.
        dwService = AFX_INET_SERVICE_UNK;
    }
    if (dwService != AFX_INET_SERVICE_HTTP && dwService != AFX_INET_SERVICE_HTTPS) {
        DLV_LOG_ERROR(kSource, Prefix(L"Error:", texts) + L"The sort of internet service is not http and https.");
        return DL_ERR_CONNECT;
    }
    // An HTTPS URL adds INTERNET_FLAG_SECURE; a form whose bKeepConnection is false clears
    // keep-connection from either set.
    DWORD dwFlags = dwService == AFX_INET_SERVICE_HTTPS ? kHttpsFlags : kHttpFlags;
    if (!form.bKeepConnection) dwFlags &= ~static_cast<DWORD>(INTERNET_FLAG_KEEP_CONNECTION);

    const CTransferContext& context = TransferContext();
    // The time-outs come from the transfer settings as option and millisecond pairs; they are set
    // on the session here and again on the request below.
    const auto timeouts =
        CHttpDownLoad::GetTimeoutOptions(context.m_nConnectTimeout, context.m_nSendTimeout, context.m_nReceiveTimeout);
    for (const auto& [dwOption, dwMs] : timeouts) exchange.session.SetOption(dwOption, dwMs);

    // A shared exchange borrows the shared session's connection for this server and port, and that
    // session owns it; otherwise the connection is opened here and owned by pOwnConnection. A
    // throw is logged with pszNoConnection first and then passed on.
    exchange.pConnection = LogFailureOf(texts.pszNoConnection, [&] {
        if (exchange.pShared) return &exchange.pShared->Connection(strServer, nPort);
        exchange.pOwnConnection = exchange.session.GetHttpConnection(strServer, nPort);
        return exchange.pOwnConnection.get();
    });
    exchange.pFile = LogFailureOf(texts.pszNoRequest, [&] {
        return exchange.pConnection->OpenRequest(form.pszVerb, strObject, nullptr, 1, nullptr, form.pszVersion,
                                                 dwFlags);
    });
    exchange.strOpenError = LastErrorText();
    // Not every WinINet passes the session's time-outs on to its requests (Wine does not).
    for (const auto& [dwOption, dwMs] : timeouts) exchange.pFile->SetOption(dwOption, dwMs);
    // The stall bound and the remembered proxy credential are set once the request exists and
    // before any send, so a proxy that accepts the stored credential never brings up the prompt.
    ApplyStallBound(*exchange.pFile, context.m_nReceiveTimeout);
    ApplyProxyCredential(*exchange.pFile);
    return DL_OK;
}

void SendLogged(const std::function<void()>& send, const ModuleTexts& texts) {
    // strFailure is a local, so the text LogFailureOf logs stays valid for as long as send runs.
    const CString strFailure = Prefix(L"Error:", texts) + L"Failed to Send request.";
    LogFailureOf(strFailure, send);
}

int SendModuleRequest(CHttpFile& request, HWND hPromptOwner, const std::function<void()>& send,
                      const std::function<void()>& resend, const ModuleTexts& texts, DWORD& dwStatus) {
    SendLogged(send, texts);
    dwStatus = QueryStatus(request, texts);
    // Any status other than 407 is left for the caller to judge, 401 and 404 included.
    if (dwStatus != HTTP_STATUS_PROXY_AUTH_REQ) return DL_OK;
    // Only ERROR_INTERNET_FORCE_RETRY means the user entered a credential; any other answer from
    // the prompt ends the exchange as a connect failure.
    if (AskProxyCredential(request, hPromptOwner) != ERROR_INTERNET_FORCE_RETRY) {
        DLV_LOG_ERROR(kSource, Prefix(L"Error:", texts) + L"Failed to INTERNET_FORCE_RETRY.");
        return DL_ERR_CONNECT;
    }
    // resend runs outside SendLogged, so an exception it throws reaches the caller without the
    // send's failure line.
    resend();
    dwStatus = QueryStatus(request, texts);
    // A 400 answer to the resend gets one more plain send, and that status is final whatever it
    // is.
    if (dwStatus == HTTP_STATUS_BAD_REQUEST) {
        send();
        dwStatus = QueryStatus(request, texts);
    }
    // The credential is kept only once the proxy stops refusing it. A second 407 still returns
    // DL_OK, with dwStatus 407 and nothing remembered, so the caller sees the refusal.
    if (dwStatus != HTTP_STATUS_PROXY_AUTH_REQ) RememberProxyCredential(request);
    return DL_OK;
}

BOOL GetCredentialHeader(const IDownloadWindow& dlg, int nIndex, const ModuleTexts& texts, CString& strHeader) {
    const CString& strAuth = TransferContext().m_strAuth;
    const CArray<CUpdateInfo>* pList = dlg.GetDownloadList();
    // Returns TRUE with strHeader untouched when there is no catalogue credential or no list, when
    // the index is out of range, or when the item's m_bOffered is false.
    if (strAuth.IsEmpty() || !pList || nIndex < 0 || nIndex >= pList->GetSize() || !(*pList)[nIndex].m_bOffered)
        return TRUE;
    // An undecodable or over-long credential fails the item instead of sending the request without
    // it.
    switch (BuildAuthorizationHeader(strAuth, strHeader)) {
    case CredentialHeader::Built:
        return TRUE;
    case CredentialHeader::Undecodable:
        DLV_LOG_ERROR(kSource, Prefix(L"Error:", texts) + L"The credential of the catalogue cannot be decoded.");
        return FALSE;
    case CredentialHeader::TooLong:
        DLV_LOG_ERROR(kSource,
                      Prefix(L"Error:", texts) + L"The credential of the catalogue is too long for one header line.");
        return FALSE;
    }
    // Reached only for a CredentialHeader value outside the three cases, which is refused like the
    // failures.
    return FALSE;
}

int LogModuleException(const ModuleTexts& texts, const CString& strLastError, int nInternetResult) {
    const CString strPrefix = Prefix(L"Error:", texts);
    const CString strFile = strPrefix + texts.pszFileException;
    auto log = [](const CString& strText) { DLV_LOG_ERROR(kSource, strText); };
    try {
        // Rethrows the exception the caller is handling, so each catch below matches its kind;
        // outside a catch block, throw with no active exception calls std::terminate.
        throw;
    } catch (CInternetException& e) {
        log(strPrefix + L"InternetException");
        log(strPrefix + L"InternetException...getLastError:" + strLastError);
        log(strPrefix + L"InternetException...strCError:" + InetExceptionMessage(e));
        log(strPrefix + L"InternetException...m_dwContext:" + InetExceptionContext(e));
        log(strPrefix + L"InternetException...m_dwError:" + InetExceptionError(e));
        // The stall line is added only when StallText gives a text for this error code and the
        // receive time-out.
        if (const CString strStall = StallText(e.m_dwError, TransferContext().m_nReceiveTimeout); !strStall.IsEmpty())
            log(strPrefix + strStall);
        return nInternetResult;
    } catch (CFileException& e) {
        log(strPrefix + L"CFileException");
        log(strFile + L"...getLastError:" + strLastError);
        log(strFile + L"...strCError:" + FileExceptionMessage(e));
        log(strFile + L"...m_lOsError:" + FileExceptionOsError(e));
        log(strFile + L"...m_strFileName:" + e.m_strFileName);
        return DL_ERR_FILE;
    } catch (...) {
        log(strPrefix + L"CException");
        log(strPrefix + L"CException...getLastError:" + strLastError);
        return DL_ERR_FILE;
    }
}

bool CModuleProgress::IsCanceled() const {
    // The transfer counts as cancelled when the dialog's cancel flag or its confirmation is set,
    // or when the download worker has been asked to stop.
    return m_dlg.IsCanceled() || m_dlg.IsCancelConfirmed() || TransferContext().m_downloadWorker.StopRequested();
}

void CModuleProgress::BlockWritten(ULONGLONG nWritten, bool bComplete) {
    // The count is stored first, so a block whose message is skipped here, or that ends in a
    // pause, is still reported by Flush.
    m_nUnsent = nWritten;
    m_bUnsent = true;
    if (m_dlg.IsCancelAsked()) {
        // A confirmed cancel keeps the pause flag set: it ends the pause as well, and so does
        // the end of the run.
        const CJoinableThread& worker = TransferContext().m_downloadWorker;
        // Sleeps in one-second steps while the pause flag stays set. The loop ends once the cancel
        // is confirmed, or when SleepUnlessStopped returns false.
        while (m_dlg.IsCancelAsked() && !m_dlg.IsCancelConfirmed() && worker.SleepUnlessStopped(kPausePollMs)) {
        }
        // Returns without sending, so m_bUnsent stays set for Flush.
        return;
    }
    // Example: if the last message went out at tick 1000, a block at tick 1030 is held back and
    // one at tick 1050 is sent; a completing block is sent whatever the interval.
    if (bComplete || GetTickCount64() - m_nLastSentTick >= kProgressIntervalMs) Send(nWritten);
}

void CModuleProgress::Flush() {
    if (m_bUnsent) Send(m_nUnsent);
}

void CModuleProgress::Send(ULONGLONG nWritten) {
    ::SendMessageW(m_dlg.ReportWindow(), WM_DL_PROGRESS, static_cast<WPARAM>(nWritten), m_nIndex);
    m_nLastSentTick = GetTickCount64();
    m_bUnsent = false;
}

// This message is not throttled and does not touch m_bUnsent, so the caller calls Flush first if
// the last count should arrive before it.
void CModuleProgress::ItemDone(ULONGLONG nWritten) const {
    ::SendMessageW(m_dlg.ReportWindow(), WM_DL_ITEM_DONE, static_cast<WPARAM>(nWritten), m_nIndex);
}
