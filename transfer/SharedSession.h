// CSharedSession: while one lives on a thread, the requests that the thread makes through
// CHttpDownLoad::DownloadFile use its internet session instead of opening one each, so a run
// of many small requests (the update check's extension step) opens its session once and
// WinINet keeps the connection to the server for the next request.
#pragma once

#include "fw/InternetSession.h"

// The agent name of the program's sessions (sent as the User-Agent).
extern const wchar_t kTransferAgent[];

class CSharedSession {
public:
    CSharedSession();
    ~CSharedSession();
    CSharedSession(const CSharedSession&) = delete;
    CSharedSession& operator=(const CSharedSession&) = delete;

    // The session of the innermost CSharedSession alive on the calling thread, or null.
    static CInternetSession* Current();

private:
    CInternetSession m_session;
    CSharedSession* m_pOuter;
};
