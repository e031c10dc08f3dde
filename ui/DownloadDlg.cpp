/*
 * Runs the download progress dialog. It fills one row per package, starts the download worker, and
 * then follows the worker's messages, moving the emphasised row, the bar and the status text as
 * bytes arrive. Errors are shown while m_hDownloadInstallEvent is reset, and the event is set
 * again once the user answers. After the first package it creates the install dialog; a cancel
 * either marks the remaining packages failed for the install worker or closes the run. The dialog
 * hides by collapsing to zero size, which IsCollapsed reads back.
 */
#include "ui/DownloadDlg.h"

#include "app/support/MessageBox.h"
#include "app/support/Log.h"
#include "app/support/WindowMessages.h"
#include "app/support/WindowOrder.h"
#include "app/support/VrxCommon.h"
#include "fw/WinApp.h"
#include "resources/resource.h"
#include "transfer/DownloadListLock.h"
#include "transfer/HttpDownload.h"
#include "ui/DialogLayout.h"
#include "ui/InstallDlg.h"
#include "ui/RowFont.h"
#include "ui/TaskbarButton.h"
#include "ui/UiContext.h"

#include <algorithm>

namespace {
const wchar_t kSource[] = L"DownloadDlg";
const int kTextLength = 260;

// The percentage part of whole, truncated; 0 for an empty whole (a package or list of size 0).
int Percent(ULONGLONG nPart, ULONGLONG nWhole) {
    if (nWhole == 0) return 0;
    // Example: 512 of 2048 gives 25, and 2047 of 2048 gives 99 because the value is truncated; a
    // part above the whole is held at 100.
    return static_cast<int>(std::min<double>(100.0, static_cast<double>(nPart) * 100.0 / static_cast<double>(nWhole)));
}
}  // namespace

CDownloadDlg::CDownloadDlg(CWnd* pMainDlg) : CDialog(IDD_DOWNLOAD, pMainDlg), m_pMainDlg(pMainDlg) {}

void CDownloadDlg::SetDownloadList(CArray<CUpdateInfo>* pDownloadList) {
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Start:CDownloadDlg::SetDownloadList");
    m_pDownloadList = pDownloadList;
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End:CDownloadDlg::SetDownloadList");
}

BOOL CDownloadDlg::IsCollapsed() const {
    RECT rc = {};
    GetWindowRect(&rc);
    // Collapse moves the window to zero size, so zero width or height marks a dialog that has
    // already been dismissed.
    return rc.right == rc.left || rc.bottom == rc.top;
}

BOOL CDownloadDlg::OnInitDialog() {
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Start:CDownloadDlg::OnInitDialog");
    CUiContext& context = UiContext();
    ApplyDialogFont(m_hWnd, context.m_fontDialog);
    GiveTaskbarButton(m_hWnd);
    m_listDownload.Attach(GetDlgItem(IDC_DOWNLOAD_LIST));
    m_progress.Attach(GetDlgItem(IDC_DOWNLOAD_PROGRESS));
    m_staticStatus.Attach(GetDlgItem(IDC_DOWNLOAD_STATUS));

    RECT rcWork = {};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0)) {
        RECT rcWindow = {};
        GetWindowRect(&rcWindow);
        // Example: a work area ending at 1920 and a window 600 wide give x = 660 and y = 0; if the
        // work area cannot be read, the dialog stays where it is.
        SetWindowPos(nullptr, (rcWork.right - (rcWindow.right - rcWindow.left)) / 2, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    m_listDownload.InsertColumn(0, L"", LVCFMT_LEFT, 20);
    // Column 0 is a narrow blank column; the text goes in column 1, which starts at width 0 and is
    // autosized when a package starts.
    m_listDownload.InsertColumn(1, L"", LVCFMT_LEFT, 0);
    // An image list 17 pixels high only to make the rows that high; the list view destroys it.
    m_listDownload.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL,
                               reinterpret_cast<LPARAM>(ImageList_Create(1, 17, ILC_COLOR, 10, 10)));

    m_strRowWaiting = LoadStringLimited(IDS_ROW_WAITING, kTextLength);
    m_strRowDownloading = LoadStringLimited(IDS_ROW_DOWNLOADING, kTextLength);
    m_strRowDownloaded = LoadStringLimited(IDS_ROW_DOWNLOADED, kTextLength);
    m_strStatusFormat = LoadStringLimited(IDS_DOWNLOAD_STATUS, kTextLength);

    m_nCurSize = m_nTotalBytes = m_nTotalDisplay = 0;
    m_nPackages = 0;
    const int nCount = m_pDownloadList ? m_pDownloadList->GetSize() : 0;
    for (int i = 0; i < nCount; ++i) {
        const CUpdateInfo item = CopyListItem(*m_pDownloadList, i);
        m_nTotalBytes += static_cast<ULONGLONG>(item.m_nSize);
        // m_nCurSize ends as the last package's size; OnProgress replaces it with the current
        // package's size.
        m_nCurSize = static_cast<ULONGLONG>(item.m_nSize);
        m_nTotalDisplay += static_cast<ULONGLONG>(item.m_nDisplaySize);
        m_listDownload.InsertItem(i, L"");
        CString strRow;
        strRow.Format(m_strRowWaiting, static_cast<const wchar_t*>(item.m_strTitle));
        m_listDownload.SetItemText(i, 1, strRow);
        // m_nPackages counts progress steps, not list rows, so one row may add more than one to
        // the status count.
        m_nPackages += item.m_nProgressSteps;
    }

    RECT rcRow = {LVIR_BOUNDS};
    // The list is sized to show five rows: a row rectangle 17 high gives (17 + 1) * 5 = 90 pixels.
    if (nCount > 0 && m_listDownload.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcRow))) {
        const RECT rcList = m_listDownload.GetRectInParent();
        ::MoveWindow(m_listDownload, rcList.left, rcList.top, rcList.right - rcList.left,
                     (rcRow.bottom - rcRow.top + 1) * 5, TRUE);
    }

    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    FormatSizeMB(m_nTotalDisplay, m_strTotalSize, 999999, 0);
    // The status shows the package count, the total size and 0 percent until progress arrives.
    m_strStatus.Format(m_strStatusFormat, m_nPackages, static_cast<const wchar_t*>(m_strTotalSize), 0);
    m_staticStatus.SetWindowText(m_strStatus);

    ApplyLayoutNudges();

    SetForegroundWindow(m_hWnd);
    StartDownloadThread();
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End:CDownloadDlg::OnInitDialog");
    return TRUE;
}

void CDownloadDlg::StartDownloadThread() {
    // The application owns the worker: the end of the run stops it and waits for it.
    IDownloadWindow* pWindow = this;  // what the worker reads of the dialog
    if (!UiContext().m_downloadWorker.Start(CHttpDownLoad::DownloadThread, pWindow)) {
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CDownloadDlg::StartDownloadThread: the download worker did not start.");
    }
}

void CDownloadDlg::ApplyLayoutNudges() {
    const int nDpi = GetScreenDpiX();
    const LANGID wLanguage = GetUILanguageId();
    const bool bNotXp = UiContext().m_strOSVersion != L"5.1";
    // At most one set of nudges applies: the taller status box for its listed languages at these
    // densities, or else absolute placement for another list of languages, only between 97 and 120
    // DPI and off version 5.1. Any other combination keeps the resource layout.
    const bool bStatusTaller =
        (nDpi <= 96 && (wLanguage == 1033 || wLanguage == 1040 || wLanguage == 1042)) ||
        (nDpi > 96 && nDpi <= 120 && bNotXp && (wLanguage == 1041 || wLanguage == 1046 || wLanguage == 1049));
    if (bStatusTaller) {
        // The status moves up 2 pixels and grows 10, and Cancel moves down 8 to stay below it.
        NudgeControl(m_hWnd, IDC_DOWNLOAD_STATUS, 0, -2, 0, 10);
        NudgeControl(m_hWnd, IDCANCEL, 0, 8, 0, 0);
        return;
    }
    if (nDpi <= 96 || nDpi > 120 || !bNotXp) return;
    int nCancelX = 0;
    switch (wLanguage) {
    case 1031: nCancelX = 470; break;
    case 1033: nCancelX = 367; break;
    case 1040: nCancelX = 440; break;
    case 1042: nCancelX = 370; break;
    default: return;
    }
    // Positions are absolute client pixels; only Cancel's x depends on the language, and Cancel
    // also grows 10 pixels wider.
    PlaceControl(m_hWnd, IDC_STATIC, 27, 5, 0, 0);
    PlaceControl(m_hWnd, IDC_DOWNLOAD_LIST, 27, 35, 0, 0);
    PlaceControl(m_hWnd, IDC_DOWNLOAD_PROGRESS, 27, 170, 0, 0);
    PlaceControl(m_hWnd, IDC_DOWNLOAD_STATUS, 27, 210, 0, 20);
    PlaceControl(m_hWnd, IDCANCEL, nCancelX, 265, 10, 0);
}

BOOL CDownloadDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& lResult) {
    // Worker messages carry the item index in lParam and a byte count or result code in wParam.
    const int nItem = static_cast<int>(lParam);
    switch (msg) {
    case WM_DL_ITEM_START:
        OnItemStart(nItem, wParam);
        return TRUE;
    case WM_DL_PROGRESS:
        OnProgress(nItem, wParam);
        return TRUE;
    case WM_DL_ITEM_DONE:
        OnItemDone(nItem);
        return TRUE;
    case WM_DL_RESULT:
        OnResult(static_cast<int>(wParam), nItem);
        return TRUE;
    case WM_DL_ALL_DONE:
        // After the last package, Cancel can no longer be pressed and the dialog collapses.
        CWnd(GetDlgItem(IDCANCEL)).EnableWindow(FALSE);
        Collapse();
        return TRUE;
    case WM_DL_FIRST_DONE:
        OnFirstDone();
        return TRUE;
    case WM_INSTALL_ERROR:
        OnInstallError(wParam);
        return TRUE;
    case WM_SET_FOREGROUND:
        SetForegroundEx(m_hWnd);
        return TRUE;
    case WM_ONLINEUPDATE_CLOSE:
        Collapse();
        PostCloseToMainDlg();
        return TRUE;
    case WM_HELP:
        return TRUE;  // no help in this dialog
    case WM_NOTIFY: {
        const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
        if (pHeader->idFrom != IDC_DOWNLOAD_LIST || pHeader->code != NM_CUSTOMDRAW) return FALSE;
        lResult = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CDownloadDlg::OnItemStart(int nItem, WPARAM nBytes) {
    // m_bItemStarted makes the row setup run once per package, so later start messages for the
    // same item only update progress; OnItemDone clears the flag.
    if (m_bItemStarted == 0) {
        m_nCurrentItem = nItem;
        SetRowText(nItem, m_strRowDownloading);
        m_listDownload.SendMessage(LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER);
        m_listDownload.SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(nItem), FALSE);
        m_bItemStarted = 1;
    }
    OnProgress(nItem, nBytes);
}

void CDownloadDlg::OnProgress(int nItem, WPARAM nBytes) {
    // The byte count is taken unsigned: a package above 2 GiB keeps counting up (up to 4 GiB
    // in a 32-bit program, the whole size in a 64-bit one) instead of turning negative.
    m_nCurBytes = static_cast<ULONGLONG>(nBytes);
    m_nCurSize = ItemSize(nItem);
    // Example: 30 bytes of a 120-byte package set the bar to 25; with 200 bytes done and 400 in
    // all, the status reads 57.
    m_progress.SetPos(Percent(m_nCurBytes, m_nCurSize));
    const int nPercent = Percent(m_nDoneBytes + m_nCurBytes, m_nTotalBytes);
    m_strStatus.Format(m_strStatusFormat, m_nPackages, static_cast<const wchar_t*>(m_strTotalSize), nPercent);
    // The text is formatted every time but sent to the control only when the percent changes,
    // which limits repaints.
    if (nPercent != m_nLastPercent) {
        m_nLastPercent = nPercent;
        m_staticStatus.SetWindowText(m_strStatus);
    }
}

void CDownloadDlg::OnItemDone(int nItem) {
    const ULONGLONG nSize = ItemSize(nItem);
    // The full package size is added, not the bytes reported, so the overall percent lands exactly
    // on package boundaries.
    m_nDoneBytes += nSize;
    m_nCurSize = nSize;
    const int nLast = (m_pDownloadList ? m_pDownloadList->GetSize() : 0) - 1;
    // The emphasis moves on with the "downloading" text to the next package; after the last
    // one no row is emphasised. A cancel during installation starts marking from this row.
    m_nCurrentItem = nItem == nLast ? -1 : nItem + 1;
    SetRowText(nItem, m_strRowDownloaded);
    if (nItem != nLast) SetRowText(nItem + 1, m_strRowDownloading);
    m_bItemStarted = 0;
    // The repaint lets the custom draw apply the new emphasis.
    m_listDownload.Invalidate(FALSE);
}

void CDownloadDlg::OnResult(int nCode, int nItem) {
    if (nCode == DL_OK) return;
    CUiContext& context = UiContext();
    if (context.m_downloadWorker.StopRequested()) {
        // The run is ending: a result that slipped through is neither shown nor retried.
        context.m_bDownloadRetry = 0;
        return;
    }
    m_bErrorShown = 1;
    // Resetting the event takes it while a message box is open; every path below sets it again
    // after the answer.
    ResetEvent(context.m_hDownloadInstallEvent.Get());
    switch (nCode) {
    case DL_ERR_CONNECT:
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CDownloadDlg::WindowProc:Failed to connect to the server.");
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_CONNECT_FAILED, MB_ICONSTOP, nullptr, 0, 0);
        break;
    case DL_ERR_REFUSED:
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CDownloadDlg::WindowProc:The server refused access.");
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_ACCESS_REFUSED, MB_ICONSTOP, nullptr, 0, 0);
        break;
    case DL_ERR_DISK:
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CDownloadDlg::WindowProc:Ran out of disk.");
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_DISK_SPACE, MB_ICONSTOP, nullptr, 0, 0);
        break;
    case DL_ERR_FILE:
        DLV_LOG(kSource, LOG_LEVEL_ERROR, L"Error:CDownloadDlg::WindowProc:Failed to download the file.");
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_DOWNLOAD_FAILED, MB_ICONSTOP, nullptr, 0, 0);
        break;
    case DL_ERR_DAMAGED:
    case DL_ERR_UNSIGNED:
        // One package is left out; the download goes on with the next one.
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                nCode == DL_ERR_DAMAGED ? L"Error:CDownloadDlg::WindowProc:The downloaded file is damaged."
                                        : L"Error:CDownloadDlg::WindowProc:The downloaded file has no trusted signature.");
        ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION,
                    nCode == DL_ERR_DAMAGED ? IDS_MSG_PACKAGE_DAMAGED : IDS_MSG_PACKAGE_UNSIGNED, MB_ICONSTOP, nullptr,
                    0, 0);
        // The event is set and the flags are cleared here because this case returns before the
        // common ending below.
        SetEvent(context.m_hDownloadInstallEvent.Get());
        m_bErrorShown = 0;
        m_bItemStarted = 0;
        // The last package was left out and none reached the disk before it: no installation
        // will end the run, so the run ends here.
        if (m_pDownloadList && nItem == m_pDownloadList->GetSize() - 1 && context.m_bInstallStarted == 0) {
            Collapse();
            PostCloseToMainDlg();
        }
        DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End  :CDownloadDlg::WindowProc");
        return;
    case DL_ERR_RETRY: {
        DLV_LOG(kSource, LOG_LEVEL_ERROR,
                L"Error:CDownloadDlg::WindowProc:Failed to connect to the server but need retry.");
        const int nAnswer = ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION, IDS_MSG_CONNECT_RETRY,
                                        MB_RETRYCANCEL | MB_ICONEXCLAMATION, nullptr, 0, 0);
        // Only Retry sets m_bDownloadRetry; Cancel or closing the box clears it, which collapses
        // the dialog below.
        context.m_bDownloadRetry = nAnswer == IDRETRY ? 1 : 0;
        break;
    }
    default:
        break;
    }
    SetEvent(context.m_hDownloadInstallEvent.Get());
    m_bErrorShown = 0;
    // Without a retry the dialog collapses; the main dialog is told to close only while
    // m_bInstallStarted is 0, that is, before any package has reached installation.
    if (context.m_bDownloadRetry == 0) {
        Collapse();
        if (context.m_bInstallStarted == 0) PostCloseToMainDlg();
    }
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End  :CDownloadDlg::WindowProc");
}

void CDownloadDlg::OnFirstDone() {
    CUiContext& context = UiContext();
    if (context.m_downloadWorker.StopRequested()) return;  // the run is ending: nothing new starts
    // This is set before the install dialog exists, so a cancel from now on marks the remaining
    // packages instead of closing the run.
    context.m_bInstallStarted = 1;
    // Only one install dialog is made per run; a later first-done message does nothing more.
    if (context.m_pInstallDlg || !m_pDownloadList) return;
    auto pInstallDlg = std::make_unique<CInstallDlg>(m_pMainDlg);
    pInstallDlg->SetInstallList(m_pDownloadList);
    CInstallDlg* pCreated = pInstallDlg.get();
    // Stored before it is created: its install worker finds it in the application.
    context.m_pInstallDlg = std::move(pInstallDlg);
    if (pCreated->Create(IDD_INSTALL, m_pMainDlg)) pCreated->ShowWindow(SW_SHOW);
}

void CDownloadDlg::OnInstallError(WPARAM wParam) {
    DLV_TRACE_SCOPE(kSource, L"CDownloadDlg::OnInstallError");
    // A wParam of 0 enables Cancel, and any other value disables it.
    CWnd(GetDlgItem(IDCANCEL)).EnableWindow(wParam == 0);
}

LRESULT CDownloadDlg::OnCustomDraw(NMLVCUSTOMDRAW* pDraw) const {
    switch (pDraw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        // Asking for sub-item notices lets each cell choose its font below.
        return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const CUiContext& context = UiContext();
        // The row at m_nCurrentItem is drawn in the title font and the others in the dialog font;
        // -1 matches no row.
        const bool bCurrent = static_cast<int>(pDraw->nmcd.dwItemSpec) == m_nCurrentItem;
        return DrawSubItemInFont(*pDraw,
                                 bCurrent ? context.m_fontTitle.GetSafeHandle() : context.m_fontDialog.GetSafeHandle());
    }
    default:
        return CDRF_DODEFAULT;
    }
}

void CDownloadDlg::OnCancel() {
    OnButtonCancel();
}

void CDownloadDlg::OnButtonCancel() {
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"Start:CDownloadDlg::OnButtonCancel");
    CUiContext& context = UiContext();
    ResetEvent(context.m_hDownloadInstallEvent.Get());
    // A collapsed dialog asks nothing: the cancel is passed on as WM_CLOSE to the install dialog,
    // if one exists.
    if (IsCollapsed()) {
        if (context.m_pInstallDlg) context.m_pInstallDlg->SendMessage(WM_CLOSE);
    } else {
        // m_bCancelAsked stays 1 after Yes and returns to 0 only after No.
        m_bCancelAsked = 1;
        const int nAnswer = ShowMessage(AfxGetApp(), m_hWnd, IDS_CAPTION_QUESTION, IDS_MSG_CANCEL_INSTALL,
                                        MB_ICONEXCLAMATION | MB_YESNO | MB_DEFBUTTON2, nullptr, 0, 0);
        if (nAnswer == IDYES) {
            m_bCanceled = 1;
            m_bCancelConfirmed = 1;
            Collapse();
            if (context.m_bInstallStarted == 1) {
                // The packages not downloaded yet are skipped by the install worker.
                const int nCount = m_pDownloadList ? m_pDownloadList->GetSize() : 0;
                CSingleLock lock(g_csDownloadList);
                // Marking starts at the package being downloaded, and an m_nCurrentItem of -1
                // marks nothing; the shared list is changed under g_csDownloadList.
                for (int i = m_nCurrentItem; i >= 0 && i < nCount; ++i) {
                    (*m_pDownloadList)[i].m_nProcState = ITEM_DOWNLOAD_FAILED;
                }
            } else {
                PostCloseToMainDlg();
            }
            // m_bCanceled is set only for the span of the confirmed cancel, while
            // m_bCancelConfirmed keeps the answer.
            m_bCanceled = 0;
        } else if (nAnswer == IDNO) {
            m_bCancelAsked = 0;
        }
    }
    // Every path sets the event again, including a No answer and the collapsed case.
    SetEvent(context.m_hDownloadInstallEvent.Get());
    DLV_LOG(kSource, LOG_LEVEL_TRACE, L"End:CDownloadDlg::OnButtonCancel");
}

void CDownloadDlg::SetRowText(int nRow, const CString& strTemplate) {
    // Out-of-range rows and a missing list are ignored, so the handlers can pass worker indices
    // unchecked.
    if (!m_pDownloadList || nRow < 0 || nRow >= m_pDownloadList->GetSize()) return;
    CString strRow;
    strRow.Format(strTemplate, static_cast<const wchar_t*>(CopyListItem(*m_pDownloadList, nRow).m_strTitle));
    m_listDownload.SetItemText(nRow, 1, strRow);
}

ULONGLONG CDownloadDlg::ItemSize(int nItem) const {
    // An unknown item gives 0, which Percent turns into 0 instead of dividing by zero.
    if (!m_pDownloadList || nItem < 0 || nItem >= m_pDownloadList->GetSize()) return 0;
    return static_cast<ULONGLONG>(CopyListItem(*m_pDownloadList, nItem).m_nSize);
}

// Zero size is how the dialog hides: IsCollapsed reads it back, and the window itself stays alive.
void CDownloadDlg::Collapse() const {
    ::MoveWindow(m_hWnd, 0, 0, 0, 0, TRUE);
}

void CDownloadDlg::PostCloseToMainDlg() const {
    // The message is posted, not sent, so the main dialog closes the run after this handler
    // returns.
    if (m_pMainDlg) m_pMainDlg->PostMessage(WM_ONLINEUPDATE_CLOSE);
}
