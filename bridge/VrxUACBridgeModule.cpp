/*
 * Registers and unregisters the COM server from two REGISTRY script resources plus the type
 * library embedded in the module, and loads the type information the bridge objects use. Each
 * script's text is decoded as UTF-8, and MODULE and APPID are replaced with this module's path and
 * the application identifier. Registration stops at the first failing script. Unregistration runs
 * the scripts in reverse order, keeps going after a failure and reports the first one.
 */
#include "bridge/VrxUACBridgeModule.h"

#include "bridge/DlvUACBridge_h.h"
#include "bridge/RegistryScript.h"
#include "bridge/resource.h"
#include "fw/Handle.h"

#include <vector>

// This is the single module object that the bridge objects lock and ask for their type
// information.
CVrxUACBridgeModule g_module;

namespace {

const wchar_t kAppId[] = L"{CC03F7E7-69FE-4AC9-AF14-3FBAD5904289}";
const wchar_t kTypeLibKey[] = L"TypeLib\\{E209E33F-776A-4872-ACCF-29120C1177E9}\\1.0";

// Whether the key can be opened for reading; it is closed again before the answer is used.
bool KeyExists(HKEY hRoot, const wchar_t* pszKey) {
    HKEY hKeyRaw = nullptr;
    if (RegOpenKeyExW(hRoot, pszKey, 0, KEY_READ, &hKeyRaw) != ERROR_SUCCESS) return false;
    const CRegKey hKey(hKeyRaw);
    return true;
}

#ifdef _WIN64
// The type library's platform kind must match the build's pointer size for UnRegisterTypeLib to
// find the registration.
const SYSKIND kSysKind = SYS_WIN64;
#else
const SYSKIND kSysKind = SYS_WIN32;
#endif

}  // namespace

std::wstring CVrxUACBridgeModule::ModulePath() const {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        // A full buffer means the path may have been cut short, so the buffer doubles until the
        // path fits: a 300-character path fails at 260 and fits at 520. A zero length (an error)
        // gives an empty path.
        const DWORD nLength = GetModuleFileNameW(m_hInstance, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (nLength == 0) return std::wstring();
        if (nLength < buffer.size()) return std::wstring(buffer.data(), nLength);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring CVrxUACBridgeModule::LoadScript(UINT nId) const {
    const HRSRC hInfo = FindResourceW(m_hInstance, MAKEINTRESOURCEW(nId), L"REGISTRY");
    const HGLOBAL hData = hInfo ? LoadResource(m_hInstance, hInfo) : nullptr;
    const char* pText = hData ? static_cast<const char*>(LockResource(hData)) : nullptr;
    const int nBytes = pText ? static_cast<int>(SizeofResource(m_hInstance, hInfo)) : 0;
    if (nBytes <= 0) return std::wstring();
    // The resource text has no terminator, so its byte size is passed. The first call measures the
    // wide length and the second fills the string. A missing or empty resource gives an empty
    // script.
    std::wstring strText(MultiByteToWideChar(CP_UTF8, 0, pText, nBytes, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pText, nBytes, strText.data(), static_cast<int>(strText.size()));
    return strText;
}

HRESULT CVrxUACBridgeModule::RegisterServer() const {
    const CRegistryScript::Replacements replacements = {{L"MODULE", ModulePath()}, {L"APPID", kAppId}};
    for (const UINT nId : {IDR_VRXUACBRIDGE, IDR_THEUACBRIDGE}) {
        const HRESULT hr = CRegistryScript(LoadScript(nId), replacements).Register();
        if (FAILED(hr)) return hr;
    }
    CComPtr<ITypeLib> pTypeLib;
    // REGKIND_REGISTER loads the type library embedded in the module and registers it in the same
    // call.
    return LoadTypeLibEx(ModulePath().c_str(), REGKIND_REGISTER, pTypeLib.Receive());
}

HRESULT CVrxUACBridgeModule::UnregisterServer() const {
    const CRegistryScript::Replacements replacements = {{L"MODULE", ModulePath()}, {L"APPID", kAppId}};
    HRESULT hrResult = S_OK;
    for (const UINT nId : {IDR_THEUACBRIDGE, IDR_VRXUACBRIDGE}) {
        const HRESULT hr = CRegistryScript(LoadScript(nId), replacements).Unregister();
        // Only the first failure is kept, but every script is still run.
        if (FAILED(hr) && SUCCEEDED(hrResult)) hrResult = hr;
    }
    // A type library that is not registered (any more) is nothing to remove.
    if (!KeyExists(HKEY_CLASSES_ROOT, kTypeLibKey)) return hrResult;
    const HRESULT hr = UnRegisterTypeLib(LIBID_VrxUACBridgeLib, 1, 0, LOCALE_NEUTRAL, kSysKind);
    // A type-library failure is reported only when no script failed.
    return FAILED(hr) && SUCCEEDED(hrResult) ? hr : hrResult;
}

HRESULT CVrxUACBridgeModule::LoadTypeInfo(CComPtr<ITypeInfo>& pTypeInfo) const {
    CComPtr<ITypeLib> pTypeLib;
    // REGKIND_NONE reads the library from the module without touching the registry, so dispatch
    // works whether or not the server was registered; the library is loaded again on every call.
    const HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, pTypeLib.Receive());
    if (FAILED(hr)) return hr;
    return pTypeLib->GetTypeInfoOfGuid(IID_ITheUACBridge, pTypeInfo.Receive());
}
