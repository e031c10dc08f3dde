/*
 * Runs the main update list. Each catalogue item appears with a check box, and the checked items
 * are kept in m_arrDownloadList with their total size and count. Install passes admin,
 * UAC-setting, elevation-bridge and disk-space checks, then hides this dialog and opens the
 * licence dialog on m_arrDownloadList. A toggle changes m_bChecked, and a posted
 * WM_SYNC_CHECK_MARKS then rewrites any mark the list control changed by itself. In setup-manager
 * mode the marks are fixed, and a dialog not meant to be shown starts the install from
 * OnInitDialog.
 */
#include "ui/VelorixUpdaterDlg.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "fw/Handle.h"
#include "fw/WinApp.h"
#include "resources/resource.h"
#include "transfer/UACBridgeClient.h"
#include "ui/DialogLayout.h"
#include "ui/LicenseDlg.h"
#include "ui/RowFont.h"
#include "ui/UiContext.h"

#include <cwctype>
#include <vector>

namespace {

const wchar_t kSource[] = L"VelorixUpdaterDlg";
const int kTextLength = 1024;
const wchar_t kUacKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const ULONGLONG kDiskReserve = 0x3200000;  // 50 MiB kept free on every drive
// ElevateCompleted treats this result like S_OK: no message is shown and nothing is closed.
const HRESULT kElevationDeclined = static_cast<HRESULT>(0x800704C7);
const LANGID kLangArabic = 1025;
const LANGID kLangJapanese = 1041;
const LANGID kLangSpanish = 3082;
// Posted after every toggle attempt: the list's marks follow the items again.
const UINT WM_SYNC_CHECK_MARKS = WM_APP + 1;

// For these two version strings OnButtonUpdateCore skips the UAC-setting check.
bool IsOldWindows(const CString& strVersion) {
    return strVersion == L"5.1" || strVersion == L"5.2";
}

// Collapsing to LF first keeps an existing CRLF from becoming CR CR LF: "a\r\nb\nc" becomes
// "a\nb\nc", then "a\r\nb\r\nc".
CString WithWindowsLineBreaks(CString strText) {
    strText.Replace(L"\r\n", L"\n");
    strText.Replace(L"\n", L"\r\n");
    return strText;
}

CString SizeText(const CString& strNumber) {
    CString strText;
    strText.Format(LoadStringLimited(IDS_SIZE_MB_FORMAT, kTextLength), static_cast<const wchar_t*>(strNumber));
    return strText;
}

// The heading is the template's first control; it has no id of its own.
HWND HeadingStatic(HWND hDlg) {
    return GetWindow(hDlg, GW_CHILD);
}

// The drive table of CheckDiskSpaceEnough: every fixed disk with what the checked items need on it.
struct DriveNeed {
    CString strName;  // "C:"
    ULONGLONG nNeed = 0;
};

// The roots come back as a list of strings, each ending in zero, with an empty string at the end;
// the length passed is one short so a final zero always remains. On failure or a too-small buffer
// the table is empty, and CheckDiskSpaceEnough then checks nothing and returns TRUE.
std::vector<DriveNeed> FixedDrives() {
    std::vector<DriveNeed> arrDrives;
    wchar_t szRoots[512] = {};
    const DWORD dwLength = GetLogicalDriveStringsW(ARRAYSIZE(szRoots) - 1, szRoots);
    if (dwLength == 0 || dwLength >= ARRAYSIZE(szRoots)) return arrDrives;
    for (const wchar_t* pszRoot = szRoots; *pszRoot; pszRoot += wcslen(pszRoot) + 1) {
        if (GetDriveTypeW(pszRoot) == DRIVE_FIXED) arrDrives.push_back({CString(pszRoot).Left(2), 0});
    }
    return arrDrives;
}

// "D:\Save\x" gives "D:". A path without a drive letter, or a split that fails, gives an empty
// name that matches no drive, so AddNeed drops that need.
CString DriveOf(const CString& strPath) {
    wchar_t szDrive[3] = {};
    if (_wsplitpath_s(strPath, szDrive, ARRAYSIZE(szDrive), nullptr, 0, nullptr, 0, nullptr, 0) != 0) return CString();
    return CString(szDrive);
}

// The name is uppercased so that "c:" matches "C:". A size of zero or less adds nothing, and a
// drive missing from the table (not fixed, or an empty name) is ignored.
void AddNeed(std::vector<DriveNeed>& arrDrives, CString strDrive, LONGLONG nBytes) {
    strDrive.MakeUpper();
    for (DriveNeed& drive : arrDrives) {
        if (drive.strName == strDrive) {
            drive.nNeed += nBytes > 0 ? static_cast<ULONGLONG>(nBytes) : 0;
            return;
        }
    }
}

// TRUE when any setup entry's parameter text contains the install folder anywhere in it; a null
// setup list or an empty folder gives FALSE.
bool SetupParamNames(const CUpdateInfo& info, const CString& strFolder) {
    if (!info.m_pSetupList || strFolder.IsEmpty()) return false;
    for (int i = 0; i < info.m_pSetupList->GetSize(); ++i) {
        if (info.m_pSetupList->GetAt(i).strSetupParam.Find(strFolder) >= 0) return true;
    }
    return false;
}

}  // namespace

// Static, so the first-show suppression in OnWindowPosChanging happens once per process, not once
// per dialog.
int CVelorixUpdaterDlg::s_bFirstShow = 1;

CVelorixUpdaterDlg::CVelorixUpdaterDlg(CWnd* pParent) : CDialog(IDD_UPDATE, pParent) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::CVelorixUpdaterDlg");
}

CVelorixUpdaterDlg::~CVelorixUpdaterDlg() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::~CVelorixUpdaterDlg");
    // The destructor body runs before any member is destroyed, so the licence dialog goes while
    // m_arrDownloadList, which it points to, still exists.
    m_pLicenseDlg.reset();
}

void CVelorixUpdaterDlg::SetUpdateInfoList(CArray<CUpdateInfo>* pUpdateInfoList) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::SetUpdateInfoList");
    m_pUpdateInfoList = pUpdateInfoList;
}

BOOL CVelorixUpdaterDlg::OnInitDialog() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::OnInitDialog");
    const CUiContext& context = UiContext();
    ApplyDialogFont(m_hWnd, context.m_fontDialog);
    m_listUpdate.Attach(GetDlgItem(IDC_UPDATE_LIST));
    ::SetWindowTextW(HeadingStatic(m_hWnd), LoadStringLimited(IDS_UPDATE_HEADING, kTextLength));

    const bool bHasItems = m_pUpdateInfoList && m_pUpdateInfoList->GetSize() > 0;
    if (context.m_bSetupManagerList == 1 && bHasItems) {
        // CheckDiskSpaceEnough reads m_arrDownloadList, which this call fills, so it must come
        // first. When space is short, every item is marked and the dialog is forced on screen.
        SetSelectedSize();
        if (!CheckDiskSpaceEnough()) {
            MarkAllOutOfDisk();
            m_bShowDialog = 1;
        }
    }
    // Built after the marking so the rows show the out-of-disk description and empty marks.
    CreateUpdateTable();

    // An empty or missing list closes the dialog at once with result 0.
    if (!bHasItems) {
        m_nResult = 0;
        OnCancel();
    } else {
        m_listUpdate.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_listUpdate.SendMessage(LVM_SETHOTITEM, 0);
        ShowDetails(0);
        // Called again because CreateUpdateTable has just stored each item's shown size, so the
        // total now adds those figures.
        SetSelectedSize();
        if (m_bShowDialog) {
            AdjustDialogWindow(m_hWnd);
            CenterWindow();
            ShowWindow(SW_SHOW);
        } else {
            // Not shown: the install checks run at once, and their outcome becomes m_nResult.
            m_nResult = OnButtonUpdateCore();
        }
    }

    ApplyLayoutNudges();
    CButton btnInstall;
    btnInstall.Attach(GetDlgItem(IDOK));
    btnInstall.SetFocus();
    btnInstall.SetShield(TRUE);
    // FALSE, because the focus was set by hand to the Install button, which also carries the
    // shield mark.
    return FALSE;
}

// Each item is copied, changed and written back with SetAt. A non-NONE status later greys the row
// in OnCustomDraw and blocks its toggle in UpdateCheckBox.
void CVelorixUpdaterDlg::MarkAllOutOfDisk() {
    const CString strOutOfDisk = LoadStringLimited(IDS_MSG_DISK_SPACE, kTextLength);
    for (int i = 0; i < m_pUpdateInfoList->GetSize(); ++i) {
        CUpdateInfo info = m_pUpdateInfoList->GetAt(i);
        info.m_strDescription = strOutOfDisk;
        info.m_nStatus = STATUSFLAG_OUTOFDISK;
        info.m_bChecked = 0;
        DLV_LOG_TRACE(
            kSource, CString(L"Info :CVelorixUpdaterDlg::OnInitDialog Out of Disk.current product is:") + info.m_strID);
        m_pUpdateInfoList->SetAt(i, info);
    }
}

void CVelorixUpdaterDlg::ApplyLayoutNudges() {
    const CUiContext& context = UiContext();
    const int nDpi = GetScreenDpiX();
    const LANGID wLanguage = GetUILanguageId();
    // Up to 96 dpi only Japanese moves the total-size field. Above 120 dpi, or on "5.1", nothing
    // moves. In between, for example at 120 dpi in Spanish, the count gets (-1, 0, 1, 0) and the
    // total size gets (0, 0, 12, 0).
    if (nDpi <= 96) {
        if (wLanguage == kLangJapanese) NudgeControl(m_hWnd, IDC_UPDATE_TOTAL_SIZE, -2, 0, 14, 0);
        return;
    }
    if (nDpi > 120 || context.m_strOSVersion == L"5.1") return;
    if (wLanguage == kLangJapanese) {
        NudgeWindow(m_hWnd, HeadingStatic(m_hWnd), 0, 0, 0, 15);
        NudgeControl(m_hWnd, IDC_UPDATE_LIST, 0, 15, 0, 0);
        NudgeControl(m_hWnd, IDC_UPDATE_DETAILS, 0, 15, 0, 0);
    }
    NudgeControl(m_hWnd, IDC_UPDATE_COUNT, -1, 0, 1, 0);
    if (wLanguage == kLangSpanish)
        NudgeControl(m_hWnd, IDC_UPDATE_TOTAL_SIZE, 0, 0, 12, 0);
    else if (wLanguage == kLangJapanese)
        NudgeControl(m_hWnd, IDC_UPDATE_TOTAL_SIZE, -4, 0, 17, 0);
    else
        NudgeControl(m_hWnd, IDC_UPDATE_TOTAL_SIZE, -2, 0, 14, 0);
}

void CVelorixUpdaterDlg::CreateUpdateTable() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::CreateUpdateTable");
    m_listUpdate.DeleteAllItems();
    // Columns are deleted until the call fails, so building the table again does not stack a
    // second set.
    while (m_listUpdate.SendMessage(LVM_DELETECOLUMN, 0)) {
    }

    m_listUpdate.InsertColumn(0, L"", LVCFMT_LEFT, 30);
    m_listUpdate.InsertColumn(1, LoadStringLimited(IDS_COLUMN_SOFTWARE_NAME, kTextLength), LVCFMT_LEFT, 275);
    m_listUpdate.InsertColumn(2, LoadStringLimited(IDS_COLUMN_CURRENT_VERSION, kTextLength), LVCFMT_LEFT, 150);
    m_listUpdate.InsertColumn(3, LoadStringLimited(IDS_COLUMN_LATEST_VERSION, kTextLength), LVCFMT_LEFT, 150);
    m_listUpdate.InsertColumn(4, LoadStringLimited(IDS_COLUMN_SIZE, kTextLength), LVCFMT_RIGHT, 60);
    m_listUpdate.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    // The view bits are replaced with report view, while single selection and always-visible
    // selection are added to the other style bits.
    const LONG_PTR lStyle = ::GetWindowLongPtrW(m_listUpdate, GWL_STYLE);
    ::SetWindowLongPtrW(m_listUpdate, GWL_STYLE,
                        (lStyle & ~static_cast<LONG_PTR>(LVS_TYPEMASK)) | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);

    if (!m_pUpdateInfoList) return;
    const bool bArabic = GetUILanguageId() == kLangArabic;
    for (int i = 0; i < m_pUpdateInfoList->GetSize(); ++i) {
        CUpdateInfo info = m_pUpdateInfoList->GetAt(i);
        const int nRow = m_listUpdate.InsertItem(m_listUpdate.GetItemCount(), L"");
        if (bArabic && !info.m_strTitle.IsEmpty() && iswdigit(info.m_strTitle[0])) {
            // A title starting with a digit would otherwise be laid out from the wrong side.
            info.m_strTitle = CString(L"\u200E") + info.m_strTitle + L"\u200F";
        }
        m_listUpdate.SetItemText(nRow, 1, info.m_strTitle);
        m_listUpdate.SetItemText(nRow, 2, info.m_strInstalledVersion);
        // The latest-version column takes the installed name, then the display text, then the
        // plain version, using the first of these that is not empty.
        const CString& strLatest = !info.m_strInstalledName.IsEmpty() ? info.m_strInstalledName
                                   : !info.m_strDspInf.IsEmpty()      ? info.m_strDspInf
                                                                      : info.m_strVersion;
        m_listUpdate.SetItemText(nRow, 3, strLatest);
        CString strSize;
        LONGLONG nShown = 0;
        FormatSizeMBEx(info.m_nSize, strSize, 99999, 0, nShown);
        m_listUpdate.SetItemText(nRow, 4, SizeText(strSize));
        // The figure FormatSizeMBEx reports is stored per item; SetSelectedSize adds these stored
        // figures, not the raw sizes.
        info.m_nDisplaySize = nShown;
        m_listUpdate.SetCheck(nRow, info.m_bChecked);
        // The item was a copy, so the title (with any direction marks) and the shown size reach
        // the list only through this write.
        m_pUpdateInfoList->SetAt(i, info);
    }
}

// Rebuilds the download list from items whose m_bChecked is exactly 1. For example, two checked
// items stored as 12 and 30 show a total formatted from 42 and a count of "2"; Install is enabled
// only while the count is above zero.
void CVelorixUpdaterDlg::SetSelectedSize() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::SetSelectedSize");
    m_arrDownloadList.RemoveAll();
    ULONGLONG nTotal = 0;
    for (int i = 0; m_pUpdateInfoList && i < m_pUpdateInfoList->GetSize(); ++i) {
        const CUpdateInfo& info = m_pUpdateInfoList->GetAt(i);
        if (info.m_bChecked != 1) continue;
        nTotal += static_cast<ULONGLONG>(info.m_nDisplaySize);
        m_arrDownloadList.Add(info);
    }
    CString strTotal;
    FormatSizeMB(nTotal, strTotal, 999999, 0);
    SetDlgItemText(IDC_UPDATE_TOTAL_SIZE, SizeText(strTotal));
    CString strCount;
    strCount.Format(L"%d", m_arrDownloadList.GetSize());
    SetDlgItemText(IDC_UPDATE_COUNT, strCount);
    ::EnableWindow(GetDlgItem(IDOK), m_arrDownloadList.GetSize() > 0);
}

// Returns TRUE when nothing changed (setup-manager list, index out of range, item with a status)
// and FALSE after a toggle.
BOOL CVelorixUpdaterDlg::UpdateCheckBox(int nIndex) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::UpdateCheckBox");
    // Whatever the answer, the marks are put back in line with the items once the list
    // control has finished its own handling of the click or key.
    PostMessage(WM_SYNC_CHECK_MARKS);
    if (UiContext().m_bSetupManagerList == 1) return TRUE;
    if (!m_pUpdateInfoList || nIndex < 0 || nIndex >= m_pUpdateInfoList->GetSize()) return TRUE;
    CUpdateInfo info = m_pUpdateInfoList->GetAt(nIndex);
    if (info.m_nStatus != STATUSFLAG_NONE) return TRUE;
    info.m_bChecked = info.m_bChecked ? 0 : 1;
    m_pUpdateInfoList->SetAt(nIndex, info);
    SetSelectedSize();
    return FALSE;
}

void CVelorixUpdaterDlg::SyncCheckMarks() {
    // Stops at the shorter of the two lists. Only marks that differ are set, so the
    // LVN_ITEMCHANGED each SetCheck causes posts one more sync that finds nothing to change, and
    // the loop ends.
    for (int i = 0; m_pUpdateInfoList && i < m_pUpdateInfoList->GetSize() && i < m_listUpdate.GetItemCount(); ++i) {
        const BOOL bChecked = m_pUpdateInfoList->GetAt(i).m_bChecked == 1;
        if (m_listUpdate.GetCheck(i) != bChecked) m_listUpdate.SetCheck(i, bChecked);
    }
}

void CVelorixUpdaterDlg::ShowDetails(int nRow) {
    // Rejects -1 (no row) and rows beyond either the control or the item list.
    if (!m_pUpdateInfoList || nRow < 0 || nRow >= m_listUpdate.GetItemCount() || nRow >= m_pUpdateInfoList->GetSize())
        return;
    SetDlgItemText(IDC_UPDATE_DETAILS, WithWindowsLineBreaks(m_pUpdateInfoList->GetAt(nRow).m_strDescription));
}

int CVelorixUpdaterDlg::HitTestMessagePos(UINT& nFlags) const {
    const DWORD dwPos = GetMessagePos();
    LVHITTESTINFO hit = {};
    // The cursor position of the current message, in screen coordinates; the short casts keep
    // negative coordinates from monitors left of or above the primary one.
    hit.pt = {static_cast<short>(LOWORD(dwPos)), static_cast<short>(HIWORD(dwPos))};
    ::ScreenToClient(m_listUpdate, &hit.pt);
    const int nRow = static_cast<int>(m_listUpdate.SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    nFlags = hit.flags;
    return nRow;
}

LRESULT CVelorixUpdaterDlg::OnListNotify(const NMHDR& header) {
    UINT nFlags = 0;
    switch (header.code) {
    case NM_CLICK:
    case NM_RCLICK: {
        // The row comes from the notification, and whether the click hit the check box comes from
        // the hit test.
        const int nItem = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        HitTestMessagePos(nFlags);
        if (nFlags == LVHT_ONITEMSTATEICON) return UpdateCheckBox(nItem);
        ShowDetails(nItem);
        return 0;
    }
    case NM_DBLCLK: {
        const int nItem = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        HitTestMessagePos(nFlags);
        return nFlags == LVHT_ONITEMSTATEICON ? UpdateCheckBox(nItem) : 0;
    }
    case NM_RDBLCLK: {
        const int nItem = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
        HitTestMessagePos(nFlags);
        if (nFlags == LVHT_ONITEMSTATEICON) return 0;
        if (nItem < 0) {
            // A right double-click on empty space reselects and refocuses the selection-mark row
            // instead of leaving the list without a selection.
            const int nMark = static_cast<int>(m_listUpdate.SendMessage(LVM_GETSELECTIONMARK));
            m_listUpdate.SetItemState(nMark, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_listUpdate.SendMessage(LVM_SETHOTITEM, 0);
        } else {
            ShowDetails(nItem);
        }
        return 0;
    }
    case LVN_KEYDOWN:
        return OnListKeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header));
    case LVN_ITEMCHANGED: {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // On "5.1" the details follow keys through OnListKeyDown instead of this notification.
        if (UiContext().m_strOSVersion != L"5.1")
            ShowDetails(static_cast<int>(m_listUpdate.SendMessage(LVM_GETSELECTIONMARK)));
        // A mark the control changed by itself goes back to the item's state.
        if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_STATEIMAGEMASK) != (change.uOldState & LVIS_STATEIMAGEMASK))
            PostMessage(WM_SYNC_CHECK_MARKS);
        return 0;
    }
    case NM_CUSTOMDRAW:
        return OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header)));
    default:
        return 0;
    }
}

LRESULT CVelorixUpdaterDlg::OnListKeyDown(const NMLVKEYDOWN& key) {
    // Left and Right return 1 in both branches.
    if (key.wVKey == VK_LEFT || key.wVKey == VK_RIGHT) return 1;
    const int nMark = static_cast<int>(m_listUpdate.SendMessage(LVM_GETSELECTIONMARK));
    if (UiContext().m_strOSVersion != L"5.1") {
        // Outside "5.1": no mark returns 1; Up at the first row or Down at the last returns 1,
        // other moves 0.
        if (nMark == -1) return 1;
        switch (key.wVKey) {
        case VK_SPACE:
            return UpdateCheckBox(nMark);
        case VK_UP:
            return nMark <= 0;
        case VK_DOWN:
            return nMark + 1 == m_listUpdate.GetItemCount();
        default:
            return 0;
        }
    }
    if (nMark == -1) return 0;
    switch (key.wVKey) {
    case VK_SPACE:
        return UpdateCheckBox(nMark);
    case VK_UP:
        // On "5.1" the details show the row the key moves to: Up from row 3 shows row 2, and Up
        // from row 0 asks for row -1, which ShowDetails ignores.
        ShowDetails(nMark - 1);
        return 0;
    case VK_DOWN:
        ShowDetails(nMark + 1);
        return 0;
    default:
        ShowDetails(nMark);
        return 0;
    }
}

LRESULT CVelorixUpdaterDlg::OnCustomDraw(NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        // Asking for sub-item notifications at both stages lets each cell pick its font.
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int nItem = static_cast<int>(draw.nmcd.dwItemSpec);
        const CUiContext& context = UiContext();
        if (m_pUpdateInfoList && nItem >= 0 && nItem < m_pUpdateInfoList->GetSize() &&
            m_pUpdateInfoList->GetAt(nItem).m_nStatus != STATUSFLAG_NONE) {
            draw.clrText = RGB(192, 192, 192);
            return DrawSubItemInFont(draw, context.m_fontTitle.GetSafeHandle());
        }
        return DrawSubItemInFont(draw, context.m_fontDialog.GetSafeHandle());
    }
    default:
        return 0;
    }
}

void CVelorixUpdaterDlg::OnButtonUpdate() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::OnButtonUpdate");
    OnButtonUpdateCore();
}

// Each failed check goes through AbandonInstall, which closes the dialog only in setup-manager
// mode, so otherwise the user can try again. TRUE only once the licence dialog has been opened.
BOOL CVelorixUpdaterDlg::OnButtonUpdateCore() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::OnButtonUpdateCore");
    const CUiContext& context = UiContext();
    if (!IsCurUserAdmin()) {
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_NOT_ADMIN, MB_ICONEXCLAMATION, nullptr, 0, 0);
        DLV_LOG(kSource, LOG_LEVEL_WARNING,
                L"Warning:CVelorixUpdaterDlg::OnButtonUpdateCore: user is not Administrator.");
        return AbandonInstall();
    }

    if (!IsOldWindows(context.m_strOSVersion)) {
        CString strLua, strConsent, strSecure;
        bool bRefuse = false;
        if (CheckUACLevel(strLua, strConsent, strSecure)) {
            const CString strPrefix = L"Info :CVelorixUpdaterDlg::OnButtonUpdateCore: ";
            DLV_LOG_TRACE(kSource, strPrefix + L"EnableLUA value is " + strLua);
            DLV_LOG_TRACE(kSource, strPrefix + L"ConsentPromptBehaviorAdmin value is " + strConsent);
            DLV_LOG_TRACE(kSource, strPrefix + L"PromptOnSecureDesktop value is " + strSecure);
            // Refused for this exact combination, or when any of the three values cannot be read.
            if (strLua == L"1" && strConsent == L"5" && strSecure == L"0") {
                DLV_LOG_TRACE(kSource, strPrefix + L"UAC level is 3.");
                bRefuse = true;
            }
        } else {
            DLV_LOG_TRACE(
                kSource,
                L"Info :CVelorixUpdaterDlg::OnButtonUpdateCore: get UAC level failed.the message of change UAC level "
                L"need to show.");
            bRefuse = true;
        }
        // The install is abandoned only when the message answers IDOK.
        if (bRefuse && ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_UAC_LEVEL, MB_ICONEXCLAMATION | MB_OK,
                                   nullptr, 0, 0) == IDOK)
            return AbandonInstall();
    }

    // The bridge is made at most once per dialog; the flag is set only on S_OK, so a later click
    // tries again after a failure.
    if (m_bBridgeCreated == 0) {
        const HRESULT hr = CreateBridge();
        CString strError;
        NumberToText(strError);
        // Sent, not posted, so ElevateCompleted has already shown its message and closed for a bad
        // result before the S_OK test here.
        SendMessage(WM_ELEVATE_COMPLETED, 0, static_cast<LPARAM>(hr));
        if (hr != S_OK) {
            DLV_LOG_ERROR(
                kSource,
                CString(L"Error:CVelorixUpdaterDlg::OnButtonUpdateCore: CoGetObject failed and create UAC failed,"
                        L"GetLastError code is:") +
                    strError);
            return AbandonInstall();
        }
        m_bBridgeCreated = 1;
    }

    // Checked again because the selection may have changed since OnInitDialog.
    if (!CheckDiskSpaceEnough()) {
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_DISK_SPACE, MB_ICONHAND, nullptr, 0, 0);
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::OnButtonUpdateCore: not enough Disk space.");
        return AbandonInstall();
    }

    OpenLicenseDialog();
    return TRUE;
}

// Always FALSE; in setup-manager mode the dialog also closes with result 0.
BOOL CVelorixUpdaterDlg::AbandonInstall() {
    if (UiContext().m_bSetupManagerList == 1) {
        m_nResult = 0;
        OnCancel();
    }
    return FALSE;
}

void CVelorixUpdaterDlg::OpenLicenseDialog() {
    // The first page is always the catalogue's licence.
    if (m_arrDownloadList.GetSize() > 0) {
        // The item is copied, changed and written back, so the list itself holds the new URL.
        CUpdateInfo first = m_arrDownloadList.GetAt(0);
        first.m_strLicenseURL = UiContext().m_strLicense;
        m_arrDownloadList.SetAt(0, first);
    }
    ShowWindow(SW_HIDE);
    // Any earlier licence dialog is destroyed before the new one is built.
    m_pLicenseDlg.reset();
    m_pLicenseDlg = std::make_unique<CLicenseDlg>(this);
    m_pLicenseDlg->m_pMainDlg = this;
    // The licence dialog keeps a pointer to this member list, which lives as long as this dialog.
    m_pLicenseDlg->SetDownloadList(&m_arrDownloadList);
    // A dialog that was never shown starts its licence dialog in auto-start mode.
    if (m_bShowDialog == 0) m_pLicenseDlg->m_bAutoStart = 1;
    m_pLicenseDlg->Create(IDD_LICENSE, this);
    m_pLicenseDlg->ShowWindow(SW_SHOW);
}

HRESULT CVelorixUpdaterDlg::CreateBridge() { return CreateUACBridge(m_hWnd, UiContext().m_pBridge); }

BOOL CVelorixUpdaterDlg::HasAdministratorsGroup(const TOKEN_GROUPS& groups) {
    // Builds the built-in Administrators SID. Any group in the token that matches counts, whatever
    // its attributes.
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID pAdministrators = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &pAdministrators)) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::IsCurUserAdmin: AllocateAndInitializeSid failed!");
        return FALSE;
    }
    BOOL bFound = FALSE;
    for (DWORD i = 0; i < groups.GroupCount && !bFound; ++i) bFound = EqualSid(groups.Groups[i].Sid, pAdministrators);
    FreeSid(pAdministrators);
    if (!bFound) DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::IsCurUserAdmin: user is not admin.");
    return bFound;
}

BOOL CVelorixUpdaterDlg::IsCurUserAdmin() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::IsCurUserAdmin");
    HANDLE hTokenRaw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hTokenRaw)) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::IsCurUserAdmin: OpenProcessToken failed!");
        return FALSE;
    }
    // The group list as large as the token says it is (a token of a user in many groups does
    // not fit a fixed buffer), in pointer-aligned storage.
    const CHandle hToken(hTokenRaw);
    DWORD dwSize = 0;
    // The first call only reports the size needed. For example, 100 bytes on a 64-bit build gives
    // 100/8+1 = 13 elements, or 104 bytes; the +1 rounds up.
    GetTokenInformation(hToken.Get(), TokenGroups, nullptr, 0, &dwSize);
    std::vector<ULONG_PTR> arrBuffer(dwSize / sizeof(ULONG_PTR) + 1);
    if (dwSize == 0 || !GetTokenInformation(hToken.Get(), TokenGroups, arrBuffer.data(),
                                            static_cast<DWORD>(arrBuffer.size() * sizeof(ULONG_PTR)), &dwSize)) {
        DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::IsCurUserAdmin: GetTokenInformation failed!");
        return FALSE;
    }
    return HasAdministratorsGroup(*reinterpret_cast<const TOKEN_GROUPS*>(arrBuffer.data()));
}

// Any value that cannot be read returns FALSE and leaves the later strings untouched. Each DWORD
// that is read is written in decimal, so 5 becomes "5".
BOOL CVelorixUpdaterDlg::CheckUACLevel(CString& strLua, CString& strConsent, CString& strSecure) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::CheckUACLevel");
    const struct {
        const wchar_t* pszName;
        CString* pText;
    } values[] = {{L"EnableLUA", &strLua}, {L"ConsentPromptBehaviorAdmin", &strConsent}, {L"PromptOnSecureDesktop", &strSecure}};
    for (const auto& value : values) {
        DWORD dwData = 0;
        _RegistryValue reg = {value.pszName, REG_DWORD, &dwData, sizeof(dwData)};
        if (ReadRegistryValue(&reg, HKEY_LOCAL_MACHINE, kUacKey) == REGVALUE_NOT_READ) return FALSE;
        value.pText->Format(L"%d", static_cast<int>(dwData));
    }
    return TRUE;
}

BOOL CVelorixUpdaterDlg::CheckDiskSpaceEnough() {
    const CUiContext& context = UiContext();
    std::vector<DriveNeed> arrDrives = FixedDrives();
    const CString strSaveDrive = DriveOf(context.m_strSavePath);
    const CString strInstallDrive = DriveOf(context.m_strInstallDir);
    // Every checked item adds its size and install size to the save drive, and adds its install
    // size once more to the install drive if a setup parameter names the install folder, otherwise
    // to the save drive. Example: 100 MB and 300 MB, save on C:, install on D: named: C: needs 400
    // MB and D: 300 MB; unnamed: C: needs 700 MB.
    for (int i = 0; i < m_arrDownloadList.GetSize(); ++i) {
        const CUpdateInfo& info = m_arrDownloadList.GetAt(i);
        if (info.m_bChecked != 1) continue;
        AddNeed(arrDrives, strSaveDrive, info.m_nSize);
        AddNeed(arrDrives, strSaveDrive, info.m_nInstallSize);
        AddNeed(arrDrives, SetupParamNames(info, context.m_strInstallDir) ? strInstallDrive : strSaveDrive,
                info.m_nInstallSize);
    }
    for (const DriveNeed& drive : arrDrives) {
        if (drive.nNeed == 0) continue;
        ULARGE_INTEGER available = {};
        // A drive whose free space cannot be read is logged and skipped, not counted as full.
        if (!GetDiskFreeSpaceExW(drive.strName, &available, nullptr, nullptr)) {
            CString strText;
            strText.Format(L"Warning:CVelorixUpdaterDlg::CheckDiskSpaceEnough: The free space of disk(%s) cannot be read.",
                           static_cast<const wchar_t*>(drive.strName));
            DLV_LOG_TRACE(kSource, strText);
            continue;
        }
        // Each drive must keep the reserve free after its need: 400 MB needed asks for 450 MiB
        // available.
        if (available.QuadPart < drive.nNeed + kDiskReserve) {
            CString strText;
            strText.Format(L"Error:CVelorixUpdaterDlg::CheckDiskSpaceEnough: The disk(%s) do not have enough space.",
                           static_cast<const wchar_t*>(drive.strName));
            DLV_LOG_ERROR(kSource, strText);
            return FALSE;
        }
    }
    return TRUE;
}

void CVelorixUpdaterDlg::OnButtonCancel() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::OnButtonCancel");
    // Only a non-empty list asks for confirmation. Answering No keeps the dialog open with result
    // 0; Yes, or an empty list, closes it.
    if (m_pUpdateInfoList && m_pUpdateInfoList->GetSize() > 0 &&
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_CANCEL_INSTALL,
                    MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2, nullptr, 0, 0) == IDNO) {
        m_nResult = 0;
        return;
    }
    OnCancel();
}

void CVelorixUpdaterDlg::OnlineUpdateClose() {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::OnlineUpdateClose");
    OnCancel();
}

// For any other result, the internal-error message is shown and the dialog closes.
void CVelorixUpdaterDlg::ElevateCompleted(HRESULT hr) {
    DLV_TRACE_SCOPE(kSource, L"CVelorixUpdaterDlg::ElevateCompleted");
    if (hr == S_OK || hr == kElevationDeclined) return;
    ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_INTERNAL_ERROR, MB_ICONHAND, nullptr, 0, 0);
    OnlineUpdateClose();
    DLV_LOG_ERROR(kSource, L"Error:CVelorixUpdaterDlg::ElevateCompleted: Create UAC is failed.");
}

BOOL CVelorixUpdaterDlg::OnWindowPosChanging(WINDOWPOS& pos) {
    // Only the first show of the process is handled: the show flag is cleared and the window
    // hidden, and a licence dialog, when one exists, is adjusted.
    if (s_bFirstShow != 1 || !(pos.flags & SWP_SHOWWINDOW)) return FALSE;
    s_bFirstShow = 0;
    pos.flags &= ~SWP_SHOWWINDOW;
    ShowWindow(SW_HIDE);
    if (m_pLicenseDlg) AdjustDialogWindow(*m_pLicenseDlg);
    return TRUE;
}

BOOL CVelorixUpdaterDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDOK:
        OnButtonUpdate();
        return TRUE;
    case IDCANCEL:
        OnButtonCancel();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CVelorixUpdaterDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    switch (msg) {
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        // Notifications from other controls are left unhandled.
        if (pHeader->idFrom != IDC_UPDATE_LIST) return FALSE;
        lResult = OnListNotify(*pHeader);
        return TRUE;
    }
    case WM_SYNC_CHECK_MARKS:
        SyncCheckMarks();
        return TRUE;
    case WM_ONLINEUPDATE_CLOSE:
        OnlineUpdateClose();
        lResult = 0;
        return TRUE;
    case WM_ELEVATE_COMPLETED:
        ElevateCompleted(static_cast<HRESULT>(lParam));
        lResult = 0;
        return TRUE;
    // lParam names a window to adjust, or is zero to bring this dialog forward; FALSE lets the
    // default processing run as well.
    case WM_SET_FOREGROUND:
        if (lParam)
            AdjustDialogWindow(reinterpret_cast<HWND>(lParam));
        else
            SetForegroundEx(m_hWnd);
        return FALSE;
    case WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam));
    // F1 help is swallowed.
    case WM_HELP:
        lResult = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}
