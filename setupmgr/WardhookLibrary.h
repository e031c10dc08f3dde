// CWardhookLibrary: the hook library Wardhook.dll, loaded by its full path from the folder of
// the running program (never through the search path, whose current folder another user could
// plant a DLL in), with its hook procedures installed on threads of the setup manager.
#pragma once

#include "fw/Handle.h"

#include <windows.h>

class CWardhookLibrary {
public:
    // Loads the library; false when it is missing or cannot be loaded.
    bool Load();
    FARPROC Proc(const char* pszName) const { return m_hModule ? GetProcAddress(m_hModule.Get(), pszName) : nullptr; }
    // Installs the named WH_CALLWNDPROC hook procedure on the thread; null when missing or refused.
    HHOOK InstallHook(const char* pszHookProc, DWORD dwThreadId) const;

private:
    CModule m_hModule;
};
