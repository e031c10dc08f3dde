#include "setupmgr/WatchEvent.h"

#include "fw/String.h"
#include "fw/Token.h"

#include <sddl.h>

#include <memory>
#include <vector>

namespace {

// The string form of the user this process runs as; empty when it cannot be read.
CString CurrentUserSid() {
    const CHandle hToken = OpenCurrentProcessToken(TOKEN_QUERY);
    if (!hToken) return CString();
    const std::vector<ULONG_PTR> buffer = ReadTokenInformation(hToken.Get(), TokenUser);
    if (buffer.empty()) return CString();
    const TOKEN_USER* pUser = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    wchar_t* pszSid = nullptr;
    if (!ConvertSidToStringSidW(pUser->User.Sid, &pszSid)) return CString();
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
