// The access token of this process: opened into an owner, and one class of its information
// read into storage as large as the token says it is (pointer-aligned, so that the record at
// its start may be read in place).
#pragma once

#include "fw/Handle.h"

#include <windows.h>

#include <vector>

// The token of this process opened for dwAccess; empty when it cannot be opened.
inline CHandle OpenCurrentProcessToken(DWORD dwAccess) {
    HANDLE hToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), dwAccess, &hToken)) return CHandle();
    return CHandle(hToken);
}

// The information of class infoClass of the token (a TOKEN_GROUPS, a TOKEN_USER...) at the
// start of the result; empty when it cannot be read.
inline std::vector<ULONG_PTR> ReadTokenInformation(HANDLE hToken, TOKEN_INFORMATION_CLASS infoClass) {
    DWORD dwSize = 0;
    ::GetTokenInformation(hToken, infoClass, nullptr, 0, &dwSize);
    if (dwSize == 0) return {};
    std::vector<ULONG_PTR> buffer(dwSize / sizeof(ULONG_PTR) + 1);
    if (!::GetTokenInformation(hToken, infoClass, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)),
                               &dwSize)) {
        return {};
    }
    return buffer;
}
