// The parts the two module transfers (DownloadBigFile, RetryDownBigFile) share: the WinINet
// objects of one GET and how they are opened, the credential header, progress reports to the
// download dialog with its pause and cancel flags, and the logging of exceptions.
#pragma once

#include "fw/InternetSession.h"
#include "fw/String.h"

#include <windows.h>

#include <memory>

class CDownloadDlg;

// Bytes asked of the response per read.
constexpr UINT kModuleReadBlock = 256 * 1024;

// The session, connection and request of one module GET; closed request first, session last.
struct CModuleExchange {
    explicit CModuleExchange(const wchar_t* pszAgent) : session(pszAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG) {}

    CInternetSession session;
    std::unique_ptr<CHttpConnection> pConnection;
    std::unique_ptr<CHttpFile> pFile;
};

// The log texts in which the two operations differ.
struct ModuleTexts {
    const wchar_t* pszOperation;       // "DownloadBigFile" or "RetryDownBigFile"
    const wchar_t* pszNoConnection;    // the connection could not be made
    const wchar_t* pszNoRequest;       // the request could not be opened
};

// Splits strUrl, applies the time-outs of the settings, connects and opens a GET request
// (pszVersion null: the platform's HTTP version) with the stall bound and the proxy credential
// kept in this run. DL_OK, or DL_ERR_CONNECT after logging why.
// Throws CInternetException as the framework does.
int OpenModuleRequest(CModuleExchange& exchange, const CString& strUrl, const wchar_t* pszVersion,
                      const ModuleTexts& texts);

// Whether item nIndex's download carries the catalogue's credential, and the header then.
// FALSE when the credential cannot be sent (logged); strHeader stays empty when none applies.
BOOL GetCredentialHeader(const CDownloadDlg& dlg, int nIndex, const ModuleTexts& texts, CString& strHeader);

// Logs the exception being handled (call inside a catch block) as the transfers' failure
// tables say, with strLastError taken when it was caught; returns the transfer's result.
int LogModuleException(const ModuleTexts& texts, const CString& strLastError);

// Progress of one item's transfer to the download dialog: after each block written, waits
// while the pause flag is set; otherwise sends WM_DL_PROGRESS, at most every 50 ms and always
// for the block that completes the item.
class CModuleProgress {
public:
    CModuleProgress(const CDownloadDlg& dlg, int nIndex) : m_dlg(dlg), m_nIndex(nIndex) {}

    bool IsCanceled() const;
    void BlockWritten(ULONGLONG nWritten, bool bComplete);
    // Sends the count of the last block when its message was held back.
    void Flush();
    void ItemDone(ULONGLONG nWritten) const;

private:
    void Send(ULONGLONG nWritten);

    const CDownloadDlg& m_dlg;
    int m_nIndex;
    ULONGLONG m_nLastSentTick = 0;
    ULONGLONG m_nUnsent = 0;
    bool m_bUnsent = false;
};
