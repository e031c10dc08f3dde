// The installation-check library of the update-check benchmark's packages: answers
// "installable, nothing installed" after one read of its own settings file, as a real
// check library reads its settings; nothing is recorded, so the probe costs what the
// program makes it cost.
#include <windows.h>

namespace {

HMODULE g_hSelf = nullptr;

int CheckCode() {
    char szPath[MAX_PATH] = {};
    GetModuleFileNameA(g_hSelf, szPath, MAX_PATH);
    char* pDot = nullptr;
    for (char* p = szPath; *p; ++p)
        if (*p == '.') pDot = p;
    if (!pDot || pDot + 4 >= szPath + MAX_PATH) return 0;
    lstrcpyA(pDot, ".ini");
    return static_cast<int>(GetPrivateProfileIntA("Answer", "Check", 0, szPath));
}

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI Installcheck(const char*, const char*) {
    return CheckCode();
}

__declspec(dllexport) int WINAPI InstallcheckMSI(const char*, const char*, const char*) {
    return CheckCode();
}

__declspec(dllexport) int WINAPI getInstallVersion(char* pBufferA, char* pBufferB) {
    pBufferA[0] = pBufferB[0] = '\0';
    return 0;
}

__declspec(dllexport) int WINAPI getInstallVersion2(char* pBufferA, char* pBufferB, const char*) {
    pBufferA[0] = pBufferB[0] = '\0';
    return 0;
}

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    if (dwReason == DLL_PROCESS_ATTACH) g_hSelf = hInstance;
    return TRUE;
}

}  // extern "C"
