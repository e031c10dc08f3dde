// The download dialog driven as the download worker drives it: the worker's messages are
// sent from another thread while this thread runs the dialog, message boxes are answered
// from a third one.
#include "app/support/WindowMessages.h"
#include "resources/resource.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/LogTail.h"
#include "tests/ui/RunDialogSupport.h"
#include "transfer/HttpDownload.h"
#include "ui/DownloadDlg.h"
#include "ui/InstallCompletedDlg.h"
#include "ui/InstallDlg.h"

#include <gtest/gtest.h>

namespace {

class DownloadDlgTest : public testing::Test, public CRunDialogTest {
protected:
    // The new dialog replaces whatever m_app.m_pDownloadDlg held, so calling Open again ends the
    // earlier dialog. m_pDlg stays valid only while the app keeps this object.
    void Open(std::initializer_list<const wchar_t*> titles) {
        m_list = MakeDownloadList(titles);
        auto pDlg = std::make_unique<CTestDownloadDlg>(&m_mainDlg);
        m_pDlg = pDlg.get();
        m_app.m_pDownloadDlg = std::move(pDlg);
        // The list is handed over before Create, so OnInitDialog can fill the rows and status line
        // from it.
        m_pDlg->SetDownloadList(&m_list);
        // Modeless: this thread's own pumping (PumpPosted, PumpUntil) drives the dialog.
        ASSERT_TRUE(m_pDlg->Create(IDD_DOWNLOAD, &m_mainDlg));
        m_pDlg->ShowWindow(SW_SHOW);
        m_hDlg = m_pDlg->m_hWnd;
    }
    // Column 1 holds the row's title text.
    CString Row(int i) const { return m_pDlg->m_listDownload.GetItemText(i, 1); }
    CString Status() const { return m_pDlg->GetDlgItemText(IDC_DOWNLOAD_STATUS); }
    int ProgressPos() const { return m_pDlg->m_progress.GetPos(); }
    bool EventSet() {
        // The event resets itself on a successful wait: set it again after looking.
        const bool bSet = WaitForSingleObject(m_app.m_hDownloadInstallEvent.Get(), 0) == WAIT_OBJECT_0;
        if (bSet) SetEvent(m_app.m_hDownloadInstallEvent.Get());
        return bSet;
    }

    CArray<CUpdateInfo> m_list;
    CTestDownloadDlg* m_pDlg = nullptr;
    HWND m_hDlg = nullptr;
};

}  // namespace

TEST_F(DownloadDlgTest, RowsStatusLineAndProgressFollowTheWorker) {
    CLogTail log;
    Open({L"Alpha Driver", L"Beta Tool", L"Gamma Viewer"});
    // Opening the dialog starts exactly one download worker.
    EXPECT_EQ(1, m_pDlg->m_nWorkersStarted);
    EXPECT_TRUE(log.Contains(L"Start:CDownloadDlg::SetDownloadList"));
    EXPECT_TRUE(log.Contains(L"End:CDownloadDlg::OnInitDialog"));
    ASSERT_EQ(3, m_pDlg->m_listDownload.GetItemCount());
    EXPECT_STREQ(L"Alpha Driver download", Row(0));
    EXPECT_STREQ(L"Beta Tool download", Row(1));
    EXPECT_STREQ(L"Gamma Viewer download", Row(2));
    EXPECT_STREQ(L"Downloading 3 software (6 MB in total, 0% completed)", Status());
    RECT rcWindow = {};
    GetWindowRect(m_hDlg, &rcWindow);
    EXPECT_EQ(0, rcWindow.top);  // top centre of the screen
    EXPECT_TRUE(HasTaskbarButton(m_hDlg));

    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 0);
    EXPECT_STREQ(L"Alpha Driver download...", Row(0));
    EXPECT_EQ(0, m_pDlg->m_nCurrentItem);
    // 472,000 of 1,048,576 bytes is 45% of one package and 15% of three.
    SendFromWorker(m_hDlg, WM_DL_PROGRESS, 472000, 0);
    EXPECT_EQ(45, ProgressPos());
    EXPECT_STREQ(L"Downloading 3 software (6 MB in total, 15% completed)", Status());

    // The same overall percentage leaves the status line alone; the bar still follows.
    SetDlgItemTextW(m_hDlg, IDC_DOWNLOAD_STATUS, L"unchanged");
    // 503,000 bytes is 47.97% of a package and 15.99% of three; truncated to 47 and 15, the
    // overall figure is unchanged.
    SendFromWorker(m_hDlg, WM_DL_PROGRESS, 503000, 0);
    EXPECT_EQ(47, ProgressPos());
    EXPECT_STREQ(L"unchanged", Status());
    SendFromWorker(m_hDlg, WM_DL_PROGRESS, 1048576, 0);
    EXPECT_STREQ(L"Downloading 3 software (6 MB in total, 33% completed)", Status());

    // Here wParam carries the bytes and lParam the package index. Finishing one package marks the
    // next row as downloading and moves m_nCurrentItem on.
    SendFromWorker(m_hDlg, WM_DL_ITEM_DONE, 1048576, 0);
    EXPECT_STREQ(L"Alpha Driver download...completed", Row(0));
    EXPECT_STREQ(L"Beta Tool download...", Row(1));
    EXPECT_EQ(1, m_pDlg->m_nCurrentItem);

    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 1);
    SendFromWorker(m_hDlg, WM_DL_ITEM_DONE, 1048576, 1);
    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 2);
    // With two packages done, one more full package makes three of three, or 100%.
    SendFromWorker(m_hDlg, WM_DL_PROGRESS, 1048576, 2);
    EXPECT_STREQ(L"Downloading 3 software (6 MB in total, 100% completed)", Status());
    SendFromWorker(m_hDlg, WM_DL_ITEM_DONE, 1048576, 2);
    EXPECT_STREQ(L"Gamma Viewer download...completed", Row(2));
    // After the last package no row is current.
    EXPECT_EQ(-1, m_pDlg->m_nCurrentItem);

    // The end of all downloads collapses the dialog and disables Cancel, but it neither closes the
    // dialog nor asks the main dialog to close.
    SendFromWorker(m_hDlg, WM_DL_ALL_DONE);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m_hDlg, IDCANCEL)));
    EXPECT_TRUE(m_pDlg->IsCollapsed());
    EXPECT_TRUE(IsWindow(m_hDlg));
    EXPECT_EQ(0, m_nCloseRequests);
}

namespace {

// The pixels of row nRow's title that differ from the row's background, as the list view
// draws it into a bitmap of its own.
int InkOfRow(HWND hList, int nRow) {
    // LVM_GETSUBITEMRECT reads the sub-item index from top and the kind of rectangle from left.
    RECT rcRow = {LVIR_BOUNDS, 1};  // the title column
    // Returns -1 when the list view gives no rectangle for the row.
    if (!SendMessageW(hList, LVM_GETSUBITEMRECT, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&rcRow))) return -1;
    RECT rcClient = {};
    GetClientRect(hList, &rcClient);
    // Clipping keeps every pixel read inside the bitmap, which covers only the client area.
    IntersectRect(&rcRow, &rcRow, &rcClient);
    const HDC hScreen = GetDC(hList);
    const HDC hdc = CreateCompatibleDC(hScreen);
    const HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, rcClient.right, rcClient.bottom);
    const HGDIOBJ hOld = SelectObject(hdc, hBitmap);
    // WM_PRINTCLIENT with background erase renders the list into the memory bitmap, independent of
    // what is on screen.
    SendMessageW(hList, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT | PRF_ERASEBKGND);
    // The row's top-right pixel serves as its background colour.
    const COLORREF crBackground = GetPixel(hdc, rcRow.right - 1, rcRow.top);
    int nInk = 0;
    for (int y = rcRow.top; y < rcRow.bottom; ++y) {
        for (int x = rcRow.left; x < rcRow.right; ++x) nInk += GetPixel(hdc, x, y) != crBackground;
    }
    SelectObject(hdc, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hdc);
    ReleaseDC(hList, hScreen);
    return nInk;
}

}  // namespace

TEST_F(DownloadDlgTest, TheCurrentRowIsDrawnInTheEmphasisFont) {
    // Two rows of the same text: only the emphasis tells them apart.
    Open({L"Alpha", L"Alpha"});
    // Starting package 1 makes the second row the current one.
    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 1);
    const HWND hList = m_pDlg->m_listDownload;
    // The answer to the control: the font selected by the handler, and CDRF_NEWFONT, without
    // which Windows' list view draws in its own font.
    const HDC hdc = CreateCompatibleDC(nullptr);
    for (int nRow : {0, 1}) {
        NMLVCUSTOMDRAW draw = {};
        draw.nmcd.hdr.hwndFrom = hList;
        draw.nmcd.hdr.idFrom = IDC_DOWNLOAD_LIST;
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.hdc = hdc;
        draw.nmcd.dwItemSpec = nRow;
        // The item-and-sub-item prepaint stage, where the dialog selects a font per row.
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
        SendMessageW(m_hDlg, WM_NOTIFY, IDC_DOWNLOAD_LIST, reinterpret_cast<LPARAM>(&draw));
        // A dialog returns its WM_NOTIFY answer through DWLP_MSGRESULT, not through SendMessage's
        // return value.
        EXPECT_EQ(CDRF_NEWFONT, GetWindowLongPtrW(m_hDlg, DWLP_MSGRESULT)) << "row " << nRow;
        EXPECT_EQ(nRow == 1 ? static_cast<HGDIOBJ>(m_app.m_fontTitle.GetSafeHandle())
                            : static_cast<HGDIOBJ>(m_app.m_fontDialog.GetSafeHandle()),
                  GetCurrentObject(hdc, OBJ_FONT))
            << "row " << nRow;
    }
    DeleteDC(hdc);

    // What the list view draws: the current row, in the larger bold emphasis font, carries
    // far more ink than the plain one (its three more dots count for little).
    const int nPlain = InkOfRow(hList, 0);
    const int nCurrent = InkOfRow(hList, 1);
    EXPECT_GT(nPlain, 0);
    // The current row must show more than one and a half times the plain row's ink.
    EXPECT_GT(nCurrent, nPlain * 3 / 2) << "plain " << nPlain << ", current " << nCurrent;
}

// Each of the first four codes gives up the run before installation and sends one close request.
// In the last case installation has started, so no close request follows.
TEST_F(DownloadDlgTest, AGivenUpDownloadShowsItsMessageAndEndsTheRunBeforeInstallation) {
    struct Case {
        int nCode;
        const wchar_t* pszText;
        const wchar_t* pszLog;
        int bInstallStarted;
    };
    const Case cases[] = {
        {DL_ERR_CONNECT, L"Failed to connect to the server.",
         L"Error:CDownloadDlg::WindowProc:Failed to connect to the server.", 0},
        {DL_ERR_DISK, L"Insufficient disk space.", L"Error:CDownloadDlg::WindowProc:Ran out of disk.", 0},
        {DL_ERR_FILE, L"Failed to download the file.", L"Error:CDownloadDlg::WindowProc:Failed to download the file.",
         0},
        {DL_ERR_REFUSED,
         L"The server refused access to the file.\nCheck the user name and password, or ask your administrator for "
         L"access.",
         L"Error:CDownloadDlg::WindowProc:The server refused access.", 0},
        // Once installation runs the installation dialogs end the run.
        {DL_ERR_CONNECT, L"Failed to connect to the server.",
         L"Error:CDownloadDlg::WindowProc:Failed to connect to the server.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCode);
        m_nCloseRequests = 0;
        m_app.m_bInstallStarted = c.bInstallStarted;
        Open({L"Alpha"});
        CLogTail log;
        // The starting values are the opposite of the expected ones, so the test passes only if
        // the box callback really ran.
        int bShownWhileOpen = 0;
        bool bEventWhileOpen = true;
        CBoxAnswer box(IDOK, [&] {
            bShownWhileOpen = m_pDlg->m_bErrorShown;
            bEventWhileOpen = EventSet();
        });
        SendFromWorker(m_hDlg, WM_DL_RESULT, c.nCode, 0);
        EXPECT_STREQ(L"Dralvex", box.Texts().strCaption);
        EXPECT_TRUE(box.Texts().Contains(c.pszText));
        EXPECT_EQ(1, bShownWhileOpen);
        EXPECT_FALSE(bEventWhileOpen);  // the workers wait while the box is open
        EXPECT_EQ(0, m_pDlg->m_bErrorShown);
        EXPECT_TRUE(EventSet());
        EXPECT_TRUE(log.Contains(c.pszLog));
        EXPECT_TRUE(log.Contains(L"End  :CDownloadDlg::WindowProc"));
        EXPECT_TRUE(m_pDlg->IsCollapsed());
        // Handles the posted messages, through which a close request would reach the main dialog.
        EXPECT_TRUE(PumpPosted());
        EXPECT_EQ(c.bInstallStarted ? 0 : 1, m_nCloseRequests);
        // Destroys this case's dialog before the next Open.
        m_app.m_pDownloadDlg.reset();
    }
}

// A package left out (damaged, or without a trusted signature) is told to the user; the
// download goes on, unless it was the last package and none reached the disk before it.
TEST_F(DownloadDlgTest, ALeftOutPackageShowsItsMessageAndTheDownloadGoesOn) {
    const struct {
        int nCode;
        const wchar_t* pszText;
        const wchar_t* pszLog;
        int nItem;
        int bInstallStarted;
        bool bRunEnds;
    } cases[] = {
        {DL_ERR_DAMAGED, L"The downloaded file is damaged. Please try again later.",
         L"Error:CDownloadDlg::WindowProc:The downloaded file is damaged.", 0, 0, false},
        {DL_ERR_UNSIGNED, L"The downloaded file does not carry a valid signature of its publisher, so it was not installed.",
         L"Error:CDownloadDlg::WindowProc:The downloaded file has no trusted signature.", 0, 0, false},
        {DL_ERR_DAMAGED, L"The downloaded file is damaged. Please try again later.",
         L"Error:CDownloadDlg::WindowProc:The downloaded file is damaged.", 1, 1, false},
        {DL_ERR_DAMAGED, L"The downloaded file is damaged. Please try again later.",
         L"Error:CDownloadDlg::WindowProc:The downloaded file is damaged.", 1, 0, true},
    };
    // A damaged or unsigned first package lets the run go on. The last package going on depends on
    // whether installation has started: with it started the run continues, without it the run
    // ends.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        m_nCloseRequests = 0;
        m_app.m_bInstallStarted = c.bInstallStarted;
        Open({L"Alpha", L"Beta"});
        SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, c.nItem);
        CLogTail log;
        CBoxAnswer box(IDOK);
        SendFromWorker(m_hDlg, WM_DL_RESULT, c.nCode, c.nItem);
        EXPECT_STREQ(L"Dralvex", box.Texts().strCaption);
        EXPECT_TRUE(box.Texts().Contains(c.pszText));
        EXPECT_TRUE(log.Contains(c.pszLog));
        EXPECT_EQ(0, m_pDlg->m_bErrorShown);
        EXPECT_TRUE(EventSet());
        // Only the case that ends the run collapses the dialog and sends a close request.
        EXPECT_EQ(c.bRunEnds, m_pDlg->IsCollapsed());
        if (!c.bRunEnds) {
            // The next package's start moves the "downloading" row on.
            SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 1);
            EXPECT_EQ(1, m_pDlg->m_nCurrentItem);
        }
        EXPECT_TRUE(PumpPosted());
        EXPECT_EQ(c.bRunEnds ? 1 : 0, m_nCloseRequests);
        m_app.m_pDownloadDlg.reset();
    }
}

TEST_F(DownloadDlgTest, RetryKeepsTheDialogAndCancelEndsTheRun) {
    Open({L"Alpha"});
    {
        CBoxAnswer box(IDRETRY);
        // Retry writes 1 into m_bDownloadRetry for the worker and keeps the dialog open.
        SendFromWorker(m_hDlg, WM_DL_RESULT, DL_ERR_RETRY, 0);
        EXPECT_TRUE(box.Texts().Contains(L"Failed to connect to the server. Check that the computer is available for "
                                         L"Internet connection, and then try again."));
    }
    EXPECT_EQ(1, m_app.m_bDownloadRetry);
    EXPECT_FALSE(m_pDlg->IsCollapsed());
    EXPECT_TRUE(PumpPosted());
    EXPECT_EQ(0, m_nCloseRequests);

    m_app.m_bDownloadRetry = 0;  // the worker clears it when it tries again
    {
        CBoxAnswer box(IDCANCEL);
        SendFromWorker(m_hDlg, WM_DL_RESULT, DL_ERR_RETRY, 0);
    }
    // Cancel leaves the flag at 0, collapses the dialog and asks the main dialog to close.
    EXPECT_EQ(0, m_app.m_bDownloadRetry);
    EXPECT_TRUE(m_pDlg->IsCollapsed());
    EXPECT_TRUE(PumpPosted());
    EXPECT_EQ(1, m_nCloseRequests);
}

TEST_F(DownloadDlgTest, CancelAnsweredNoChangesNothingAndYesEndsTheRunBeforeInstallation) {
    Open({L"Alpha", L"Beta"});
    CLogTail log;
    {
        int bAskedWhileOpen = 0;
        CBoxAnswer box(IDNO, [&] { bAskedWhileOpen = m_pDlg->m_bCancelAsked; });
        PressButton(m_hDlg, IDCANCEL);
        // Keeps the dialog's messages moving while the box is answered on another thread, until
        // the cancel handler logs its end.
        PumpUntil([&] { return log.Contains(L"End:CDownloadDlg::OnButtonCancel"); });
        EXPECT_TRUE(box.Texts().Contains(L"Do you want to cancel the software installation?"));
        EXPECT_EQ(1, bAskedWhileOpen);
    }
    EXPECT_EQ(0, m_pDlg->m_bCancelAsked);
    EXPECT_FALSE(m_pDlg->IsCollapsed());
    // No leaves the dialog as it was and lets the paused workers go on.
    EXPECT_TRUE(EventSet());

    CLogTail logYes;
    {
        CBoxAnswer box(IDYES);
        PressButton(m_hDlg, IDCANCEL);
        PumpUntil([&] { return logYes.Contains(L"End:CDownloadDlg::OnButtonCancel"); });
    }
    EXPECT_EQ(1, m_pDlg->m_bCancelAsked);  // the worker stays paused
    // Yes sets neither m_bCanceled nor a new state for the package waiting to download.
    EXPECT_EQ(0, m_pDlg->m_bCanceled);
    EXPECT_TRUE(m_pDlg->IsCollapsed());
    EXPECT_TRUE(EventSet());
    EXPECT_TRUE(PumpPosted());
    EXPECT_EQ(1, m_nCloseRequests);
    EXPECT_EQ(ITEM_WAITING, m_list[0].m_nProcState);
}

TEST_F(DownloadDlgTest, CancelDuringInstallationMarksThePackagesNotDownloadedYet) {
    Open({L"Alpha", L"Beta", L"Gamma"});
    m_app.m_bInstallStarted = 1;
    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 0);
    SendFromWorker(m_hDlg, WM_DL_ITEM_DONE, 1048576, 0);
    m_list[0].m_nProcState = ITEM_INSTALLED;
    SendFromWorker(m_hDlg, WM_DL_ITEM_START, 0, 1);
    CLogTail log;
    {
        CBoxAnswer box(IDYES);
        PressButton(m_hDlg, IDCANCEL);
        PumpUntil([&] { return log.Contains(L"End:CDownloadDlg::OnButtonCancel"); });
    }
    // The installed package keeps its state; the one being downloaded and the one not started both
    // become download failures.
    EXPECT_EQ(ITEM_INSTALLED, m_list[0].m_nProcState);
    EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[1].m_nProcState);
    EXPECT_EQ(ITEM_DOWNLOAD_FAILED, m_list[2].m_nProcState);
    EXPECT_EQ(1, m_pDlg->m_bCancelConfirmed);
    EXPECT_TRUE(m_pDlg->IsCollapsed());
    EXPECT_TRUE(PumpPosted());
    // Installation has started, so the installation side ends the run and no close request is
    // sent.
    EXPECT_EQ(0, m_nCloseRequests);
}

TEST_F(DownloadDlgTest, InstallErrorsDisableCancelWhileTheirMessageIsOpen) {
    Open({L"Alpha"});
    const HWND hCancel = GetDlgItem(m_hDlg, IDCANCEL);
    // A non-zero wParam disables Cancel while the install error box is open; 0 enables it again.
    SendFromWorker(m_hDlg, WM_INSTALL_ERROR, 1, 0);
    EXPECT_FALSE(IsWindowEnabled(hCancel));
    SendFromWorker(m_hDlg, WM_INSTALL_ERROR, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(hCancel));
}

TEST_F(DownloadDlgTest, CloseRequestsFromOutsideCollapseAndReachTheMainDialog) {
    Open({L"Alpha"});
    PostMessageW(m_hDlg, WM_ONLINEUPDATE_CLOSE, 0, 0);
    // The message is posted, not sent, so it is pumped until the main dialog has seen the request.
    PumpUntil([&] { return m_nCloseRequests == 1; });
    EXPECT_TRUE(m_pDlg->IsCollapsed());
}

TEST_F(DownloadDlgTest, TheFirstDownloadedPackageStartsTheInstallation) {
    Open({L"Alpha", L"Beta"});
    // Nothing to install: the install worker passes both packages and finishes.
    m_list[0].m_nProcState = ITEM_DOWNLOAD_FAILED;
    m_list[1].m_nProcState = ITEM_DOWNLOAD_FAILED;
    SendFromWorker(m_hDlg, WM_DL_FIRST_DONE);
    EXPECT_EQ(1, m_app.m_bInstallStarted);
    auto* pInstallDlg = dynamic_cast<CInstallDlg*>(m_app.m_pInstallDlg.get());
    ASSERT_NE(nullptr, pInstallDlg);
    EXPECT_EQ(&m_list, pInstallDlg->m_pDownloadList);
    const HWND hInstall = pInstallDlg->m_hWnd;
    EXPECT_TRUE(IsWindow(hInstall));  // shown, and maybe hidden again already by the worker's quick end
    EXPECT_STREQ(L"Installing 1/2...", pInstallDlg->GetDlgItemText(IDC_INSTALL_TEXT));
    // A second first-done message must not create another installation dialog.
    SendFromWorker(m_hDlg, WM_DL_FIRST_DONE);
    EXPECT_EQ(pInstallDlg, m_app.m_pInstallDlg.get());  // only one installation window

    // The worker's end brings the completion window, whose OK ends the run.
    ASSERT_TRUE(PumpUntil([&] { return pInstallDlg->m_pCompletedDlg && pInstallDlg->m_pCompletedDlg->m_hWnd; }));
    EXPECT_FALSE(IsWindowVisible(hInstall));
    EXPECT_FALSE(IsWindowVisible(m_hDlg));
    PressButton(pInstallDlg->m_pCompletedDlg->m_hWnd, IDC_COMPLETED_OK);
    EXPECT_TRUE(PumpUntil([&] { return m_nCloseRequests == 1; }));
}

TEST_F(DownloadDlgTest, CancelOnTheCollapsedDialogOnlyForwardsACloseTheInstallationRefuses) {
    Open({L"Alpha"});
    m_app.m_pInstallDlg = std::make_unique<CTestInstallDlg>(&m_mainDlg);
    ASSERT_TRUE(m_app.m_pInstallDlg->Create(IDD_INSTALL, &m_mainDlg));
    m_app.m_pInstallDlg->ShowWindow(SW_SHOW);
    SendFromWorker(m_hDlg, WM_DL_ALL_DONE);
    CLogTail log;
    // The same command that Esc sends to a dialog.
    PostMessageW(m_hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Esc
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(L"End:CDownloadDlg::OnButtonCancel"); }));
    // No standard dialog-class window appears at all, so no cancel question was asked.
    EXPECT_EQ(nullptr, WaitForDialog(GetCurrentProcessId(), L"#32770", 0));  // no question
    EXPECT_EQ(0, m_pDlg->m_bCancelAsked);
    // The installation dialog stays open, the event is set again and no close request follows.
    EXPECT_TRUE(m_app.m_pInstallDlg->IsWindowVisible());
    EXPECT_TRUE(EventSet());
    EXPECT_TRUE(PumpPosted());
    EXPECT_EQ(0, m_nCloseRequests);
}
