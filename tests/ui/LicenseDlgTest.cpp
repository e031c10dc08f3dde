// The licence dialog driven on this thread against the fixture server serving RTF licences:
// pages and skipping both ways, Back to the main dialog, the end of the run on download and
// read failures, Cancel, printing without a printer, automatic mode and long licences.
#include "app/VelorixUpdater.h"
#include "app/support/WindowMessages.h"
#include "resources/resource.h"
#include "tests/common/BoxAnswerer.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/LogTail.h"
#include "tests/common/MessagePumping.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "ui/DownloadDlg.h"
#include "ui/LicenseDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// A licence with a heading, bold text and a bulleted list.
const char kFirstLicence[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\\f0"
    "{\\fs32\\b Software License Agreement\\b0\\par}\\fs18"
    "\\par Read this agreement before you install the software. By installing it you accept "
    "{\\b all of the terms} below.\\par\\par"
    "{\\fs24\\b 1. Grant of licence\\b0\\par}\\fs18"
    "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent200{\\pntxtb\\'b7}}\\fi-200\\li400 "
    "You may install the software on the computers connected to your scanner.\\par"
    "{\\pntext\\'b7\\tab}You may make one copy for backup.\\par"
    "{\\pntext\\'b7\\tab}You may not rent, lease or lend the software.\\par\\pard"
    "\\par{\\fs24\\b 2. Limited warranty\\b0\\par}\\fs18 The software is provided as it is.\\par}";
// A second, short licence. Its bold text "Driver terms" is what tells its page apart from the
// first.
const char kSecondLicence[] = "{\\rtf1\\ansi Second package licence: {\\b Driver terms}.\\par}";

// The stand-in for the main dialog: a window that counts the close requests it receives.
class COwnerWindow {
public:
    // The class is registered again for each owner. A repeat registration fails and the result is
    // ignored, so later owners reuse the class. The counter is shared by all owners and reset
    // here, so creating a new owner also zeroes the count seen through any older one.
    COwnerWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LicenseDlgTestOwner";
        RegisterClassW(&wc);
        // There is no WS_VISIBLE flag, so the owner starts hidden. The Back test relies on this
        // when it checks that Back makes the owner visible.
        m_wnd.Attach(CreateWindowExW(0, wc.lpszClassName, L"Owner", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                                     wc.hInstance, nullptr));
        s_nCloseRequests = 0;
    }
    ~COwnerWindow() { DestroyWindow(m_wnd); }
    CWnd* Wnd() { return &m_wnd; }
    static int CloseRequests() { return s_nCloseRequests; }

private:
    // Close requests are counted and swallowed; every other message gets the default handling.
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_ONLINEUPDATE_CLOSE) {
            ++s_nCloseRequests;
            return 0;
        }
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
    static inline int s_nCloseRequests = 0;
    CWnd m_wnd;
};

// Holds back the background erases of the dialogs this thread creates until Release, as a
// busy system may deliver the first one only after the dialog was created and shown.
class CLateErase {
public:
    // The CBT hook covers only this thread, so only dialogs created by the test thread are caught.
    CLateErase() : m_hHook(SetWindowsHookExW(WH_CBT, CbtProc, nullptr, GetCurrentThreadId())) { s_bHolding = true; }
    ~CLateErase() {
        Release();
        if (m_hHook) UnhookWindowsHookEx(m_hHook);
    }
    void Release() { s_bHolding = false; }

private:
    static LRESULT CALLBACK CbtProc(int nCode, WPARAM wParam, LPARAM lParam) {
        wchar_t szClass[64] = {};
        // HCBT_CREATEWND arrives before the window gets its creation messages. Swapping the
        // procedure here therefore catches the very first erase.
        if (nCode == HCBT_CREATEWND && GetClassNameW(reinterpret_cast<HWND>(wParam), szClass, 64) &&
            wcscmp(szClass, L"" DRALVEX_WINDOW_CLASS) == 0) {
            // The replaced procedure is kept so that every message except a held erase is
            // forwarded to it unchanged.
            s_pfnDialog = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(reinterpret_cast<HWND>(wParam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HoldErase)));
        }
        return CallNextHookEx(nullptr, nCode, wParam, lParam);
    }
    static LRESULT CALLBACK HoldErase(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        // Returning TRUE reports the background as erased without painting it, which is how the
        // late erase is simulated.
        if (msg == WM_ERASEBKGND && s_bHolding) return TRUE;
        return CallWindowProcW(s_pfnDialog, hWnd, msg, wParam, lParam);
    }
    static inline bool s_bHolding = false;
    static inline WNDPROC s_pfnDialog = nullptr;
    HHOOK m_hHook;
};

class LicenseDlgTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));
        // Loading the rich edit library lets the dialog's rich edit controls be created. The
        // return value is not checked.
        LoadLibraryW(L"riched20.dll");
        ASSERT_TRUE(m_server.Start());
        // The trailing backslash is needed because the saved licence name is appended directly, as
        // in "...\eula_01.rtf".
        m_app.m_strSavePath = (m_folder.Path() + L"\\").c_str();
        Serve("/eula.rtf", kFirstLicence);
        Serve("/second.rtf", kSecondLicence);
    }
    void TearDown() override {
        // The dialog is destroyed first. Pumping afterwards lets the owner count any close request
        // posted while the dialog ends.
        m_pDlg.reset();
        EXPECT_TRUE(PumpPosted(m_owner.Wnd()->m_hWnd));
    }

    void Serve(const std::string& strPath, const std::string& strBody, int nStatus = 200) {
        HttpRoute route;
        route.m_nStatus = nStatus;
        route.m_strBody = strBody;
        m_server.SetRoute("GET", strPath, route);
    }
    // One package per entry: its licence path on the server, or "" for none.
    void SetPackages(std::initializer_list<const char*> arrLicences) {
        m_arrDownloadList.RemoveAll();
        for (const char* pszPath : arrLicences) {
            CUpdateInfo info;
            info.m_strTitle = L"Package";
            // An empty path leaves m_strLicenseURL empty, which marks a package with no licence to
            // show.
            if (*pszPath) info.m_strLicenseURL = m_server.Url(pszPath).c_str();
            m_arrDownloadList.Add(info);
        }
    }
    // Creates the dialog as the main dialog does; its first page is still to come.
    void Create(int bAutoStart = 0) {
        // The owner is both the parent and m_pMainDlg, the window the dialog shows on Back and
        // sends its close requests to.
        m_pDlg = std::make_unique<CLicenseDlg>(m_owner.Wnd());
        m_pDlg->m_pMainDlg = m_owner.Wnd();
        m_pDlg->SetDownloadList(&m_arrDownloadList);
        m_pDlg->m_bAutoStart = bAutoStart;
        ASSERT_TRUE(m_pDlg->Create(IDD_LICENSE, m_owner.Wnd()));
    }
    void WaitForFirstPage() {
        // The first page is ready once the licence rich edit holds text. Pumping the owner's
        // posted messages then ensures an early close request is counted before any check.
        ASSERT_TRUE(PumpUntil([this] { return m_pDlg->m_richLicense.GetTextLength() > 0; }));
        ASSERT_TRUE(PumpPosted(m_owner.Wnd()->m_hWnd));
    }
    // Creates and shows the dialog as the main dialog does; waits until the first page is in.
    void Open(int bAutoStart = 0) {
        ASSERT_NO_FATAL_FAILURE(Create(bAutoStart));
        m_pDlg->ShowWindow(SW_SHOW);
        WaitForFirstPage();
    }
    void Press(int nId) {
        PressButton(m_pDlg->m_hWnd, nId);
        EXPECT_TRUE(PumpPosted(m_owner.Wnd()->m_hWnd));
    }
    bool Enabled(int nId) const { return IsWindowEnabled(GetDlgItem(m_pDlg->m_hWnd, nId)) != FALSE; }
    bool Checked(int nId) const { return IsDlgButtonChecked(m_pDlg->m_hWnd, nId) == BST_CHECKED; }
    CString Text(int nId) const { return m_pDlg->GetDlgItemText(nId); }
    // What a page must look like when it appears: the licence in both controls, nothing accepted.
    void ExpectFreshPage(const wchar_t* pszText) {
        EXPECT_TRUE(m_pDlg->IsWindowVisible());
        // The streamed message prints the whole control text when the licence is missing from it.
        EXPECT_GE(Text(IDC_LICENSE_TEXT).Find(pszText), 0) << Text(IDC_LICENSE_TEXT).GetString();
        EXPECT_GE(Text(IDC_LICENSE_PRINT_COPY).Find(pszText), 0);
        // A new page always starts declined, with the focus on Decline and Next disabled until
        // Accept is pressed.
        EXPECT_TRUE(Checked(IDC_LICENSE_DECLINE));
        EXPECT_FALSE(Checked(IDC_LICENSE_ACCEPT));
        EXPECT_FALSE(Enabled(IDC_LICENSE_NEXT));
        EXPECT_EQ(GetDlgItem(m_pDlg->m_hWnd, IDC_LICENSE_DECLINE), GetFocus());
    }
    void Accept() {
        Press(IDC_LICENSE_ACCEPT);
        EXPECT_TRUE(Enabled(IDC_LICENSE_NEXT));
    }
    // Holds the dialog on the screen when DLV_LICENSE_HOLD_MS asks, for a look at it.
    void HoldForInspection() {
        const char* pszHold = std::getenv("DLV_LICENSE_HOLD_MS");
        // The condition is never true, so the dialog is pumped for the given number of
        // milliseconds before the test continues.
        if (pszHold) PumpUntil([] { return false; }, static_cast<DWORD>(std::atoi(pszHold)));
    }

    CVelorixUpdaterApp m_app;
    CTempFolder m_folder;
    CHttpFixtureServer m_server;
    COwnerWindow m_owner;
    CArray<CUpdateInfo> m_arrDownloadList;
    std::unique_ptr<CLicenseDlg> m_pDlg;
};

}  // namespace

TEST_F(LicenseDlgTest, OnePageThenNextEndsWithTheDownloadStep) {
    // Only package 0 has a licence, so after Next no other page follows.
    SetPackages({"/eula.rtf", "", ""});
    const CLogTail log;
    Open();
    ExpectFreshPage(L"Software License Agreement");
    EXPECT_EQ(L"Dralvex", m_pDlg->GetWindowText());
    EXPECT_TRUE(HasTaskbarButton(m_pDlg->m_hWnd));
    EXPECT_TRUE(Enabled(IDC_LICENSE_BACK));
    EXPECT_EQ(0, m_pDlg->m_nShownIndex);
    // Saved in the download folder, numbered by the package's index.
    EXPECT_EQ(CString((m_folder.Path() + L"\\eula_01.rtf").c_str()), m_arrDownloadList[0].m_strLicenseFile);
    HoldForInspection();

    Press(IDC_LICENSE_DECLINE);
    EXPECT_FALSE(Enabled(IDC_LICENSE_NEXT));
    // Nothing left to fetch: the download worker passes every package and finishes.
    for (int i = 0; i < m_arrDownloadList.GetSize(); ++i) m_arrDownloadList[i].m_nProcState = ITEM_DOWNLOAD_FAILED;
    Accept();
    Press(IDC_LICENSE_NEXT);
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
    // A licence index of 3, the list size, means the pages ran past the last package.
    EXPECT_EQ(3, m_pDlg->m_nLicenseIndex);
    // The download dialog took over with the same list.
    auto* pDownloadDlg = dynamic_cast<CDownloadDlg*>(m_app.m_pDownloadDlg.get());
    ASSERT_NE(nullptr, pDownloadDlg);
    EXPECT_EQ(&m_arrDownloadList, pDownloadDlg->GetDownloadList());
    EXPECT_TRUE(PumpUntil([&] { return pDownloadDlg->IsCollapsed() != FALSE; }));
    EXPECT_EQ(0, COwnerWindow::CloseRequests());
    // Only one licence was fetched, once.
    EXPECT_EQ(1u, m_server.GetRequestCount());
    EXPECT_TRUE(log.Contains(L"Start:CLicenseDlg::SetDownloadList"));
    EXPECT_TRUE(log.Contains(L"End  :CLicenseDlg::RTFSetup"));
    EXPECT_TRUE(log.Contains(L"End:CLicenseDlg::ReadRtfToPrintCtrl"));
}

TEST_F(LicenseDlgTest, NothingCanBeAcceptedBeforeTheFirstLicenceIsIn) {
    SetPackages({"/eula.rtf"});
    ASSERT_NO_FATAL_FAILURE(Create());
    m_pDlg->ShowWindow(SW_SHOW);
    // The page is prepared by a message still to come: until then no choice can be made.
    EXPECT_EQ(0, m_pDlg->m_richLicense.GetTextLength());
    for (const int nId : {IDC_LICENSE_ACCEPT, IDC_LICENSE_DECLINE, IDC_LICENSE_NEXT}) {
        EXPECT_FALSE(Enabled(nId)) << nId;
    }
    WaitForFirstPage();
    ExpectFreshPage(L"Software License Agreement");
    EXPECT_TRUE(Enabled(IDC_LICENSE_ACCEPT));
}

TEST_F(LicenseDlgTest, TheFirstDialogOfTheRunStaysShownWhenItsFirstEraseComesLate) {
    SetPackages({"/eula.rtf"});
    // The hook must be in place before Create so the new dialog is subclassed. The erase is
    // released only after the dialog is shown, and then forced with RedrawWindow.
    CLateErase late;
    ASSERT_NO_FATAL_FAILURE(Create());
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
    m_pDlg->ShowWindow(SW_SHOW);
    late.Release();
    RedrawWindow(m_pDlg->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    WaitForFirstPage();
    EXPECT_TRUE(m_pDlg->IsWindowVisible());
}

TEST_F(LicenseDlgTest, PackagesWithoutLicenceAreSkippedBothWaysAndBackReadsTheSavedFiles) {
    // Next from index 0 skips the licence-less 1 and 2 to reach 3, and Back from 3 skips them
    // again to return to 0.
    SetPackages({"/eula.rtf", "", "", "/second.rtf", ""});
    Open();
    ExpectFreshPage(L"Software License Agreement");
    Accept();
    Press(IDC_LICENSE_NEXT);
    EXPECT_EQ(3, m_pDlg->m_nLicenseIndex);
    EXPECT_EQ(3, m_pDlg->m_nShownIndex);
    ExpectFreshPage(L"Driver terms");
    EXPECT_EQ(CString((m_folder.Path() + L"\\second_04.rtf").c_str()), m_arrDownloadList[3].m_strLicenseFile);

    Accept();
    Press(IDC_LICENSE_BACK);
    EXPECT_EQ(0, m_pDlg->m_nLicenseIndex);
    ExpectFreshPage(L"Software License Agreement");
    EXPECT_TRUE(Enabled(IDC_LICENSE_BACK));

    // Forward again: the saved file is read, nothing is fetched twice.
    Accept();
    Press(IDC_LICENSE_NEXT);
    ExpectFreshPage(L"Driver terms");
    // There are two requests, one per licence. Going forward again reads second_04.rtf from disk.
    EXPECT_EQ(2u, m_server.GetRequestCount());
    EXPECT_EQ(0, COwnerWindow::CloseRequests());
}

TEST_F(LicenseDlgTest, BackFromTheFirstPageShowsTheMainDialogAgain) {
    SetPackages({"/eula.rtf", "/second.rtf"});
    Open();
    EXPECT_FALSE(IsWindowVisible(*m_owner.Wnd()));
    Press(IDC_LICENSE_BACK);
    EXPECT_FALSE(m_pDlg->IsWindowVisible());
    EXPECT_TRUE(IsWindowVisible(*m_owner.Wnd()));
    // An index of -1 means no licence is being shown after going back past the first page.
    EXPECT_EQ(-1, m_pDlg->m_nLicenseIndex);
    EXPECT_EQ(0, COwnerWindow::CloseRequests());

    // The next Install makes a new dialog on the same list: the first page comes from its file.
    ShowWindow(*m_owner.Wnd(), SW_HIDE);
    Open();
    ExpectFreshPage(L"Software License Agreement");
    // The list still holds the saved file name from the first dialog, so the new dialog makes no
    // request.
    EXPECT_EQ(1u, m_server.GetRequestCount());
}

TEST_F(LicenseDlgTest, LicenceFailuresEndTheRunWithTheirMessage) {
    const struct {
        const char* pszCase;
        const char* pszLicence;   // "/missing.rtf": the server answers 404; "/locked.rtf": 403
        bool bLongSaveFolder;     // the file cannot be stored
        bool bVanishedFile;       // "downloaded" earlier, but the file is gone
        const wchar_t* pszBox;
        const wchar_t* pszLog;
    } cases[] = {
        {"download failed", "/missing.rtf", false, false, L"Failed to connect to the server.",
         L"Error:CLicenseDlg::RTFSetup:Failed to connect to the server."},
        {"access refused", "/locked.rtf", false, false,
         L"The server refused access to the file.\nCheck the user name and password, or ask your administrator for "
         L"access.",
         L"Error:CLicenseDlg::RTFSetup:The server refused access."},
        {"not stored", "/eula.rtf", true, false, L"Failed to download the file.",
         L"Error:CLicenseDlg::RTFSetup:Failed to download the file."},
        {"unreadable", "/eula.rtf", false, true,
         L"An internal error has occurred with Dralvex.\nFailed to parse the file.\nReinstall the application.",
         L"Error:CLicenseDlg::RTFSetup:Failed to read the rtf file."},
    };
    // "/missing.rtf" has no route, while this route makes "/locked.rtf" fail with 403. It is set
    // once and used only by the second case.
    HttpRoute locked;
    locked.m_nStatus = 403;
    m_server.SetRoute("GET", "/locked.rtf", locked);
    std::set<int> failureLines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        SetPackages({c.pszLicence});
        // The 250-character folder is never created, so the downloaded licence cannot be written
        // there.
        m_app.m_strSavePath = c.bLongSaveFolder ? CString(L'x', 250) + L"\\" : CString((m_folder.Path() + L"\\").c_str());
        // A saved file name that was never written makes the dialog read instead of download, and
        // the read fails.
        if (c.bVanishedFile) m_arrDownloadList[0].m_strLicenseFile = (m_folder.Path() + L"\\gone.rtf").c_str();
        // A fresh owner per case. Its constructor resets the shared counter, so each case counts
        // from zero.
        COwnerWindow owner;
        const CLogTail log;
        CBoxAnswerer answerer({IDOK});
        m_pDlg = std::make_unique<CLicenseDlg>(owner.Wnd());
        m_pDlg->SetDownloadList(&m_arrDownloadList);
        ASSERT_TRUE(m_pDlg->Create(IDD_LICENSE, owner.Wnd()));
        m_pDlg->ShowWindow(SW_SHOW);
        EXPECT_TRUE(PumpUntil([] { return COwnerWindow::CloseRequests() > 0; }));
        EXPECT_EQ(1, COwnerWindow::CloseRequests());
        EXPECT_TRUE(answerer.Has(c.pszBox));
        EXPECT_EQ(1u, answerer.Answered());
        EXPECT_TRUE(log.Contains(c.pszLog));
        // SourceLineOf gives -1 for a text that is not found, which the final check rules out.
        failureLines.insert(log.SourceLineOf(c.pszLog));
        m_pDlg.reset();
    }
    // The four failures are told apart by their texts and by the lines that wrote them.
    EXPECT_EQ(4u, failureLines.size());
    EXPECT_EQ(0u, failureLines.count(-1));
}

TEST_F(LicenseDlgTest, AnEarlierLicenceGoneOnBackEndsTheRunWithMessage1017) {
    SetPackages({"/eula.rtf", "/second.rtf"});
    Open();
    Accept();
    Press(IDC_LICENSE_NEXT);
    ExpectFreshPage(L"Driver terms");
    // The first licence's saved file is removed, so going back must fail when it reads that file.
    ASSERT_TRUE(DeleteFileW(m_arrDownloadList[0].m_strLicenseFile));
    const CLogTail log;
    CBoxAnswerer answerer({IDOK});
    Press(IDC_LICENSE_BACK);
    EXPECT_TRUE(PumpUntil([] { return COwnerWindow::CloseRequests() > 0; }));
    EXPECT_TRUE(answerer.Has(
        L"An internal error has occurred with Dralvex.\nFailed to parse the file.\nReinstall the application."));
    EXPECT_TRUE(log.Contains(L"Error:CLicenseDlg::OnButtonPrev:Failed to parse the file."));
}

TEST_F(LicenseDlgTest, CancelAsksAndOnlyYesEndsTheRun) {
    SetPackages({"/eula.rtf"});
    Open();
    // No comes first, so the same dialog then gets Yes. In both cases the dialog stays visible:
    // ending the run is left to the owner.
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "Yes" : "No");
        CBoxAnswerer answerer({nAnswer});
        const CLogTail log;
        Press(IDC_LICENSE_CANCEL);
        EXPECT_TRUE(PumpUntil([&answerer] { return answerer.Answered() == 1; }));
        EXPECT_TRUE(PumpPosted(m_owner.Wnd()->m_hWnd));
        EXPECT_TRUE(answerer.Has(L"Do you want to cancel the software installation?"));
        EXPECT_EQ(nAnswer == IDYES ? 1 : 0, COwnerWindow::CloseRequests());
        EXPECT_TRUE(m_pDlg->IsWindowVisible());
        EXPECT_TRUE(log.Contains(L"End:CLicenseDlg::OnButtonCancel"));
    }
}

TEST_F(LicenseDlgTest, PrintingWithoutAPrinterOnlyLogs) {
    SetPackages({"/eula.rtf"});
    Open();
    Accept();
    const CLogTail log;
    CBoxAnswerer answerer({IDOK});
    Press(IDC_LICENSE_PRINT);
    EXPECT_TRUE(log.Contains(L"Error:CLicenseDlg::DoPrint:Failed to create the printer environment."));
    EXPECT_TRUE(log.Contains(L"End:CLicenseDlg::DoPrint"));
    EXPECT_EQ(0u, answerer.Answered());
    // A failed print leaves the accepted state and the Next button as they were.
    EXPECT_TRUE(Checked(IDC_LICENSE_ACCEPT));
    EXPECT_TRUE(Enabled(IDC_LICENSE_NEXT));
    EXPECT_EQ(0, COwnerWindow::CloseRequests());

    // A device context that is no printer cannot start a document.
    const CCreatedDC hDC(CreateCompatibleDC(nullptr));
    EXPECT_FALSE(m_pDlg->PrintRTF(m_pDlg->m_richPrint, hDC.Get()));
    EXPECT_TRUE(log.Contains(L"Error:CLicenseDlg::PrintRTF:Failed to start Printer"));

    // Each record points at the place that wrote it.
    std::set<int> lines;
    for (const wchar_t* pszText :
         {L"Start:CLicenseDlg::DoPrint", L"Error:CLicenseDlg::DoPrint:Failed to create the printer environment.",
          L"End:CLicenseDlg::DoPrint", L"Error:CLicenseDlg::PrintRTF:Failed to start Printer"}) {
        const int nLine = log.SourceLineOf(pszText);
        EXPECT_GT(nLine, 0) << CString(pszText).ToUtf8();
        lines.insert(nLine);
    }
    EXPECT_EQ(4u, lines.size());
}

TEST_F(LicenseDlgTest, AutomaticModeHasNoWayBackFromTheFirstPage) {
    SetPackages({"/eula.rtf", "", "/second.rtf"});
    Open(1);
    // In automatic mode Back is disabled only on the first page; from the second page it still
    // leads back.
    EXPECT_FALSE(Enabled(IDC_LICENSE_BACK));
    Accept();
    Press(IDC_LICENSE_NEXT);
    ExpectFreshPage(L"Driver terms");
    EXPECT_TRUE(Enabled(IDC_LICENSE_BACK));
    Press(IDC_LICENSE_BACK);
    ExpectFreshPage(L"Software License Agreement");
    EXPECT_FALSE(Enabled(IDC_LICENSE_BACK));
}

TEST_F(LicenseDlgTest, ALicenceLongerThanTheDefaultLimitIsShownWhole) {
    std::string strBody = "{\\rtf1\\ansi ";
    // There are 2000 clauses of about 40 characters each, well past 60000 characters. This is far
    // beyond the 32767-character default limit of a rich edit control.
    for (int i = 0; i < 2000; ++i) strBody += "Clause text of the agreement, line " + std::to_string(i) + ".\\par ";
    strBody += "END OF AGREEMENT\\par}";
    Serve("/long.rtf", strBody);
    SetPackages({"/long.rtf"});
    Open();
    EXPECT_GT(m_pDlg->m_richLicense.GetTextLength(), 60000);
    EXPECT_GE(Text(IDC_LICENSE_TEXT).Find(L"END OF AGREEMENT"), 0);
    EXPECT_GE(Text(IDC_LICENSE_PRINT_COPY).Find(L"END OF AGREEMENT"), 0);
}
