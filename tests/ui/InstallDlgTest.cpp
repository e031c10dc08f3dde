// The installation window, the completion window and the restart question, driven as the
// install worker drives them; the restart flags are read back from the registry.
#include "app/support/WindowMessages.h"
#include "resources/resource.h"
#include "setupmgr/WndFunc.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/LogTail.h"
#include "tests/ui/RunDialogSupport.h"
#include "ui/DownloadDlg.h"
#include "ui/InstallCompletedDlg.h"
#include "ui/InstallDlg.h"
#include "ui/RestartConfrimDlg.h"

#include <gtest/gtest.h>

namespace {

// The RunOnce key under HKEY_LOCAL_MACHINE holds both restart values these tests check. The
// deletions and reads below need access to HKLM, and the deletion results are ignored.
const wchar_t kRunOnceKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The value under RunOnce: "absent", "empty" for an empty REG_SZ, else its type and size.
CString RunOnceValue(const wchar_t* pszName) {
    // cbData is counted in bytes: 64 wide characters make 128 bytes. A value larger than that
    // makes RegGetValueW return ERROR_MORE_DATA, so it is reported as "absent" too.
    DWORD dwType = 0;
    wchar_t szData[64] = {};
    DWORD cbData = sizeof(szData);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, pszName, RRF_RT_ANY, &dwType, szData, &cbData) != ERROR_SUCCESS) {
        return L"absent";
    }
    // szData starts zeroed, so an empty REG_SZ reads as "empty" even when no characters are
    // copied.
    if (dwType == REG_SZ && szData[0] == L'\0') return L"empty";
    CString strValue;
    // For example, a REG_SZ holding "abc" gives "type 1 size 8": three wide characters plus the
    // terminator make 8 bytes.
    strValue.Format(L"type %lu size %lu", dwType, cbData);
    return strValue;
}

// Deleting a value that is not there only returns an error, and that error is ignored, so this
// also works as a plain reset.
void DeleteRestartFlags() {
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"Dralvex");
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunOnceKey, L"DralvexRebootRequired");
}

class InstallDlgTest : public testing::Test, public CRunDialogTest {
protected:
    // The flags are cleared before and after every test, so a value left by an earlier run or a
    // failed test never shows up in the next check.
    void SetUp() override { DeleteRestartFlags(); }
    void TearDown() override { DeleteRestartFlags(); }

    // The download dialog must exist before the installation dialog is created, because the
    // installation window hides it at the end. m_app owns both dialogs; m_pDlg only borrows the
    // pointer and stays valid until m_app.m_pInstallDlg is reset. m_list is a member, so the list
    // pointer handed over stays valid while the dialog lives.
    void Open(std::initializer_list<const wchar_t*> titles) {
        m_list = MakeDownloadList(titles);
        // A download dialog the installation window hides at the end.
        m_app.m_pDownloadDlg = std::make_unique<CDialog>(IDD_DOWNLOAD);
        ASSERT_TRUE(m_app.m_pDownloadDlg->Create(IDD_DOWNLOAD));
        m_app.m_pDownloadDlg->ShowWindow(SW_SHOW);
        auto pDlg = std::make_unique<CTestInstallDlg>(&m_mainDlg);
        m_pDlg = pDlg.get();
        m_app.m_pInstallDlg = std::move(pDlg);
        m_pDlg->SetInstallList(&m_list);
        ASSERT_TRUE(m_pDlg->Create(IDD_INSTALL, &m_mainDlg));
        m_pDlg->ShowWindow(SW_SHOW);
        m_hDlg = m_pDlg->m_hWnd;
    }
    // The program's visible dialog other than the download and installation dialogs.
    HWND FinalWindow() const {
        // Walks every top-level window of the program's dialog class and returns the first visible
        // one that is neither dialog opened by Open. It returns null when no such window exists.
        for (HWND hWnd = FindWindowExW(nullptr, nullptr, L"zorvSeries_Downloader_WindowClass", nullptr); hWnd;
             hWnd = FindWindowExW(nullptr, hWnd, L"zorvSeries_Downloader_WindowClass", nullptr)) {
            if (hWnd != m_hDlg && hWnd != m_app.m_pDownloadDlg->m_hWnd && IsWindowVisible(hWnd)) return hWnd;
        }
        return nullptr;
    }
    // Marks item i the way the install worker would when it finishes: installed, with its own
    // restart request.
    void Installed(int i, int bNeedReboot) {
        m_list[i].m_nProcState = ITEM_INSTALLED;
        m_list[i].m_bNeedReboot = bNeedReboot;
    }

    CArray<CUpdateInfo> m_list;
    CTestInstallDlg* m_pDlg = nullptr;
    HWND m_hDlg = nullptr;
};

}  // namespace

TEST_F(InstallDlgTest, CountsThePackagesAndCannotBeClosed) {
    Open({L"Alpha", L"Beta", L"Gamma"});
    EXPECT_EQ(1, m_app.m_bInstallStarted);
    EXPECT_STREQ(L"Installing 1/3...", m_pDlg->GetDlgItemText(IDC_INSTALL_TEXT));
    EXPECT_TRUE(GetWindowLongPtrW(GetDlgItem(m_hDlg, IDC_INSTALL_PROGRESS), GWL_STYLE) & PBS_MARQUEE);
    EXPECT_FALSE(GetWindowLongPtrW(m_hDlg, GWL_STYLE) & WS_SYSMENU);  // no close box
    // The message is sent from another thread while this thread pumps, as the real worker sends
    // it. The counter follows lParam as sent: 3 here, shown against the three listed items, gives
    // "3/3".
    SendFromWorker(m_hDlg, WM_INST_ITEM_START, 0, 3);
    EXPECT_STREQ(L"Installing 3/3...", m_pDlg->GetDlgItemText(IDC_INSTALL_TEXT));

    // The close request only draws attention: the window flashes (its caption is toggled with
    // WM_NCACTIVATE while the request is handled) and stays.
    static int s_nCaptionToggles = 0;
    // These are statics because the hook must be a lambda without captures, since only such a
    // lambda converts to a HOOKPROC.
    static HWND s_hWatched = nullptr;
    s_hWatched = m_hDlg;
    s_nCaptionToggles = 0;
    // This hook covers only this thread, and SendMessageW of WM_CLOSE runs synchronously. Every
    // caption toggle from the close request is therefore counted before the hook is removed.
    const HHOOK hHook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int nCode, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const auto* pMessage = reinterpret_cast<const CWPSTRUCT*>(lParam);
            if (nCode >= 0 && pMessage->hwnd == s_hWatched && pMessage->message == WM_NCACTIVATE) ++s_nCaptionToggles;
            return CallNextHookEx(nullptr, nCode, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hHook);
    SendMessageW(m_hDlg, WM_CLOSE, 0, 0);
    UnhookWindowsHookEx(hHook);
    EXPECT_EQ(1, s_nCaptionToggles);
    EXPECT_TRUE(HasTaskbarButton(m_hDlg));

    // The posted close and both button presses are dispatched by PumpPosted. None of them may hide
    // the window or reach the main dialog as a close request.
    PostMessageW(m_hDlg, WM_CLOSE, 0, 0);
    PressButton(m_hDlg, IDOK);
    PressButton(m_hDlg, IDCANCEL);
    EXPECT_TRUE(PumpPosted());
    EXPECT_TRUE(IsWindowVisible(m_hDlg));
    EXPECT_EQ(0, m_nCloseRequests);
}

TEST_F(InstallDlgTest, AFailedInstallationIsReportedWhileTheWorkersWait) {
    Open({L"Alpha", L"Beta"});
    bool bEventWhileOpen = true;
    // The callback runs on the box thread while the box is still open. It records whether the
    // workers' event is already signalled at that moment.
    CBoxAnswer box(IDOK, [&] { bEventWhileOpen = WaitForSingleObject(m_app.m_hDownloadInstallEvent.Get(), 0) == WAIT_OBJECT_0; });
    SendFromWorker(m_hDlg, WM_INST_ITEM_FAILED, 0, 1);
    EXPECT_STREQ(L"Dralvex", box.Texts().strCaption);
    EXPECT_TRUE(box.Texts().Contains(L"Failed to install Beta."));
    EXPECT_FALSE(bEventWhileOpen);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_app.m_hDownloadInstallEvent.Get(), 0));
    SetEvent(m_app.m_hDownloadInstallEvent.Get());
    EXPECT_TRUE(IsWindowVisible(m_hDlg));
}

TEST_F(InstallDlgTest, WithoutARestartTheCompletionWindowEndsTheRunByOkCloseOrEsc) {
    struct Way {
        const char* pszName;
        UINT msg;
        WPARAM wParam;
    };
    // Each way destroys the completion window, so every iteration opens a fresh installation
    // dialog.
    const Way ways[] = {
        {"OK", WM_COMMAND, MAKEWPARAM(IDC_COMPLETED_OK, BN_CLICKED)},
        {"close box", WM_CLOSE, 0},
        {"Esc", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.pszName);
        m_nCloseRequests = 0;
        Open({L"Alpha", L"Beta"});
        Installed(0, 0);
        // A failed package that asked for a restart does not count.
        m_list[1].m_nProcState = ITEM_INSTALL_FAILED;
        m_list[1].m_bNeedReboot = 1;
        SendFromWorker(m_hDlg, WM_INST_ALL_DONE, 0, 1);
        EXPECT_FALSE(IsWindowVisible(m_hDlg));
        EXPECT_FALSE(m_app.m_pDownloadDlg->IsWindowVisible());
        const HWND hCompleted = FinalWindow();
        ASSERT_NE(nullptr, hCompleted);
        EXPECT_EQ(m_pDlg->m_pCompletedDlg->m_hWnd, hCompleted);
        EXPECT_TRUE(ReadDialog(hCompleted).Contains(L"Software installation ended."));
        EXPECT_TRUE(HasTaskbarButton(hCompleted));
        EXPECT_STREQ(L"absent", RunOnceValue(L"Dralvex"));

        // The message is posted, not sent, so the completion window handles it inside PumpUntil.
        // There TakeMessage counts the close request it passes to the main dialog.
        PostMessageW(hCompleted, way.msg, way.wParam, 0);
        PumpUntil([&] { return m_nCloseRequests == 1; });
        EXPECT_EQ(1, m_nCloseRequests);
        EXPECT_FALSE(IsWindow(hCompleted));
        // Both dialogs are destroyed so the next way starts from new ones.
        m_app.m_pInstallDlg.reset();
        m_app.m_pDownloadDlg.reset();
    }
}

TEST_F(InstallDlgTest, ARestartIsRecordedAndOnlyYesAsksForIt) {
    for (const int nAnswer : {IDYES, IDNO}) {
        SCOPED_TRACE(nAnswer == IDYES ? "Yes" : "No");
        DeleteRestartFlags();
        m_nCloseRequests = 0;
        Open({L"Alpha", L"Beta"});
        Installed(0, 0);
        Installed(1, 1);
        SendFromWorker(m_hDlg, WM_INST_ALL_DONE, 0, 1);
        // Before the answer, the restart is recorded as an empty "Dralvex" value. The
        // reboot-required value appears only after Yes.
        EXPECT_STREQ(L"empty", RunOnceValue(L"Dralvex"));
        EXPECT_STREQ(L"absent", RunOnceValue(L"DralvexRebootRequired"));
        const HWND hQuestion = FinalWindow();
        ASSERT_NE(nullptr, hQuestion);
        EXPECT_TRUE(ReadDialog(hQuestion).Contains(
            L"The installation of the software is complete.\r\nYou must restart the computer before using the "
            L"installed software.\r\nDo you want to restart the computer now?"));
        EXPECT_STREQ(L"No", CWnd(GetDlgItem(hQuestion, IDCANCEL)).GetWindowText());
        // Yes has the focus once the question is on the screen.
        EXPECT_TRUE(PumpUntil([hQuestion] { return GetFocus() == GetDlgItem(hQuestion, IDOK); }));
        EXPECT_TRUE(IsWindowVisible(hQuestion));
        EXPECT_TRUE(HasTaskbarButton(hQuestion));

        // Yes is the IDOK button, and No is IDCANCEL, whose text was checked above.
        PressButton(hQuestion, nAnswer == IDYES ? IDOK : IDCANCEL);
        PumpUntil([&] { return m_nCloseRequests == 1; });
        EXPECT_EQ(1, m_nCloseRequests);
        EXPECT_STREQ(nAnswer == IDYES ? L"empty" : L"absent", RunOnceValue(L"DralvexRebootRequired"));
        m_app.m_pInstallDlg.reset();
        m_app.m_pDownloadDlg.reset();
    }
}

TEST_F(InstallDlgTest, UnderTheSetupManagerNoWindowFollowsAndItsFinishingStepDecides) {
    m_app.m_bSetupManagerList = 1;
    // Setup manager mode: the list comes from the setup manager, and its finishing object replaces
    // the completion window and the restart question.
    m_app.m_pWndFunc = std::make_unique<WndFunc>(1);
    Open({L"Alpha"});
    Installed(0, 1);
    SendFromWorker(m_hDlg, WM_INST_ALL_DONE, 0, 0);
    PumpUntil([&] { return m_nCloseRequests == 1; });
    EXPECT_EQ(nullptr, FinalWindow());
    EXPECT_FALSE(IsWindowVisible(m_hDlg));
    // Its watch ends at once in this mode without the restart choice: the restart stays pending.
    EXPECT_STREQ(L"empty", RunOnceValue(L"Dralvex"));
    EXPECT_STREQ(L"absent", RunOnceValue(L"DralvexRebootRequired"));
}
