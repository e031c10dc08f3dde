#include "setupmgr/WatchEvent.h"

#include "fw/String.h"

#include <sddl.h>

#include <memory>
#include <vector>

namespace {

// The string form of the user this process runs as; empty when it cannot be read.
CString CurrentUserSid() {
    HANDLE hRawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hRawToken)) return CString();
    const CHandle hToken(hRawToken);
    DWORD cbNeeded = 0;
    GetTokenInformation(hToken.Get(), TokenUser, nullptr, 0, &cbNeeded);
    if (cbNeeded == 0) return CString();
    std::vector<BYTE> buffer(cbNeeded);
    if (!GetTokenInformation(hToken.Get(), TokenUser, buffer.data(), cbNeeded, &cbNeeded)) return CString();
    wchar_t* pszSid = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &pszSid)) return CString();
    const CString strSid(pszSid);
    LocalFree(pszSid);
    return strSid;
}

struct LocalFreer {
    void operator()(void* p) const { LocalFree(p); }
};

}  // namespace

CHandle CreateWatchEvent(const wchar_t* pszName) {
    const CString strSid = CurrentUserSid();
    if (strSid.IsEmpty()) return CHandle();
    CString strAccess;
    strAccess.Format(L"0x%x", static_cast<unsigned>(kWatchEventRights));
    // One grant to the user, and a medium integrity label so that a medium process may set it.
    const CString strDacl = L"D:(A;;" + strAccess + L";;;" + strSid + L")";
    std::unique_ptr<void, LocalFreer> pDescriptor;
    for (const CString& strSddl : {strDacl + L"S:(ML;;NW;;;ME)", strDacl}) {
        PSECURITY_DESCRIPTOR pRaw = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(strSddl, SDDL_REVISION_1, &pRaw, nullptr)) {
            pDescriptor.reset(pRaw);
            break;
        }
    }
    if (!pDescriptor) return CHandle();
    SECURITY_ATTRIBUTES sa = {sizeof(sa), pDescriptor.get(), FALSE};
    return CHandle(CreateEventW(&sa, FALSE, FALSE, pszName));
}
