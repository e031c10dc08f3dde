// Masking: while this program works, the setup-manager or online-update window waiting for it
// is disabled and given a hidden window of this program as an owned window. The hidden window
// runs on a thread of its own, so that it has a message loop whatever the program's dialogs do.
#include "setupmgr/WndFunc.h"
#include "setupmgr/WndTitles.h"

namespace {

const wchar_t kDummyClass[] = L"zorv_Dralvex_dummyWnd";
constexpr DWORD kDummyThreadEndMs = 5000;

struct _MaskKind {
    UINT nTitleId;
    const wchar_t* pszProductId;
};

// Indexed by the MASK_ kinds.
const _MaskKind kMaskKinds[] = {
    {WndTitle::SETUPMAN_ZORV, L"PROD_SETUPMAN_ZORV"}, {WndTitle::SETUPMAN_QL, L"PROD_SETUPMAN_QL"},
    {WndTitle::SETUPMAN_QUILLET, L"PROD_SETUPMAN_QUILLET"}, {WndTitle::SETUPMAN_VQ, L"PROD_SETUPMAN_VQ"},
    {WndTitle::OLU, L"PROD_OLU"}, {WndTitle::OLU_QL, L"PROD_OLUQL"},
};
// The online-update tools first: a tool started from the setup manager sits above it.
const int kMaskOrder[] = {MASK_OLU, MASK_OLU_QL, MASK_SETUPMAN_ZORV, MASK_SETUPMAN_QL, MASK_SETUPMAN_QUILLET,
                          MASK_SETUPMAN_VQ};

LRESULT CALLBACK DummyWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CREATE:
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}

// The dummy window's thread: the parameter is where the window is published while it exists.
DWORD WINAPI DummyWindowThread(LPVOID pParam) {
    auto* pDummyWnd = static_cast<std::atomic<HWND>*>(pParam);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DummyWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = kDummyClass;
    RegisterClassExW(&wc);  // fails harmlessly when an earlier mask registered it
    const HWND hWnd = CreateWindowExW(0, kDummyClass, kDummyClass, WS_DISABLED | WS_OVERLAPPEDWINDOW, 0, 0, 1, 1,
                                      nullptr, nullptr, wc.hInstance, nullptr);
    if (!hWnd) return 0;
    *pDummyWnd = hWnd;
    ShowWindow(hWnd, SW_HIDE);
    UpdateWindow(hWnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    *pDummyWnd = nullptr;
    if (IsWindow(hWnd)) DestroyWindow(hWnd);
    return 1;
}

}  // namespace

void WndFunc::SetMask() {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :SetMask()");
    m_hMaskedWnd = nullptr;
    for (const int iKind : kMaskOrder) {
        if (HWND hWnd = SetMaskSub(iKind)) {
            WriteFuncLog(FUNCLOG_TRACE, kMaskKinds[iKind].pszProductId);
            m_hMaskedWnd = hWnd;
            break;
        }
    }
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:SetMask()");
}

HWND WndFunc::SetMaskSub(int iKind) {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :SetMaskSub()");
    CString strTitle;
    strTitle.LoadString(kMaskKinds[iKind].nTitleId);
    WriteFuncLogFormat(FUNCLOG_TRACE, L"szTitle=%s", strTitle);
    const HWND hWnd = SearchWndParent(strTitle);
    if (!hWnd) {
        WriteFuncLog(FUNCLOG_ERROR, L"SearchWndParent() returns NULL.");
        return nullptr;
    }
    if (!m_hDummyThread) {
        m_hDummyThread.Reset(CreateThread(nullptr, 0, DummyWindowThread, &m_hDummyWnd, 0, nullptr));
    }
    // Until the window exists, or its thread ended without one.
    while (m_hDummyThread && !m_hDummyWnd && WaitForSingleObject(m_hDummyThread.Get(), 100) == WAIT_TIMEOUT) {
    }

    WriteFuncLog(FUNCLOG_TRACE, L"IN :SetMaskParent()");
    if (const HWND hDummy = m_hDummyWnd) {
        SetWindowLongPtrW(hDummy, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(hWnd));
        EnableWindow(hWnd, FALSE);
        WriteFuncLog(FUNCLOG_TRACE, L"Masked.");
    }
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:SetMaskParent()");
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:SetMaskSub()");
    return hWnd;
}

void WndFunc::FreeMask() {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :FreeMask()");
    const HWND hDummy = m_hDummyWnd;
    if (m_hMaskedWnd && hDummy) EnableWindow(m_hMaskedWnd, TRUE);
    // The dummy window's procedure answers WM_DESTROY by ending its thread's message loop.
    if (hDummy) SendMessageW(hDummy, WM_DESTROY, 0, 0);
    if (m_hDummyThread) {
        WaitForSingleObject(m_hDummyThread.Get(), kDummyThreadEndMs);
        m_hDummyThread.Reset();
    }
    m_hMaskedWnd = nullptr;
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:FreeMask()");
}
