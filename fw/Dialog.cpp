#include "fw/Dialog.h"

#include "fw/Handle.h"
#include "fw/ResourceHandle.h"

namespace {

// Marks the windows of modeless dialogs, which only our own loops otherwise give keyboard handling.
const wchar_t kModelessProp[] = L"DlvModelessDialog";
thread_local bool t_bInModelessFilter = false;

HWND ParentHandle(const CWnd* pParent) {
    return pParent ? pParent->m_hWnd : nullptr;
}

// While a modal loop runs, a key meant for a modeless dialog of the thread (a page shown in
// place of a hidden modal dialog) gets that dialog's keyboard handling: Tab, Enter, Esc.
// The modal loop's own IsDialogMessage calls this filter; the guard stops the nested call.
LRESULT CALLBACK ModelessKeyFilter(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == MSGF_DIALOGBOX && !t_bInModelessFilter) {
        MSG* pMsg = reinterpret_cast<MSG*>(lParam);
        if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && pMsg->hwnd) {
            const HWND hRoot = ::GetAncestor(pMsg->hwnd, GA_ROOT);
            if (hRoot && ::GetPropW(hRoot, kModelessProp)) {
                t_bInModelessFilter = true;
                const BOOL bHandled = ::IsDialogMessageW(hRoot, pMsg);
                t_bInModelessFilter = false;
                if (bHandled) return 1;
            }
        }
    }
    return ::CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

CDialog::~CDialog() {
    // The derived parts are gone by now, so an override could not run anyway: the window itself
    // is destroyed, as the base does it.
    if (m_hWnd && !m_bModal) DestroyOwnWindow();
}

INT_PTR CDialog::DoModal() {
    m_bModal = true;
    const CHook hKeyFilter(::SetWindowsHookExW(WH_MSGFILTER, ModelessKeyFilter, nullptr, ::GetCurrentThreadId()));
    const INT_PTR nResult = ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                              ParentHandle(m_pParentWnd), DialogProc,
                                              reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    m_bModal = false;
    return nResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    if (pParentWnd) m_pParentWnd = pParentWnd;
    m_bModal = false;
    const HWND hWnd = ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate),
                                           ParentHandle(m_pParentWnd), DialogProc, reinterpret_cast<LPARAM>(this));
    return hWnd ? TRUE : FALSE;
}

void CDialog::EndDialog(int nResult) {
    if (!m_hWnd) return;
    if (m_bModal) {
        ::EndDialog(m_hWnd, nResult);
    } else {
        DestroyWindow();
    }
}

BOOL CDialog::DestroyWindow() {
    return DestroyOwnWindow();
}

BOOL CDialog::DestroyOwnWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    CDialog* pDlg = nullptr;
    if (msg == WM_INITDIALOG) {
        pDlg = reinterpret_cast<CDialog*>(lParam);
        pDlg->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(pDlg));
        if (!pDlg->m_bModal) ::SetPropW(hWnd, kModelessProp, hWnd);
    } else {
        pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    if (!pDlg) return FALSE;
    const INT_PTR nResult = pDlg->Dispatch(msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        ::RemovePropW(hWnd, kModelessProp);
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        pDlg->m_hWnd = nullptr;
    }
    return nResult;
}

INT_PTR CDialog::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT lResult = 0;
    if (OnMessage(msg, wParam, lParam, lResult)) {
        if (msg == WM_INITDIALOG) return lResult;
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, lResult);
        return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    default:
        return FALSE;
    }
}
