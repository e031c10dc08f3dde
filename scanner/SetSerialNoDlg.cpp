/*
 * A modal dialog that asks whether the serial number is chosen automatically or typed in.
 * OnInitDialog starts with automatic selected and the edit disabled, and OnCommand enables the
 * edit only when the manual radio is clicked. OnOK reads the controls through UpdateData(TRUE). It
 * accepts the automatic choice at once, and a typed number only when ClassifySerialNo gives 10.
 * OnCancel closes only after the user confirms, and sets m_bCanceled first.
 */
#include "scanner/SetSerialNoDlg.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "fw/WinApp.h"
#include "scanner/ScannerContext.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"

namespace {
const wchar_t kSource[] = L"SetSerialNoDlg";
// The most characters the serial-number edit accepts; UpdateData(FALSE) applies it.
const int kMaxSerialLength = 10;
}  // namespace

CSetSerialNoDlg::CSetSerialNoDlg() : CDialog(IDD_SET_SERIAL_NO) {}

void CSetSerialNoDlg::UpdateData(BOOL bSaveAndValidate) {
    if (bSaveAndValidate) {
        // 1 means manual, 0 automatic; the edit's text is read either way.
        m_nSelect = ::IsDlgButtonChecked(m_hWnd, IDC_SERIAL_MANUAL) == BST_CHECKED ? 1 : 0;
        m_strSerialNo = GetDlgItemText(IDC_SERIAL_NUMBER);
    } else {
        ::CheckRadioButton(m_hWnd, IDC_SERIAL_AUTOMATIC, IDC_SERIAL_MANUAL,
                           m_nSelect == 1 ? IDC_SERIAL_MANUAL : IDC_SERIAL_AUTOMATIC);
        ::SendDlgItemMessageW(m_hWnd, IDC_SERIAL_NUMBER, EM_LIMITTEXT, kMaxSerialLength, 0);
        SetDlgItemText(IDC_SERIAL_NUMBER, m_strSerialNo);
    }
}

BOOL CSetSerialNoDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CSetSerialNoDlg::OnInitDialog");
    ApplyDialogFont(m_hWnd, ScannerContext().m_fontDialog);
    // Automatic is the starting choice, so the edit is disabled to match it until the manual radio
    // is clicked.
    m_nSelect = 0;
    ::EnableWindow(GetDlgItem(IDC_SERIAL_NUMBER), FALSE);
    m_bCanceled = 0;
    // Comes after m_nSelect is set, so that the radio buttons show the automatic choice.
    UpdateData(FALSE);
    SetForegroundEx(m_hWnd);
    return TRUE;
}

BOOL CSetSerialNoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SERIAL_AUTOMATIC) {
        ::EnableWindow(GetDlgItem(IDC_SERIAL_NUMBER), FALSE);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SERIAL_MANUAL) {
        const HWND hEdit = GetDlgItem(IDC_SERIAL_NUMBER);
        ::EnableWindow(hEdit, TRUE);
        ::SetFocus(hEdit);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSetSerialNoDlg::OnOK() {
    UpdateData(TRUE);
    // The automatic choice needs no typed number.
    if (m_nSelect == 0) {
        CDialog::OnOK();
        return;
    }
    CWinApp* pApp = AfxGetApp();
    // An empty typed number is refused and the dialog stays open.
    if (m_strSerialNo.IsEmpty()) {
        ShowMessage(pApp, m_hWnd, IDS_CAPTION, IDS_MSG_SERIAL_EMPTY, MB_ICONSTOP, nullptr, 0, 0);
        return;
    }
    // Only new-form serial numbers can be typed.
    if (CScannerContext::ClassifySerialNo(m_strSerialNo) == 10) {
        CDialog::OnOK();
        return;
    }
    ShowMessage(pApp, m_hWnd, IDS_CAPTION, IDS_MSG_SERIAL_WRONG, MB_ICONSTOP, nullptr, 0, 0);
}

void CSetSerialNoDlg::OnCancel() {
    // The question has no owner window and defaults to No; any answer but Yes keeps the dialog
    // open.
    if (ShowMessage(AfxGetApp(), nullptr, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                    MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, nullptr, 0, 0) != IDYES) {
        return;
    }
    m_bCanceled = 1;
    CDialog::OnCancel();
}
