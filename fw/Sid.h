// CSid: a security identifier made by AllocateAndInitializeSid, freed with FreeSid once.
#pragma once

#include "fw/Handle.h"

#include <windows.h>

struct SidTraits {
    static PSID Invalid() { return nullptr; }
    static bool IsValid(PSID p) { return p != nullptr; }
    static void Close(PSID p) { ::FreeSid(p); }
};
using CSid = CUniqueHandle<PSID, SidTraits>;

// The identifier of the local Administrators group; empty when it cannot be made.
inline CSid AdministratorsGroupSid() {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID pSid = nullptr;
    if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                    0, 0, &pSid)) {
        return CSid();
    }
    return CSid(pSid);
}
