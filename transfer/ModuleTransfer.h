// The request code every transfer shares (DownloadFile, DownloadBigFile, RetryDownBigFile):
// the WinINet objects of one exchange and how they are opened (URL split, scheme, flags,
// time-outs, connection), the send with the proxy credential prompt, the save path's limit,
// and the logging of exceptions; and for the two module transfers the credential header and
// the progress reports to the download dialog with its pause and cancel flags.
#pragma once

#include "fw/InternetSession.h"
#include "fw/String.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

class CSharedSession;
class IDownloadWindow;

// Bytes asked of the response per read by the module transfers.
constexpr UINT kModuleReadBlock = 256 * 1024;
// A save folder and file name of this many characters or more are refused.
constexpr int kSavePathLimit = 257;

// The folder part of a file path, with its separator.
CString FolderOf(const CString& strPath);

// The session, connection and request of one exchange; the request closes first, the session
// last. A shared exchange uses the calling thread's CSharedSession and its connection to the
// server when there is one; otherwise the exchange opens a session of its own for pszAgent.
struct CModuleExchange {
    explicit CModuleExchange(const wchar_t* pszAgent, bool bShared = false);

    CSharedSession* pShared;
    std::optional<CInternetSession> ownSession;
    CInternetSession& session;
    std::unique_ptr<CHttpConnection> pOwnConnection;
    CHttpConnection* pConnection = nullptr;
    std::unique_ptr<CHttpFile> pFile;
    // The thread's last-error text right after the request was opened, before the option
    // calls that follow could leave their own error in its place.
    CString strOpenError;
};

// How a request is opened: its verb, its HTTP version (null: the platform's), and whether its
// connection may be kept for the requests that follow.
struct RequestForm {
    const wchar_t* pszVerb = L"GET";
    const wchar_t* pszVersion = nullptr;
    bool bKeepConnection = true;
};

// The log texts in which the transfers differ. The shared lines start with
// "Error:CHttpDownLoad::" (or "Info :CHttpDownLoad::"), the operation's name and a colon.
struct ModuleTexts {
    const wchar_t* pszOperation;  // "DownloadFile", "DownloadBigFile" or "RetryDownBigFile"
    // Whole lines: the URL cannot be split (followed by the last error; null: the URL is told
    // as one of another scheme), the connection could not be made, the request could not be
    // opened (null: the exception's lines alone).
    const wchar_t* pszNoSplit;
    const wchar_t* pszNoConnection;
    const wchar_t* pszNoRequest;
    // The file exception's name in its detail lines ("FileException...getLastError:").
    const wchar_t* pszFileException;
};

// Splits strUrl, applies the time-outs of the settings, connects and opens the request in the
// form given, with the stall bound and the proxy credential kept in this run. DL_OK, or
// DL_ERR_CONNECT after logging why. Throws CInternetException as the framework does (a
// connection or request that cannot be opened is logged with the texts' line first).
int OpenModuleRequest(CModuleExchange& exchange, const CString& strUrl, const RequestForm& form,
                      const ModuleTexts& texts);

// Runs send, which sends the request; when it throws, the failure is logged as the send's
// ("Failed to Send request.") before the exception goes on to the caller's handler.
void SendLogged(const std::function<void()>& send, const ModuleTexts& texts);

// Sends the request (SendLogged with send) and reads its status into dwStatus, logged. When
// the proxy asks for a credential (407), the system's prompt opens, owned by hPromptOwner (may
// be null); once the user answered it the request goes again with resend, after a 400 answer
// once more with send, and the credential is kept once the proxy no longer refuses it. DL_OK,
// or DL_ERR_CONNECT when the prompt was left without an answer (logged). Throws
// CInternetException as the framework does.
int SendModuleRequest(CHttpFile& request, HWND hPromptOwner, const std::function<void()>& send,
                      const std::function<void()>& resend, const ModuleTexts& texts, DWORD& dwStatus);

// Whether item nIndex's download carries the catalogue's credential, and the header then.
// FALSE when the credential cannot be sent (logged); strHeader stays empty when none applies.
BOOL GetCredentialHeader(const IDownloadWindow& dlg, int nIndex, const ModuleTexts& texts, CString& strHeader);

// Logs the exception being handled (call inside a catch block) as the transfers' failure
// tables say, with strLastError taken when it was caught; returns the transfer's result:
// nInternetResult for an internet exception, DL_ERR_FILE for any other.
int LogModuleException(const ModuleTexts& texts, const CString& strLastError, int nInternetResult);

// Progress of one item's transfer to the download dialog: after each block written, waits
// while the pause flag is set; otherwise sends WM_DL_PROGRESS, at most every 50 ms and always
// for the block that completes the item.
class CModuleProgress {
public:
    CModuleProgress(const IDownloadWindow& dlg, int nIndex) : m_dlg(dlg), m_nIndex(nIndex) {}

    bool IsCanceled() const;
    void BlockWritten(ULONGLONG nWritten, bool bComplete);
    // Sends the count of the last block when its message was held back.
    void Flush();
    void ItemDone(ULONGLONG nWritten) const;

private:
    void Send(ULONGLONG nWritten);

    const IDownloadWindow& m_dlg;
    int m_nIndex;
    ULONGLONG m_nLastSentTick = 0;
    ULONGLONG m_nUnsent = 0;
    bool m_bUnsent = false;
};
