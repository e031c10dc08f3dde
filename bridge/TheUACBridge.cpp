/*
 * Implements a COM object whose dispatch interface starts an installer and optionally waits for
 * it, opens a program through the shell and waits for it, or tests whether a new file can be
 * created at a path. CreateInstance builds the object, which may be aggregated; an embedded inner
 * unknown answers interface queries and counts references, deleting the object at zero. Each
 * object holds a module lock for its lifetime. The IDispatch methods load the type information
 * from the module on every call and leave argument unpacking and the call itself to
 * DispGetIDsOfNames and DispInvoke. The three bridge methods return only S_OK, 1 or the
 * reboot-required code.
 */
#include "bridge/TheUACBridge.h"

#include "bridge/VrxUACBridgeModule.h"
#include "fw/Handle.h"
#include "fw/Process.h"

#include <shellapi.h>

#include <new>

namespace {

// Results of the methods: HRESULTs with the severity bit clear.
const HRESULT BRIDGE_FAILED = 1;
// An installer's reboot-required exit code is passed through as the result; it is still a success
// HRESULT, because SUCCEEDED tests only the sign bit.
const HRESULT BRIDGE_REBOOT_REQUIRED = ERROR_SUCCESS_REBOOT_REQUIRED;  // 3010

// A null BSTR means an empty string in COM, so callers may pass null and the Win32 calls still get
// a valid empty C string.
const wchar_t* TextOrEmpty(BSTR bstr) {
    return bstr ? bstr : L"";
}

}  // namespace

HRESULT CTheUACBridge::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // When aggregated, the outer object may only ask for IUnknown: it must hold the inner unknown
    // and not a delegating interface.
    if (pOuter && !IsEqualIID(riid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    // The nothrow form turns allocation failure into E_OUTOFMEMORY, so no C++ exception crosses
    // the COM boundary.
    CTheUACBridge* pObject = new (std::nothrow) CTheUACBridge(pOuter);
    if (!pObject) return E_OUTOFMEMORY;
    // The reference held during the query keeps the object alive if the query fails.
    pObject->m_inner.AddRef();
    const HRESULT hr = pObject->m_inner.QueryInterface(riid, ppv);
    // Drops the creation reference, so the reference the query handed to the caller is the one
    // that keeps the object alive.
    pObject->m_inner.Release();
    return hr;
}

// The controlling unknown is the outer object when aggregated, otherwise the object's own inner
// unknown.
CTheUACBridge::CTheUACBridge(IUnknown* pOuter) : m_pControl(pOuter ? pOuter : &m_inner) {
    // Each object locks the module once, and the destructor's Unlock balances it.
    g_module.Lock();
}

CTheUACBridge::~CTheUACBridge() {
    g_module.Unlock();
}

// IUnknown is answered with the inner unknown itself, and IDispatch and ITheUACBridge with the
// object's dual interface. Each pointer handed out is AddRef'd through the interface it points to.
STDMETHODIMP CTheUACBridge::CInnerUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown)) {
        *ppv = static_cast<IUnknown*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_ITheUACBridge)) {
        *ppv = static_cast<ITheUACBridge*>(m_pOwner);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CTheUACBridge::CInnerUnknown::AddRef() {
    return ++m_nRefs;
}

// The count is copied before any delete. At zero the owner is deleted, and this embedded unknown
// goes with it, so no member may be read afterwards.
STDMETHODIMP_(ULONG) CTheUACBridge::CInnerUnknown::Release() {
    const ULONG nRefs = --m_nRefs;
    if (nRefs == 0) delete m_pOwner;
    return nRefs;
}

STDMETHODIMP CTheUACBridge::GetTypeInfoCount(UINT* pctinfo) {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CTheUACBridge::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (!ppTInfo) return E_POINTER;
    *ppTInfo = nullptr;
    // Only index 0 exists, to match the count GetTypeInfoCount reports.
    if (iTInfo != 0) return DISP_E_BADINDEX;
    CComPtr<ITypeInfo> pTypeInfo;
    const HRESULT hr = g_module.LoadTypeInfo(pTypeInfo);
    if (FAILED(hr)) return hr;
    *ppTInfo = pTypeInfo.Get();
    (*ppTInfo)->AddRef();
    return S_OK;
}

STDMETHODIMP CTheUACBridge::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    // IDispatch reserves riid and requires IID_NULL.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    CComPtr<ITypeInfo> pTypeInfo;
    const HRESULT hr = g_module.LoadTypeInfo(pTypeInfo);
    if (FAILED(hr)) return hr;
    return DispGetIDsOfNames(pTypeInfo.Get(), rgszNames, cNames, rgDispId);
}

STDMETHODIMP CTheUACBridge::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                   VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    CComPtr<ITypeInfo> pTypeInfo;
    const HRESULT hr = g_module.LoadTypeInfo(pTypeInfo);
    if (FAILED(hr)) return hr;
    // DispInvoke unpacks the DISPPARAMS from the type information and calls the matching vtable
    // method of this object.
    return DispInvoke(static_cast<ITheUACBridge*>(this), pTypeInfo.Get(), dispIdMember, wFlags, pDispParams,
                      pVarResult, pExcepInfo, puArgErr);
}

// Without waiting, a started process is S_OK. When waiting, exit code 0 gives S_OK and 3010 gives
// the reboot result. Any other exit code, or an end other than a normal exit, gives 1.
STDMETHODIMP CTheUACBridge::InstallApp(BSTR sInstallPath, BSTR sIssPath, VARIANT_BOOL bWait) {
    // The command line is the new process's whole command line.
    ProcessStart start;
    start.pszApplication = TextOrEmpty(sInstallPath);
    start.pszCommandLine = TextOrEmpty(sIssPath);
    start.wShowWindow = SW_SHOW;
    start.bInheritHandles = TRUE;
    start.dwCreationFlags = NORMAL_PRIORITY_CLASS;
    CProcess process;
    if (!process.Start(start)) return BRIDGE_FAILED;
    // VARIANT_FALSE is 0; any other value, VARIANT_TRUE (-1) included, waits without a time limit.
    if (bWait == VARIANT_FALSE) return S_OK;

    DWORD dwExitCode = 0;
    if (process.Wait(INFINITE, dwExitCode) != ProcessEnd::Exited) return BRIDGE_FAILED;
    if (dwExitCode == 0) return S_OK;
    if (dwExitCode == ERROR_SUCCESS_REBOOT_REQUIRED) return BRIDGE_REBOOT_REQUIRED;
    return BRIDGE_FAILED;
}

// The program is opened through the shell with a hidden window, and the result is S_OK whether or
// not the launch succeeded.
STDMETHODIMP CTheUACBridge::CallApp(BSTR sAppPath, BSTR bsCmdLine, BSTR sAppFolder) {
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    // NOCLOSEPROCESS asks the shell for the process handle; FLAG_NO_UI suppresses the shell's
    // error dialogs.
    sei.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    sei.lpFile = TextOrEmpty(sAppPath);
    sei.lpParameters = TextOrEmpty(bsCmdLine);
    sei.lpDirectory = sAppFolder && *sAppFolder ? sAppFolder : nullptr;  // none: the bridge's own folder
    sei.nShow = SW_HIDE;
    // The shell can succeed without giving a process handle, so the wait happens only when there
    // is one.
    if (ShellExecuteExW(&sei) && sei.hProcess) {
        // The handle is closed when it leaves this scope, after the wait.
        const CHandle hProcess(sei.hProcess);
        WaitForSingleObject(hProcess.Get(), INFINITE);
    }
    return S_OK;
}

// The path is used as given for a new file. The file is opened exclusively and removed again when
// its handle closes at the end of this method.
STDMETHODIMP CTheUACBridge::CheckFolderAccess(BSTR sFolderPath) {
    // CREATE_NEW: a file that already has the name is neither replaced nor deleted.
    const CHandle hFile(CreateFileW(TextOrEmpty(sFolderPath), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    // Any failure to create the file, an existing file of that name included, gives 1.
    return hFile ? S_OK : BRIDGE_FAILED;
}
