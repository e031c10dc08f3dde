#include "fw/LibrarySearch.h"

namespace {

// Values of the loader flags, for headers of systems that predate them.
constexpr DWORD kSearchDllLoadDir = 0x00000100;     // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
constexpr DWORD kSearchApplicationDir = 0x00000200;  // LOAD_LIBRARY_SEARCH_APPLICATION_DIR
constexpr DWORD kSearchSystem32 = 0x00000800;       // LOAD_LIBRARY_SEARCH_SYSTEM32

using PFN_SETDEFAULTDLLDIRECTORIES = BOOL(WINAPI*)(DWORD);

}  // namespace

bool RestrictLibrarySearch() {
    // Looked up at run time: a system without the loader update lacks the function, and a
    // static import would keep the program from starting there.
    const HMODULE hKernel = GetModuleHandleW(L"kernel32.dll");
    const auto pfnSetDefault = hKernel ? reinterpret_cast<PFN_SETDEFAULTDLLDIRECTORIES>(
                                             reinterpret_cast<void*>(GetProcAddress(hKernel, "SetDefaultDllDirectories")))
                                       : nullptr;
    const bool bRestricted = pfnSetDefault && pfnSetDefault(kSearchSystem32 | kSearchApplicationDir);
    SetDllDirectoryW(L"");
    return bRestricted;
}

HMODULE LoadLibraryBeside(const wchar_t* pszPath) {
    HMODULE hModule = LoadLibraryExW(pszPath, nullptr, kSearchDllLoadDir | kSearchSystem32);
    if (!hModule && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A loader without the search flags: the library's own folder first, then the usual
        // order, from which RestrictLibrarySearch took the current folder out.
        hModule = LoadLibraryExW(pszPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    return hModule;
}
