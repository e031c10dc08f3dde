/*
 * Walks the user through the licences of the download list, one page for each package that has a
 * licence URL, skipping the others. m_nLicenseIndex marks the page. EULAUpdate finds the first
 * page. RTFSetup downloads the licence when no file is recorded yet and streams it into both the
 * visible rich edit and a second control used for printing. ShowPage then enables the page. Next
 * and Back step the index over packages without a licence. Back before the first page returns to
 * the main dialog, and Next after the last one hides this dialog and opens the download dialog.
 * Any download or read failure shows a message and posts the end-of-run request to the parent.
 */
#include "ui/LicenseDlg.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "fw/Handle.h"
#include "fw/StdioFile.h"
#include "fw/WinApp.h"
#include "resources/resource.h"
#include "transfer/HttpDownload.h"
#include "ui/DialogLayout.h"
#include "ui/DownloadDlg.h"
#include "ui/TaskbarButton.h"
#include "ui/UiContext.h"

#include <cwchar>
#include <memory>

namespace {
const wchar_t kSource[] = L"LicenseDlg";

// UpdateLicense results besides the download's own.
enum { LICENSE_UNREADABLE = 4, LICENSE_BAD_INDEX = 10 };

// A licence may be longer than a rich edit's default limit of 32,767 characters.
const LPARAM kTextLimit = 0x7FFFFFFE;

// The page controls EnableLicenseControls switches together (Next follows its own rule).
const int kPageControls[] = {IDC_LICENSE_HEADING, IDC_LICENSE_INSTRUCTION, IDC_LICENSE_TEXT,
                             IDC_LICENSE_ACCEPT,  IDC_LICENSE_DECLINE,     IDC_LICENSE_PRINT,
                             IDC_LICENSE_BACK,    IDC_LICENSE_CANCEL};

// Feeds the rich edit the next block of the open file; a read error stops the stream.
DWORD CALLBACK ReadFileBlock(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb) {
    // Read may return fewer bytes than asked. A count of 0 with result 0 ends the stream at the
    // end of the file, while the result 1 after an exception stops it and ends up in es.dwError.
    try {
        *pcb = static_cast<LONG>(reinterpret_cast<CStdioFile*>(dwCookie)->Read(pbBuff, static_cast<UINT>(cb)));
        return 0;
    } catch (const CFileException&) {
        *pcb = 0;
        return 1;
    }
}

// Replaces the control's text with the RTF file at strPath (embedded objects left out).
// FALSE when the file cannot be opened or read.
BOOL StreamRtfFile(const CRichEditCtrl& rich, const CString& strPath) {
    CStdioFile file;
    // shareDenyWrite lets other readers open the file but no writer while the licence is streamed.
    if (!file.Open(strPath, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
    EDITSTREAM es = {};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
    es.pfnCallback = ReadFileBlock;
    // SF_RTFNOOBJS replaces the whole content with the parsed RTF. Success is judged only by
    // es.dwError, so an empty file read without error counts as a success.
    rich.StreamIn(SF_RTFNOOBJS, es);
    file.Close();
    return es.dwError == 0;
}

// The one-shot thread: the first page is prepared once the dialog is on the screen.
DWORD WINAPI SendEulaUpdate(LPVOID pParam) {
    ::SendMessageW(static_cast<HWND>(pParam), WM_EULA_UPDATE, 0, 0);
    return 0;
}
}  // namespace

// Shared by every instance: it stays 1 until the first licence dialog of the process has made its
// extra hide, and is 0 from then on.
int CLicenseDlg::s_bFirstErase = 1;

CLicenseDlg::CLicenseDlg(CWnd* pParent) : CDialog(IDD_LICENSE, pParent), m_pParent(pParent) {}

void CLicenseDlg::SetDownloadList(CArray<CUpdateInfo>* pDownloadList) {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::SetDownloadList");
    m_pDownloadList = pDownloadList;
}

BOOL CLicenseDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::OnInitDialog");
    if (HasUiContext()) ApplyDialogFont(m_hWnd, UiContext().m_fontDialog);
    GiveTaskbarButton(m_hWnd);
    m_richLicense.Attach(GetDlgItem(IDC_LICENSE_TEXT));
    m_richPrint.Attach(GetDlgItem(IDC_LICENSE_PRINT_COPY));
    m_btnBack.Attach(GetDlgItem(IDC_LICENSE_BACK));
    m_btnNext.Attach(GetDlgItem(IDC_LICENSE_NEXT));
    m_btnCancel.Attach(GetDlgItem(IDC_LICENSE_CANCEL));
    m_btnAccept.Attach(GetDlgItem(IDC_LICENSE_ACCEPT));
    m_richLicense.SendMessage(EM_EXLIMITTEXT, 0, kTextLimit);
    m_richPrint.SendMessage(EM_EXLIMITTEXT, 0, kTextLimit);

    // Each page starts with Decline checked and Next disabled.
    SetChoice(FALSE);
    // Nothing can be accepted or passed before the first licence is on the page.
    EnableLicenseControls(FALSE);

    const CString strOSVersion = HasUiContext() ? UiContext().m_strOSVersion : CString();
    const int nDpi = GetScreenDpiX();
    // This layout change applies only to this DPI band, an OS version other than "5.1" and the
    // language id 1031.
    if (nDpi >= 97 && nDpi <= 120 && strOSVersion != L"5.1" && GetUILanguageId() == 1031) {
        NudgeControl(m_hWnd, IDC_LICENSE_ACCEPT, 0, 0, 25, 0);
        NudgeControl(m_hWnd, IDC_LICENSE_DECLINE, 0, 0, 30, 0);
        NudgeControl(m_hWnd, IDC_LICENSE_PRINT, 35, 0, 0, 0);
    }

    CenterWindow();
    AdjustDialogWindow(m_hWnd);
    ShowWindow(SW_SHOW);
    // The first licence dialog of the run ends this show hidden, at its first background erase.
    // That erase may come later than this on a busy system, after the creator's show, and would
    // then hide the dialog for good: when it has not come yet, the hide is made here.
    if (s_bFirstErase == 1) {
        s_bFirstErase = 0;
        ShowWindow(SW_HIDE);
    }

    // The worker sends the update with SendMessage, so EULAUpdate runs on the dialog's own thread
    // once its message loop pumps, after OnInitDialog has returned. If the thread cannot be
    // created, a posted message gives the same order.
    const CHandle hThread(::CreateThread(nullptr, 0, SendEulaUpdate, m_hWnd, 0, nullptr));
    if (!hThread) PostMessage(WM_EULA_UPDATE);
    // FALSE stops the dialog manager from setting the focus; ShowPage later puts it on Decline.
    return FALSE;
}

BOOL CLicenseDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    if (msg == WM_EULA_UPDATE) {
        lResult = EULAUpdate();
        return TRUE;
    }
    if (msg == WM_ERASEBKGND && s_bFirstErase == 1) {
        // The show made inside OnInitDialog ends hidden; the creator's show makes the dialog visible.
        s_bFirstErase = 0;
        ShowWindow(SW_HIDE);
        lResult = TRUE;
        return TRUE;
    }
    return FALSE;
}

BOOL CLicenseDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Notifications other than clicks are not handled here and do not reach the base handler.
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
    case IDC_LICENSE_ACCEPT:
        SetChoice(TRUE);
        return TRUE;
    case IDC_LICENSE_DECLINE:
        SetChoice(FALSE);
        return TRUE;
    case IDC_LICENSE_PRINT:
        DoPrint();
        return TRUE;
    case IDC_LICENSE_NEXT:
        OnButtonNext();
        return TRUE;
    case IDC_LICENSE_BACK:
        OnButtonPrev();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

// Enter presses the default button only while it is enabled, that is after "I accept".
void CLicenseDlg::OnOK() {
    if (::IsWindowEnabled(m_btnNext)) OnButtonNext();
}

void CLicenseDlg::OnCancel() {
    OnButtonCancel();
}

void CLicenseDlg::EnableLicenseControls(BOOL bEnable) {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::EnableLicenseControls");
    // Next is not in kPageControls: enabling leaves it as SetChoice last set it, and disabling
    // always turns it off.
    for (const int nId : kPageControls) ::EnableWindow(GetDlgItem(nId), bEnable);
    if (!bEnable) m_btnNext.EnableWindow(FALSE);
}

void CLicenseDlg::SetChoice(BOOL bAccept) {
    // Accept and Decline are kept opposite by hand, and Next can be used only while Accept is
    // checked.
    m_btnAccept.SetCheck(bAccept ? BST_CHECKED : BST_UNCHECKED);
    CButton decline;
    decline.Attach(GetDlgItem(IDC_LICENSE_DECLINE));
    decline.SetCheck(bAccept ? BST_UNCHECKED : BST_CHECKED);
    m_btnNext.EnableWindow(bAccept);
}

BOOL CLicenseDlg::HasLicense(int nIndex) const {
    // A package has a licence page only when its m_strLicenseURL is not empty, and an index
    // outside the list counts as none. m_pDownloadList must be set before any page method runs.
    return nIndex >= 0 && nIndex < m_pDownloadList->GetSize() && !m_pDownloadList->GetAt(nIndex).m_strLicenseURL.IsEmpty();
}

void CLicenseDlg::ShowPage() {
    EnableLicenseControls(TRUE);
    ::SetFocus(GetDlgItem(IDC_LICENSE_DECLINE));
    // In automatic mode the main dialog was never shown: no way back to it from the first page.
    bool bFirstPage = true;
    // bFirstPage stays true only when no earlier package has a licence, so the check holds however
    // many packages without one come first.
    for (int i = 0; i < m_nLicenseIndex; ++i) {
        if (HasLicense(i)) bFirstPage = false;
    }
    if (m_bAutoStart == 1 && bFirstPage) {
        m_btnBack.EnableWindow(FALSE);
        m_btnNext.SetShield(TRUE);
    }
    m_nShownIndex = m_nLicenseIndex;
}

LRESULT CLicenseDlg::EULAUpdate() {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::EULAUpdate");
    EnableLicenseControls(FALSE);
    while (m_nLicenseIndex < m_pDownloadList->GetSize() && !HasLicense(m_nLicenseIndex)) ++m_nLicenseIndex;
    RTFSetup();
    ShowPage();
    return 0;
}

void CLicenseDlg::ShowFailure(UINT nMessageId) {
    // The message is owned by this dialog's window, so it is modal to the licence page.
    ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, nMessageId, MB_ICONHAND, nullptr, 0, 0);
}

void CLicenseDlg::EndRun() {
    // Without a parent, a failure shows its message but the run does not end from here.
    if (m_pParent) m_pParent->PostMessage(WM_ONLINEUPDATE_CLOSE);
}

void CLicenseDlg::RTFSetup() {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::RTFSetup");
    const wchar_t kUnreadable[] = L"Error:CLicenseDlg::RTFSetup:Failed to read the rtf file.";
    if (m_nLicenseIndex < 0 || m_nLicenseIndex >= m_pDownloadList->GetSize()) {
        // No package has a licence: nothing can be accepted.
        ShowFailure(IDS_MSG_LICENSE_UNREADABLE);
        DLV_LOG_ERROR(kSource, kUnreadable);
        EndRun();
        return;
    }
    if (m_pDownloadList->GetAt(m_nLicenseIndex).m_strLicenseFile.IsEmpty()) {
        // With no local file yet, the licence is downloaded first. Each download error has its own
        // message, and any other code, LICENSE_BAD_INDEX included, ends the run without a message.
        switch (UpdateLicense(TRUE, m_nLicenseIndex)) {
        case DL_OK:
            break;
        case DL_ERR_CONNECT:
            ShowFailure(IDS_MSG_CONNECT_FAILED);
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::RTFSetup:Failed to connect to the server.");
            EndRun();
            return;
        case DL_ERR_REFUSED:
            ShowFailure(IDS_MSG_ACCESS_REFUSED);
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::RTFSetup:The server refused access.");
            EndRun();
            return;
        case DL_ERR_FILE:
            ShowFailure(IDS_MSG_DOWNLOAD_FAILED);
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::RTFSetup:Failed to download the file.");
            EndRun();
            return;
        case LICENSE_UNREADABLE:
            ShowFailure(IDS_MSG_LICENSE_UNREADABLE);
            DLV_LOG_ERROR(kSource, kUnreadable);
            EndRun();
            return;
        default:
            EndRun();
            return;
        }
    } else if (UpdateLicense(FALSE, m_nLicenseIndex) == LICENSE_UNREADABLE) {
        ShowFailure(IDS_MSG_LICENSE_UNREADABLE);
        DLV_LOG_ERROR(kSource, kUnreadable);
        EndRun();
        return;
    }
    // ReadRtfToPrintCtrl returns TRUE on failure, so this branch is the error case.
    if (ReadRtfToPrintCtrl(m_pDownloadList->GetAt(m_nLicenseIndex).m_strLicenseFile)) {
        ShowFailure(IDS_MSG_LICENSE_UNREADABLE);
        DLV_LOG_ERROR(kSource, kUnreadable);
        EndRun();
    }
}

int CLicenseDlg::UpdateLicense(BOOL bDownload, int nIndex) {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::UpdateLicense");
    // LICENSE_BAD_INDEX is separate from the download codes, so callers can tell a bad index apart
    // from a download failure.
    if (nIndex < 0 || nIndex >= m_pDownloadList->GetSize()) return LICENSE_BAD_INDEX;
    if (bDownload) {
        // The method works on a copy of the item and writes it back with SetAt only after a
        // successful download. A failed download leaves m_strLicenseFile empty, so the next visit
        // downloads again.
        CUpdateInfo info = m_pDownloadList->GetAt(nIndex);
        const CString strSavePath = HasUiContext() ? UiContext().m_strSavePath : CString();
        CString strSaved;
        const int nResult = CHttpDownLoad::DownloadFile(DLKIND_FILE, strSaved, strSavePath, info.m_strLicenseURL, nIndex,
                                                        m_hWnd, nullptr, CString());
        if (nResult != DL_OK) {
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::UpdateLicense:Failed to download the file");
            return nResult;
        }
        info.m_strLicenseFile = strSaved;
        m_pDownloadList->SetAt(nIndex, info);
    }
    if (!StreamRtfFile(m_richLicense, m_pDownloadList->GetAt(nIndex).m_strLicenseFile)) {
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::UpdateLicense:Failed to read rtf file");
        return LICENSE_UNREADABLE;
    }
    // A start of -1 removes the selection, so the freshly loaded text shows no highlight.
    m_richLicense.SetSel(-1, 0);
    return 0;
}

// The result is inverted: TRUE means the file could not be opened or read, FALSE means the print
// control holds it.
BOOL CLicenseDlg::ReadRtfToPrintCtrl(const CString& strPath) {
    DLV_LOG_TRACE(kSource, L"Start:CLicenseDlg::ReadRtfToPrintCtrl");
    if (!StreamRtfFile(m_richPrint, strPath)) {
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::ReadRtfToPrintCtrl:Failed to read rtf file");
        DLV_LOG_TRACE(kSource, L"End  :CLicenseDlg::ReadRtfToPrintCtrl");
        return TRUE;
    }
    DLV_LOG_TRACE(kSource, L"End:CLicenseDlg::ReadRtfToPrintCtrl");
    return FALSE;
}

void CLicenseDlg::OnButtonNext() {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::OnButtonNext");
    // Next recurses past packages without a licence. With four packages and licences at 0 and 2,
    // Next on 0 steps to 1, recurses and shows 2. Next on 2 steps to 3, recurses and reaches 4,
    // which is the count, so the download dialog opens.
    ++m_nLicenseIndex;
    const int nCount = m_pDownloadList->GetSize();
    if (m_nLicenseIndex < nCount && !HasLicense(m_nLicenseIndex)) {
        OnButtonNext();
        return;
    }
    if (m_nLicenseIndex == nCount) {
        ShowWindow(SW_HIDE);
        OpenDownloadDialog();
        return;
    }
    // An index above the count is pulled back to the count, and nothing else happens.
    if (m_nLicenseIndex > nCount) {
        m_nLicenseIndex = nCount;
        return;
    }
    // The new page starts declined and disabled until RTFSetup has loaded its licence and ShowPage
    // enables it.
    EnableLicenseControls(FALSE);
    SetChoice(FALSE);
    RTFSetup();
    ShowPage();
}

void CLicenseDlg::OnButtonPrev() {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::OnButtonPrev");
    EnableLicenseControls(FALSE);
    SetChoice(FALSE);
    // Only the first page in automatic mode carries the shield, so leaving it backwards removes
    // the shield.
    m_btnNext.SetShield(FALSE);

    const int nOld = m_nLicenseIndex;
    m_nLicenseIndex = nOld - 1;
    // Back steps down the same way. With licences at 1 and 3, Back on 3 recurses over 2 to 1. Back
    // on 1 recurses over 0, and that inner call starts from 0, so the index becomes -1 without a
    // further test.
    if (nOld != 0 && m_nLicenseIndex >= 0 && !HasLicense(m_nLicenseIndex)) {
        OnButtonPrev();
        return;
    }
    if (m_nLicenseIndex < 0) {
        m_nLicenseIndex = -1;
        ShowWindow(SW_HIDE);
        // The index rests at -1, so a later Next from the main dialog's side starts again at 0.
        if (m_pMainDlg) {
            AdjustDialogWindow(m_pMainDlg->m_hWnd);
            m_pMainDlg->ShowWindow(SW_SHOW);
        }
        return;
    }
    // A page reached by Back is refilled from its recorded file, with no new download.
    if (UpdateLicense(FALSE, m_nLicenseIndex) == LICENSE_UNREADABLE ||
        ReadRtfToPrintCtrl(m_pDownloadList->GetAt(m_nLicenseIndex).m_strLicenseFile)) {
        ShowFailure(IDS_MSG_LICENSE_UNREADABLE);
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::OnButtonPrev:Failed to parse the file.");
        EndRun();
        return;
    }
    ShowPage();
}

void CLicenseDlg::OnButtonCancel() {
    DLV_LOG_TRACE(kSource, L"Start:CLicenseDlg::OnButtonCancel");
    // MB_DEFBUTTON2 makes No the default, so Enter on the question keeps the run going. Only Yes
    // with a parent ends it.
    const int nAnswer = ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                                    MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2, nullptr, 0, 0);
    if (nAnswer == IDYES && m_pParent) m_pParent->PostMessage(WM_ONLINEUPDATE_CLOSE);
    DLV_LOG_TRACE(kSource, L"End:CLicenseDlg::OnButtonCancel");
}

void CLicenseDlg::DoPrint() {
    DLV_LOG_TRACE(kSource, L"Start:CLicenseDlg::DoPrint");
    // The default printer entry reads "device,driver,port"; the port may itself hold commas.
    wchar_t szPrinter[160] = {};
    ::GetProfileStringW(L"windows", L"device", L",,,", szPrinter, 160);
    wchar_t* pszContext = nullptr;
    // wcstok_s splits off the device and the driver, and the rest of the context stays as the
    // port, so commas inside the port survive. With the default ",,," no token is found, so no DC
    // is created and only an error is logged.
    const wchar_t* pszDevice = wcstok_s(szPrinter, L",", &pszContext);
    const wchar_t* pszDriver = pszDevice ? wcstok_s(nullptr, L",", &pszContext) : nullptr;
    const wchar_t* pszPort = pszContext;

    const CCreatedDC hDC(pszDriver ? ::CreateDCW(pszDriver, pszDevice, pszPort, nullptr) : nullptr);
    if (!hDC) {
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::DoPrint:Failed to create the printer environment.");
    } else {
        PrintRTF(m_richPrint, hDC.Get());
    }
    DLV_LOG_TRACE(kSource, L"End:CLicenseDlg::DoPrint");
}

BOOL CLicenseDlg::PrintRTF(HWND hRich, HDC hDC) {
    DLV_TRACE_SCOPE(kSource, L"CLicenseDlg::PrintRTF");
    DOCINFOW di = {};
    di.cbSize = sizeof(di);
    di.lpszDocName = L"License";
    // StartDoc returns a positive job id on success, so any value below 1 means the printer would
    // not start.
    if (::StartDocW(hDC, &di) < 1) {
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::PrintRTF:Failed to start Printer");
        return FALSE;
    }

    const int nOffsetX = ::GetDeviceCaps(hDC, PHYSICALOFFSETX);
    const int nOffsetY = ::GetDeviceCaps(hDC, PHYSICALOFFSETY);
    const int nWidth = ::GetDeviceCaps(hDC, PHYSICALWIDTH);
    const int nHeight = ::GetDeviceCaps(hDC, PHYSICALHEIGHT);
    ::SendMessageW(hRich, EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), nWidth);

    FORMATRANGE fr = {};
    fr.hdc = hDC;
    fr.hdcTarget = hDC;
    // Page size in twips is the printable pixels times 1440 over the dots per inch. 4960 pixels at
    // 600 dpi with an offset of 100 on each side give (4960 - 200) * 1440 / 600 = 11424.
    fr.rcPage.right = ::MulDiv(nWidth - 2 * nOffsetX, 1440, ::GetDeviceCaps(hDC, LOGPIXELSX));
    fr.rcPage.bottom = ::MulDiv(nHeight - 2 * nOffsetY, 1440, ::GetDeviceCaps(hDC, LOGPIXELSY));
    // Margins of 1440 twips left and right and 720 at top and bottom, that is one inch and half an
    // inch.
    fr.rc = {1440, 720, fr.rcPage.right - 1440, fr.rcPage.bottom - 720};

    ::SendMessageW(hRich, EM_SETSEL, 0, -1);
    ::SendMessageW(hRich, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&fr.chrg));
    // After EM_SETSEL from 0 to -1 the selection covers all the text, so cpMax is the end of the
    // text.
    const LONG nEnd = fr.chrg.cpMax;

    BOOL bPrinted = TRUE;
    while (bPrinted && fr.chrg.cpMin < nEnd) {
        if (::StartPage(hDC) < 1) {
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::PrintRTF:Failed to start page.");
            bPrinted = FALSE;
            break;
        }
        const LONG nNext = static_cast<LONG>(::SendMessageW(hRich, EM_FORMATRANGE, TRUE, reinterpret_cast<LPARAM>(&fr)));
        // EM_FORMATRANGE returns the first character not yet printed. No progress means nothing
        // fits on the page, and the loop stops instead of repeating forever.
        if (nNext <= fr.chrg.cpMin) {
            DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::PrintRTF:Failed to print:cpMin <= fr.chrg.cpMin.");
            bPrinted = FALSE;
            break;
        }
        fr.chrg.cpMin = nNext;
        if (::EndPage(hDC) < 1) bPrinted = FALSE;
    }
    ::SendMessageW(hRich, EM_FORMATRANGE, FALSE, 0);

    // A complete run ends the document; any failed page aborts the whole job instead.
    if (bPrinted) {
        ::EndDoc(hDC);
        DLV_LOG_TRACE(kSource, L"Info :CLicenseDlg::PrintRTF:Print is success(EndDoc).");
    } else {
        ::AbortDoc(hDC);
        DLV_LOG_ERROR(kSource, L"Error:CLicenseDlg::PrintRTF:Print is failed(AbortDoc).");
    }
    return bPrinted;
}

// The download dialog takes over from here; the application keeps it until the run ends.
void CLicenseDlg::OpenDownloadDialog() {
    auto pDownloadDlg = std::make_unique<CDownloadDlg>(m_pParent);
    pDownloadDlg->SetDownloadList(m_pDownloadList);
    CDownloadDlg* pCreated = pDownloadDlg.get();
    // Stored before it is created: its download worker starts during the creation.
    UiContext().m_pDownloadDlg = std::move(pDownloadDlg);
    // The download dialog is shown only when Create succeeds, but it stays in the UI context
    // either way.
    if (pCreated->Create(IDD_DOWNLOAD, m_pParent)) pCreated->ShowWindow(SW_SHOW);
}
