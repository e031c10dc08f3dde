/*
 * Runs the update-check progress window on a thread of its own. InitInstance creates the
 * CGetFileListPropDlg, points its cancel pointer at m_bCancel, records the start tick and the two
 * window handles, then sets m_event so a waiting thread knows the window exists. ExitInstance
 * clears the handles, destroys the dialog and sets the same event again. EndThread posts WM_QUIT
 * and raises m_bQuit, which OnIdle turns into a fresh WM_QUIT when the first one was lost, then
 * blocks until the thread has ended.
 */
#include "ui/GetFileListDlg.h"

#include "app/support/WindowMessages.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"
#include "ui/DialogLayout.h"
#include "ui/UiContext.h"

namespace {
// The least time the window stays on the screen, so it never just flickers.
const DWORD kMinimumShowMs = 1000;
}  // namespace

CGetFileListPropDlg::CGetFileListPropDlg() : CDialog(IDD_GET_FILE_LIST) {}

CGetFileListPropDlg::~CGetFileListPropDlg() {
    // This goes through the overriding DestroyWindow, so destruction also waits out the minimum
    // show time.
    if (m_hWnd) DestroyWindow();
}

BOOL CGetFileListPropDlg::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap: a start of
    // 4294967000 and a current tick of 300 give 596 ms, so the call sleeps 404 ms more.
    const DWORD dwElapsed = GetTickCount() - m_dwStartTick;
    if (dwElapsed < kMinimumShowMs) Sleep(kMinimumShowMs - dwElapsed);
    return CDialog::DestroyWindow();
}

BOOL CGetFileListPropDlg::OnInitDialog() {
    if (m_pFont) ApplyDialogFont(m_hWnd, *m_pFont);
    const int nDpi = GetScreenDpiX();
    // HasUiContext is tested before UiContext is read, so the check also works when no context
    // exists. Only this DPI band above 96 and up to 120, together with this OS version string and
    // this language id, gets the window grown by 20 and the controls shifted.
    if (nDpi > 96 && nDpi <= 120 && HasUiContext() && UiContext().m_strOSVersion != L"5.1" &&
        GetUILanguageId() == 1041) {
        GrowWindow(m_hWnd, 20, 0);
        NudgeControl(m_hWnd, -1, 10, 0, 10, 0);
        NudgeControl(m_hWnd, IDCANCEL, 10, 0, 0, 0);
        NudgeControl(m_hWnd, IDC_GET_FILE_LIST_PROGRESS, 0, 0, 20, 0);
    }
    return TRUE;
}

void CGetFileListPropDlg::OnCancel() {
    m_bCanceled = 1;
    // Cancel only raises the two flags and keeps the button enabled; the window stays open until
    // the owner of the thread ends it.
    if (m_pCancelFlag) *m_pCancelFlag = 1;
    ::EnableWindow(GetDlgItem(IDCANCEL), TRUE);
}

BOOL CGetFileListPropDlg::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT&) {
    if (msg == WM_SET_FOREGROUND) SetForegroundEx(m_hWnd);
    return FALSE;
}

CGetFileListDlg::CGetFileListDlg() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    m_bAutoDelete = FALSE;
}

CGetFileListDlg::~CGetFileListDlg() {
    EndThread();
}

BOOL CGetFileListDlg::InitInstance() {
    m_bCancel = 0;
    m_pDlg = std::make_unique<CGetFileListPropDlg>();
    m_pDlg->m_pCancelFlag = &m_bCancel;
    m_pDlg->m_pFont = m_pFont;
    if (!m_pDlg->Create(IDD_GET_FILE_LIST)) return FALSE;
    // The tick is taken after Create, so the minimum show time counts from the moment the window
    // exists.
    m_pDlg->m_dwStartTick = GetTickCount();
    m_hDlg = m_pDlg->m_hWnd;
    m_hProgress = m_pDlg->GetDlgItem(IDC_GET_FILE_LIST_PROGRESS);
    // The event is set only after m_hDlg and m_hProgress hold their values, so a thread woken by
    // it can read them.
    SetEvent(m_event.Get());
    return TRUE;
}

BOOL CGetFileListDlg::OnIdle(LONG) {
    // A WM_QUIT posted before the loop ran is lost; the flag catches that case.
    if (m_bQuit == 1) PostThreadMessage(WM_QUIT, 0, 0);
    return FALSE;
}

int CGetFileListDlg::ExitInstance() {
    m_hProgress = nullptr;
    m_hDlg = nullptr;
    m_pDlg.reset();
    // The event is auto-reset, so this second signal wakes a second wait, which learns that the
    // dialog is gone.
    SetEvent(m_event.Get());
    return 0;
}

void CGetFileListDlg::EndThread() {
    const HANDLE hThread = GetThreadHandle();
    // Returns at once when the thread never started or has already ended, so a second call, such
    // as the one from the destructor, does nothing.
    if (!hThread || WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0) return;
    PostThreadMessage(WM_QUIT, 0, 0);
    // The flag is raised after the post: if the thread had no message queue yet, the post is lost
    // and OnIdle repeats it.
    m_bQuit = 1;
    WaitForSingleObject(hThread, INFINITE);
}
