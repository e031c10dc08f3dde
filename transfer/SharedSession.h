// CSharedSession: while one lives on a thread, the requests that the thread makes through
// CHttpDownLoad::DownloadFile use its internet session and its connection handle for their
// server instead of opening their own, so a run of many small requests (the update check's
// extension step) pays for them once, and WinINet keeps the connection to the server for the
// next request.
#pragma once

#include "fw/InternetSession.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

// The agent name of the program's sessions (sent as the User-Agent).
extern const wchar_t kTransferAgent[];

class CSharedSession {
public:
    CSharedSession();
    ~CSharedSession();
    CSharedSession(const CSharedSession&) = delete;
    CSharedSession& operator=(const CSharedSession&) = delete;

    // The innermost CSharedSession alive on the calling thread, or null.
    static CSharedSession* Current();

    CInternetSession& Session() { return m_session; }
    // The session's connection to the server and port, opened at its first use; throws
    // CInternetException as CInternetSession::GetHttpConnection does.
    CHttpConnection& Connection(const CString& strServer, INTERNET_PORT nPort);

private:
    CInternetSession m_session;
    // Declared after the session: the connections close before it.
    std::map<std::pair<std::wstring, INTERNET_PORT>, std::unique_ptr<CHttpConnection>> m_connections;
    CSharedSession* m_pOuter;
};
