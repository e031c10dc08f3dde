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

CInternetSession* CSharedSession::Current() {
    return t_pCurrent ? &t_pCurrent->m_session : nullptr;
}
