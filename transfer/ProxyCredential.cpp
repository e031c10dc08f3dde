/*
 * Keeps one proxy user name and password per process behind a critical section.
 * RememberProxyCredential copies them from a request the proxy accepted, and ApplyProxyCredential
 * sets them on each new request. The old strings are zeroed whenever they are replaced, and again
 * when the store is destroyed.
 */
#include "transfer/ProxyCredential.h"

#include "fw/CriticalSection.h"

#include <wininet.h>

#include <string>

namespace {

// The credential and its lock. Requests of the download worker and of the dialogs' threads
// meet here.
class CProxyCredentialStore {
public:
    ~CProxyCredentialStore() {
        Wipe(m_strUser);
        Wipe(m_strPassword);
    }

    void Remember(std::wstring strUser, std::wstring strPassword) {
        CSingleLock lock(m_cs);
        Wipe(m_strUser);
        Wipe(m_strPassword);
        m_strUser.swap(strUser);
        m_strPassword.swap(strPassword);
    }

    void Apply(CHttpFile& request) {
        CSingleLock lock(m_cs);
        // An empty user name means nothing is stored, so the request is left to the proxy's own
        // challenge.
        if (m_strUser.empty()) return;
        request.SetOption(INTERNET_OPTION_PROXY_USERNAME, m_strUser);
        request.SetOption(INTERNET_OPTION_PROXY_PASSWORD, m_strPassword);
    }

private:
    static void Wipe(std::wstring& str) {
        // clear alone would leave the characters in the buffer, so the size() characters are
        // zeroed first.
        SecureZeroMemory(str.data(), str.size() * sizeof(wchar_t));
        str.clear();
    }

    CCriticalSection m_cs;
    std::wstring m_strUser;
    std::wstring m_strPassword;
};

CProxyCredentialStore& Store() {
    // Built on first use and destroyed at process exit, when its destructor wipes both strings.
    static CProxyCredentialStore store;
    return store;
}

}  // namespace

void RememberProxyCredential(const CHttpFile& request) {
    std::wstring strUser, strPassword;
    // A request that carries no user name leaves the stored credential as it is.
    if (!request.QueryOption(INTERNET_OPTION_PROXY_USERNAME, strUser) || strUser.empty()) return;
    request.QueryOption(INTERNET_OPTION_PROXY_PASSWORD, strPassword);
    Store().Remember(std::move(strUser), std::move(strPassword));
}

void ApplyProxyCredential(CHttpFile& request) { Store().Apply(request); }
