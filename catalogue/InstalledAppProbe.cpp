// ComfirmInstalledApp: asks a package's installation-check library whether the offered
// version can be installed and which version is installed. The library's exports run as a
// contained call, so that a library that crashes fails the probe instead of the program.
#include "catalogue/InstalledAppProbe.h"

#include "app/support/Log.h"
#include "catalogue/CatalogueContext.h"
#include "catalogue/ContainedCall.h"
#include "catalogue/SignaturePolicy.h"
#include "fw/Handle.h"
#include "fw/LibrarySearch.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Every line this file logs is written under this source name, and its error lines begin with
// kPrefix.
const wchar_t kSource[] = L"VelorixUpdater";
const wchar_t kPrefix[] = L"Error:CVelorixUpdaterApp::ComfirmInstalledApp ";

// Casts through void* to the wanted function-pointer type. The result is null when the library has
// no such export, and GetLastError then gives the reason.
template <typename T>
T Export(HMODULE hModule, const char* pszName) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(hModule, pszName)));
}

// strText in the ANSI code page, with no best-fit or default characters: null (and
// nProduced the number of bytes produced) when the text does not convert into exactly
// its length + 1 bytes; bNoMemory when no buffer could be had.
std::unique_ptr<char[]> ToAnsi(const CString& strText, int& nProduced, bool& bNoMemory) {
    // The buffer holds one byte per wide character plus the terminator. Text needing more bytes in
    // the ANSI code page does not fit, so the conversion returns 0 and ToAnsi returns null.
    const int nBytes = strText.GetLength() + 1;
    std::unique_ptr<char[]> pBuffer(new (std::nothrow) char[static_cast<size_t>(nBytes)]);
    bNoMemory = !pBuffer;
    if (!pBuffer) return nullptr;
    BOOL bUsedDefault = FALSE;
    // The length -1 makes the conversion include the terminator, so nProduced counts it too. "1.0"
    // must produce exactly 4 bytes.
    nProduced = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, strText, -1, pBuffer.get(), nBytes, nullptr,
                                    &bUsedDefault);
    if (nProduced != nBytes || bUsedDefault) return nullptr;
    return pBuffer;
}

// The installed version in buffer B (at most its size, up to a terminator) as wide text.
BOOL FromAnsi(const char* pBuffer, CString& strText) {
    // strnlen stops at the buffer's end, so a library that writes no terminator still yields at
    // most CHECKDLL_BUFFER_SIZE bytes.
    const int nBytes = static_cast<int>(strnlen(pBuffer, CHECKDLL_BUFFER_SIZE));
    if (nBytes == 0) {
        strText.Empty();
        return TRUE;
    }
    wchar_t szWide[CHECKDLL_BUFFER_SIZE] = {};
    // Only nBytes are passed, without the terminator, so nChars is the text's length. Each byte
    // gives at most one wide character, so szWide is large enough.
    const int nChars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pBuffer, nBytes, szWide, CHECKDLL_BUFFER_SIZE);
    if (nChars <= 0) return FALSE;
    strText = CString(szWide, nChars);
    return TRUE;
}

}  // namespace

// Returns FALSE for any refusal, load failure, conversion failure or crash. nResult and the item's
// installed version are written only on the path that returns TRUE.
BOOL CCatalogueContext::ComfirmInstalledApp(CUpdateInfo& item, int& nResult) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterApp::ComfirmInstalledApp");
    const CString strId = item.m_strID;
    const CString strPath = item.m_strCheckDll;
    const CString strVersion = item.m_strVersion;
    const CString strInstalledName = item.m_strInstalledName;
    if (strPath.IsEmpty()) {
        DLV_LOG_ERROR(kSource, kPrefix + CString(L"CheckDll is NULL.current product is:") + strId);
        return FALSE;
    }
    if (!FileExists(strPath)) {
        DLV_LOG_ERROR(kSource, kPrefix + CString(L"CheckDll does not exist.current product is:") + strId);
        return FALSE;
    }
    if (strVersion.IsEmpty()) {
        DLV_LOG_ERROR(kSource, kPrefix + CString(L"version is not found.current product is:") + strId);
        return FALSE;
    }

    DLV_LOG_TRACE(kSource, L"Info :CVelorixUpdaterApp::ComfirmInstalledApp CheckDll = " + strPath);
    // The signature is checked before loading because loading already runs the library's own code.
    if (!SignatureAllows(strPath, L"CVelorixUpdaterApp::ComfirmInstalledApp")) return FALSE;
    // Its imports are looked for beside it and in the system folder, never in the current folder.
    const CModule hLibrary(LoadLibraryBeside(strPath));
    CString strText;
    if (!hLibrary) {
        strText.Format(L"[%s] failed LoadLibrary[err=%d] path=%s", strId.GetString(), static_cast<int>(GetLastError()),
                       strPath.GetString());
        DLV_LOG_ERROR(kSource, kPrefix + strText);
        return FALSE;
    }

    // An InstalledName selects InstallcheckMSI, which also receives the name, instead of
    // Installcheck.
    const bool bMsi = !strInstalledName.IsEmpty();
    const auto pfnCheck = Export<PFN_INSTALLCHECK>(hLibrary.Get(), "Installcheck");
    // dwLookupError keeps the error of the first required export that is missing. It is read right
    // after each lookup, because the next call replaces the last error. getInstallVersion2 is
    // optional, so its absence is never recorded.
    DWORD dwLookupError = pfnCheck || bMsi ? 0 : GetLastError();
    const auto pfnCheckMsi = Export<PFN_INSTALLCHECKMSI>(hLibrary.Get(), "InstallcheckMSI");
    if (!pfnCheckMsi && bMsi) dwLookupError = GetLastError();
    const auto pfnVersion = Export<PFN_GETINSTALLVERSION>(hLibrary.Get(), "getInstallVersion");
    if (!pfnVersion && dwLookupError == 0) dwLookupError = GetLastError();
    const auto pfnVersion2 = Export<PFN_GETINSTALLVERSION2>(hLibrary.Get(), "getInstallVersion2");
    if ((bMsi ? !pfnCheckMsi : !pfnCheck) || !pfnVersion) {
        strText.Format(L"[%s] failed GetProcAddress[err=%d] path=%s", strId.GetString(), static_cast<int>(dwLookupError),
                       strPath.GetString());
        DLV_LOG_ERROR(kSource, kPrefix + strText);
        return FALSE;
    }

    int nProduced = 0;
    bool bNoMemory = false;
    // Names the text whose conversion the log reports. That is the version until the name's
    // conversion has been tried.
    const CString* pFailedText = &strVersion;
    std::unique_ptr<char[]> pVersion = ToAnsi(strVersion, nProduced, bNoMemory);
    std::unique_ptr<char[]> pName;
    // The name's conversion overwrites nProduced and bNoMemory. It runs only after the version has
    // converted.
    if (pVersion && bMsi) {
        pName = ToAnsi(strInstalledName, nProduced, bNoMemory);
        pFailedText = &strInstalledName;
    }
    if (bNoMemory) {
        DLV_LOG_ERROR(kSource, kPrefix + CString(L"failed new constructor.current product is:") + strId);
        return FALSE;
    }
    if (!pVersion || (bMsi && !pName)) {
        strText.Format(L"[%s] failed WideCharToMultiByte dwChar=%d lpWideCharStr=%s", strId.GetString(), nProduced,
                       pFailedText->GetString());
        DLV_LOG_ERROR(kSource, kPrefix + strText);
        return FALSE;
    }

    char szBufferA[CHECKDLL_BUFFER_SIZE] = {};
    char szBufferB[CHECKDLL_BUFFER_SIZE] = {};
    char szPrefix[CHECKDLL_PREFIX_SIZE] = {};
    // The version's first CHECKDLL_PREFIX_LENGTH bytes. Only getInstallVersion2 receives them.
    strncpy(szPrefix, pVersion.get(), CHECKDLL_PREFIX_LENGTH);
    int nCheck = 0;
    int nQuery = 0;
    // Tells whether the install check returned before a crash in the version query, so that its
    // result is still logged.
    bool bChecked = false;
    DWORD dwException = 0;
    // The lambda captures the locals by reference. RunContained waits for the thread to end, so
    // they outlive the call.
    const BOOL bReturned = RunContained(
        [&] {
            nCheck = bMsi ? pfnCheckMsi(pVersion.get(), "", pName.get()) : pfnCheck(pVersion.get(), "");
            bChecked = true;
            nQuery = pfnVersion2 ? pfnVersion2(szBufferA, szBufferB, szPrefix) : pfnVersion(szBufferA, szBufferB);
        },
        dwException);
    // Read at once, because RunContained sets the last error only when the thread could not be
    // created. The logging that follows could replace it.
    const DWORD dwContainedError = GetLastError();
    if (bChecked) {
        strText.Format(L"[%s] CheckDll->%s return=%d", strId.GetString(), bMsi ? L"InstallcheckMSI" : L"Installcheck",
                       nCheck);
        DLV_LOG_TRACE(kSource, L"Info :CVelorixUpdaterApp::ComfirmInstalledApp " + strText);
    }
    if (!bReturned && dwException == 0) {
        // Nothing ran: the library is not to blame.
        strText.Format(L"[%s] CheckDll not called: the thread for the check could not be created[err=%lu] path=%s",
                       strId.GetString(), static_cast<unsigned long>(dwContainedError), strPath.GetString());
        DLV_LOG_ERROR(kSource, kPrefix + strText);
        return FALSE;
    }
    if (!bReturned) {
        strText.Format(L"[%s] CheckDll crashed[code=0x%08lx] path=%s", strId.GetString(),
                       static_cast<unsigned long>(dwException), strPath.GetString());
        DLV_LOG_ERROR(kSource, kPrefix + strText);
        return FALSE;
    }
    nResult = nCheck;
    CString strInstalled;
    // When the query fails or the text does not convert, the item keeps its earlier installed
    // version.
    if (nQuery == CHECKDLL_VERSION_QUERY_OK && FromAnsi(szBufferB, strInstalled)) item.m_strInstalledVersion = strInstalled;
    return TRUE;
}
