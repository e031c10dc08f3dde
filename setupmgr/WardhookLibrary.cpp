/*
 * Loads Wardhook.dll from the running program's folder and installs its exported procedures as
 * WH_CALLWNDPROC hooks on a given thread.
 */
#include "setupmgr/WardhookLibrary.h"

#include <shlwapi.h>

bool CWardhookLibrary::Load() {
    wchar_t szPath[MAX_PATH] = {};
    const DWORD dwLen = GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // A length of MAX_PATH means the module path was cut short, so it is refused.
    if (dwLen == 0 || dwLen >= MAX_PATH || !PathRemoveFileSpecW(szPath) || !PathAppendW(szPath, L"Wardhook.dll")) {
        return false;
    }
    m_hModule.Reset(LoadLibraryW(szPath));
    return static_cast<bool>(m_hModule);
}

HHOOK CWardhookLibrary::InstallHook(const char* pszHookProc, DWORD dwThreadId) const {
    const auto pfnHook = reinterpret_cast<HOOKPROC>(Proc(pszHookProc));
    // Null when the export is missing.
    return pfnHook ? SetWindowsHookExW(WH_CALLWNDPROC, pfnHook, m_hModule.Get(), dwThreadId) : nullptr;
}
