/*
 * Gives each thread a stack of CSharedSession objects through a thread-local pointer, and lets
 * each object reuse one connection per server and port.
 */
#include "transfer/SharedSession.h"

const wchar_t kTransferAgent[] = L"CHttpSessionDownloadFile";

namespace {

thread_local CSharedSession* t_pCurrent = nullptr;

}  // namespace

CSharedSession::CSharedSession()
    : m_session(kTransferAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG), m_pOuter(t_pCurrent) {
    t_pCurrent = this;
}

CSharedSession::~CSharedSession() {
    t_pCurrent = m_pOuter;
}

CSharedSession* CSharedSession::Current() {
    return t_pCurrent;
}

CHttpConnection& CSharedSession::Connection(const CString& strServer, INTERNET_PORT nPort) {
    std::unique_ptr<CHttpConnection>& pConnection = m_connections[{std::wstring(strServer.GetString()), nPort}];
    if (!pConnection) pConnection = m_session.GetHttpConnection(strServer, nPort);
    return *pConnection;
}
