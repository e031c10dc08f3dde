/*
 * Runs the detection dialog on a user-interface thread of its own. Start creates the thread and
 * blocks on the ready event until InitInstance has created the dialog and stored its window and
 * progress-bar handles, which the main thread then uses. The nested dialog writes Skip and a
 * confirmed Cancel into the thread object's atomic flags, which the main thread polls. End posts
 * WM_QUIT, sets m_bQuit so OnIdle posts a quit as well, and waits for the thread to exit.
 * ExitInstance then clears the handles and destroys the dialog, which stays up for at least one
 * second.
 */
#include "scanner/GetSerialNoDlg.h"

#include "app/support/MessageBox.h"
#include "fw/WinApp.h"
#include "scanner/ScannerContext.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"

#include <tuple>

// Shown for 300 ms gives a rest of 700 ms; shown for 1500 ms gives 0, since no rest is needed past
// the minimum.
DWORD DetectionDialogRestMs(DWORD dwShownMs) {
    constexpr DWORD kMinShownMs = 1000;
    return dwShownMs < kMinShownMs ? kMinShownMs - dwShownMs : 0;
}

// Dialog 5001: the text, a progress bar the main thread drives, and Skip.
class CGetSerialNoDlg::CGetSerialNoPropDlg : public CDialog {
public:
    CGetSerialNoPropDlg(std::atomic<int>* pSkipFlag, std::atomic<int>* pCancelFlag, const CFont* pFont)
        : CDialog(IDD_GET_SERIAL_NO), m_pSkipFlag(pSkipFlag), m_pCancelFlag(pCancelFlag), m_pFont(pFont) {}
    // ExitInstance's m_pDlg.reset() lands here, so the window is destroyed on the thread that
    // created it.
    ~CGetSerialNoPropDlg() override { DestroyWindow(); }

    // Destroys the window, not before it has been on screen for one second.
    BOOL DestroyWindow() {
        // A dialog whose Create failed, or one already destroyed, returns at once without
        // sleeping.
        if (!m_hWnd) return FALSE;
        // The unsigned subtraction gives the right elapsed time even when the tick count wraps
        // between start and end.
        Sleep(DetectionDialogRestMs(GetTickCount() - m_dwStartTick));
        return CDialog::DestroyWindow();
    }

    int m_bCanceled = 0;
    std::atomic<int>* m_pSkipFlag;
    std::atomic<int>* m_pCancelFlag;
    const CFont* m_pFont;
    DWORD m_dwStartTick = 0;

protected:
    BOOL OnInitDialog() override {
        if (m_pFont) ApplyDialogFont(m_hWnd, *m_pFont);
        AdjustForJapaneseXp();
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The button is disabled after the first press, so Skip can be sent only once; returning
        // TRUE keeps the base handler from seeing it.
        if (LOWORD(wParam) == IDC_GET_SERIAL_SKIP) {
            *m_pSkipFlag = 1;
            ::EnableWindow(GetDlgItem(IDC_GET_SERIAL_SKIP), FALSE);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    // Esc and the close box: ask before cancelling. The window is only hidden, as the
    // thread that owns it destroys it when it ends.
    void OnCancel() override {
        // No is the default button, and any answer other than Yes leaves the dialog running with
        // no flag set.
        if (ShowMessage(AfxGetApp(), nullptr, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                        MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, nullptr, 0, 0) != IDYES) {
            return;
        }
        m_bCanceled = 1;
        *m_pCancelFlag = 1;
        ShowWindow(SW_HIDE);
    }

private:
    // The Japanese text of Windows XP at 120 dpi needs a little more room.
    void AdjustForJapaneseXp() const {
        const HDC hdc = ::GetDC(m_hWnd);
        const int nDpi = ::GetDeviceCaps(hdc, LOGPIXELSX);
        ::ReleaseDC(m_hWnd, hdc);
        // The adjustment applies only above 96 and up to 120 dpi, on OS version "5.1" with UI
        // language 1041.
        if (nDpi <= 96 || nDpi > 120 || ScannerContext().m_strOSVersion != L"5.1" || GetUILanguageId() != 1041) return;
        RECT rcDlg = {};
        ::GetWindowRect(m_hWnd, &rcDlg);
        // The dialog grows 20 pixels; the text moves right 10 and grows 10, Skip moves right 10,
        // and the progress bar grows 20.
        MoveAndWiden(m_hWnd, rcDlg, 0, 20);
        for (const auto& [nId, nRight, nWider] : {std::tuple{IDC_GET_SERIAL_TEXT, 10, 10},
                                                  std::tuple{IDC_GET_SERIAL_SKIP, 10, 0},
                                                  std::tuple{IDC_GET_SERIAL_PROGRESS, 0, 20}}) {
            const CWnd control(GetDlgItem(nId));
            // Child rectangles are in the parent's client coordinates, as SetWindowPos expects for
            // child windows.
            MoveAndWiden(control, control.GetRectInParent(), nRight, nWider);
        }
    }
    // Moves a window from rc (its rectangle as SetWindowPos takes it) nRight pixels right, nWider wider.
    static void MoveAndWiden(HWND hWnd, const RECT& rc, int nRight, int nWider) {
        ::SetWindowPos(hWnd, nullptr, rc.left + nRight, rc.top, rc.right - rc.left + nWider, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

// The ready event is auto-reset and starts unsignalled; m_bAutoDelete is FALSE so the framework
// never deletes this object, which RunDetection keeps on its stack.
CGetSerialNoDlg::CGetSerialNoDlg(const CFont* pFont)
    : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_pFont(pFont) {
    m_bAutoDelete = FALSE;
}

CGetSerialNoDlg::~CGetSerialNoDlg() {
    // End is guarded by m_bEnded, so destroying the object after an explicit End does nothing
    // more.
    End();
}

BOOL CGetSerialNoDlg::Start() {
    // The wait ends when InitInstance sets the event after creating the dialog, or when
    // ExitInstance sets it as the thread ends.
    if (!m_event || !CreateThread()) return FALSE;
    WaitForSingleObject(m_event.Get(), INFINITE);
    return TRUE;
}

void CGetSerialNoDlg::End() {
    if (m_bEnded) return;
    m_bEnded = true;
    if (!GetThreadHandle()) return;
    PostThreadMessage(WM_QUIT, 0, 0);
    // m_bQuit makes OnIdle on the dialog thread post its own quit message.
    m_bQuit = 1;
    WaitForSingleObject(GetThreadHandle(), INFINITE);
    // Reset happens only after the thread has ended, so ExitInstance's SetEvent cannot use a
    // closed handle.
    m_event.Reset();
}

BOOL CGetSerialNoDlg::InitInstance() {
    m_bSkip = 0;
    m_bCancel = 0;
    m_pDlg = std::make_unique<CGetSerialNoPropDlg>(&m_bSkip, &m_bCancel, m_pFont);
    // On failure the event is not set here; only ExitInstance can release Start.
    if (!m_pDlg->Create(IDD_GET_SERIAL_NO)) return FALSE;
    m_pDlg->m_dwStartTick = GetTickCount();
    m_hDlg = m_pDlg->m_hWnd;
    m_hProgress = m_pDlg->GetDlgItem(IDC_GET_SERIAL_PROGRESS);
    // The event is set after both handles are stored, so Start's caller reads them already filled
    // in.
    SetEvent(m_event.Get());
    return TRUE;
}

BOOL CGetSerialNoDlg::OnIdle(LONG lCount) {
    if (m_bQuit == 1) PostQuitMessage(0);
    return CWinThread::OnIdle(lCount);
}

int CGetSerialNoDlg::ExitInstance() {
    m_hDlg = nullptr;
    m_hProgress = nullptr;
    m_pDlg.reset();
    SetEvent(m_event.Get());
    return CWinThread::ExitInstance();
}
