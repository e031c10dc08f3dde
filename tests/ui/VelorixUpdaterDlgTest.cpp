// The main update dialog under Xvfb, run modally with an install list of the test's own
// application object: the list and totals, toggling by mouse, the modes of the setup
// manager, the administrator, UAC, bridge and disk checks of the install start, and the
// Cancel question.
#include "app/VelorixUpdater.h"
#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "fw/Handle.h"
#include "resources/resource.h"
#include "tests/common/DialogProbe.h"
#include "tests/common/LogTail.h"
#include "tests/common/QueueProbe.h"
#include "tests/common/RunDriver.h"
#include "tests/common/TempFolder.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/ui/UpdaterDlgDriver.h"
#include "ui/LicenseDlg.h"
#include "ui/VelorixUpdaterDlg.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// SetUp saves the three values under this key and sets them to 1, 5 and 1. TearDown writes the
// saved ones back and deletes those that were missing before the test.
const wchar_t kUacKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
const wchar_t* const kUacValues[] = {L"EnableLUA", L"ConsentPromptBehaviorAdmin", L"PromptOnSecureDesktop"};
// 1024 * 1024 fits in int; sizes such as 85 * kMB are then computed as LONGLONG.
const LONGLONG kMB = 1024 * 1024;

// The expected box texts are compared with the joined texts that AnswerMessageBox returns.
const wchar_t kNotAdmin[] =
    L"Not authorized as an Administrator.\nLog on as an authorized Administrator and then retry the installation.";
const wchar_t kUacRefused[] =
    L"The current User Account Control settings disable the installation.\nSet the User Account Control settings to "
    L"\"Default\", and then click [Install].";
const wchar_t kInternalError[] = L"An internal error has occurred with Dralvex.\nReinstall the application.";
const wchar_t kCancelQuestion[] = L"Do you want to cancel the software installation?";
const wchar_t kOutOfDisk[] = L"Insufficient disk space.";

// The dialog with the two checks Wine cannot give every answer of: the token is always an
// administrator's, and there is no consent prompt to decline.
class CTestUpdaterDlg : public CVelorixUpdaterDlg {
public:
    // An unset override falls through to the base class, so a test fakes only the check it sets.
    std::optional<BOOL> m_bAdmin;         // unset: the real token check
    std::optional<HRESULT> m_hrBridge;    // unset: the real bridge creation
    // Counts every CreateBridge call, faked or real. The tests read it to see whether an install
    // start got past the administrator and UAC checks.
    int m_nBridgeCalls = 0;

    BOOL IsCurUserAdmin() override { return m_bAdmin ? *m_bAdmin : CVelorixUpdaterDlg::IsCurUserAdmin(); }

protected:
    HRESULT CreateBridge() override {
        ++m_nBridgeCalls;
        return m_hrBridge ? *m_hrBridge : CVelorixUpdaterDlg::CreateBridge();
    }
};

// The ID, the description and both sizes derive from the arguments. For example, "First" gives
// "ID-First" and "First details.\nSecond line.". Only items without a status start checked.
CUpdateInfo Item(const wchar_t* pszTitle, LONGLONG nSize, int nStatus = STATUSFLAG_NONE) {
    CUpdateInfo info;
    info.m_strID = CString(L"ID-") + pszTitle;
    info.m_strTitle = pszTitle;
    info.m_strVersion = L"2.0.0.0";
    info.m_strDescription = CString(pszTitle) + L" details.\nSecond line.";
    info.m_nSize = nSize;
    info.m_nInstallSize = nSize;
    info.m_nStatus = nStatus;
    info.m_bChecked = nStatus == STATUSFLAG_NONE ? 1 : 0;
    return info;
}

// A list such as a real run shows: versions from every source, packages already
// installed or not for this system.
void FillRealisticList(CArray<CUpdateInfo>& arrList) {
    CUpdateInfo driver = Item(L"zorv Scanner Driver", 85 * kMB);
    driver.m_strInstalledVersion = L"5.1.0.2";
    driver.m_strVersion = L"5.2.0.1";
    // 210 MiB plus one byte, so the size column shows 211 MB: sizes round up to whole megabytes.
    CUpdateInfo capture = Item(L"Velorix Capture", 210 * kMB + 1);
    capture.m_strInstalledVersion = L"3.3";
    // Shown in the latest-version column in place of m_strVersion.
    capture.m_strInstalledName = L"3.4 (Build 112)";
    // 1.5 MiB, shown as 2 MB.
    CUpdateInfo ocr = Item(L"OCR Language Pack", 1536 * 1024);
    // With no installed name, the latest-version column falls back to this text.
    ocr.m_strDspInf = L"2026 Edition";
    // The installed and unsupported items start unchecked.
    CUpdateInfo agent = Item(L"Network Scan Agent", 12 * kMB, STATUSFLAG_INSTALLED);
    agent.m_strInstalledVersion = L"2.0.0.0";
    agent.m_strDescription = L"Installation is not necessary for it is already installed.";
    CUpdateInfo legacy = Item(L"Legacy Utility", 3 * kMB, STATUSFLAG_UNSUPPORTED);
    legacy.m_strDescription = L"This Windows OS is not supported.";
    for (const CUpdateInfo& info : {driver, capture, ocr, agent, legacy}) arrList.Add(info);
}

class UpdaterDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // The dialog's window class must exist before any dialog is made; the driver also finds
        // the dialog by this class.
        ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        // The licence dialog's rich-edit controls, as the program loads them at start.
        m_hRichEdit.Reset(LoadLibraryW(L"Riched20.dll"));
        ASSERT_TRUE(CreateDialogFonts(L"Tahoma", m_app.m_fontDialog, m_app.m_fontTitle));
        // Multithreaded COM on the test thread; TearDown pairs it with CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        m_app.m_strOSVersion = L"10.0";
        // The temporary folder's path, with a trailing backslash.
        m_app.m_strSavePath = CString(m_folder.Path().c_str()) + L"\\";
        m_app.m_strInstallDir = L"C:\\Program Files\\zorvScanner";
        // A loopback URL on port 1. The test that needs a licence to load replaces it with its
        // fixture server's URL.
        m_app.m_strLicense = L"http://127.0.0.1:1/eula.rtf";
        // Reset before each test, since the static keeps whatever the previous test's dialog left
        // in it.
        CVelorixUpdaterDlg::s_bFirstShow = 1;
        // Records whether each UAC value existed, and its value, before setting the three values
        // to 1, 5 and 1. These are the values of the "UAC default" case below, which passes the
        // UAC check.
        for (int i = 0; i < 3; ++i) m_bHadUac[i] = ReadUac(kUacValues[i], m_dwUac[i]);
        SetUac(1, 5, 1);
    }
    void TearDown() override {
        // Restores each UAC value as it was before the test: the saved value is written back, or
        // the value is deleted when it did not exist.
        for (int i = 0; i < 3; ++i) {
            if (m_bHadUac[i])
                WriteUac(kUacValues[i], m_dwUac[i]);
            else
                DeleteUac(kUacValues[i]);
        }
        CoUninitialize();
    }

    static bool ReadUac(const wchar_t* pszName, DWORD& dwValue) {
        DWORD cb = sizeof(dwValue);
        // True only when the value exists as a DWORD; RRF_RT_REG_DWORD makes RegGetValueW refuse
        // other types.
        return RegGetValueW(HKEY_LOCAL_MACHINE, kUacKey, pszName, RRF_RT_REG_DWORD, nullptr, &dwValue, &cb) ==
               ERROR_SUCCESS;
    }
    static void WriteUac(const wchar_t* pszName, DWORD dwValue) {
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, kUacKey, pszName, REG_DWORD, &dwValue, sizeof(dwValue));
    }
    static void DeleteUac(const wchar_t* pszName) { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kUacKey, pszName); }
    static void SetUac(DWORD dwLua, DWORD dwConsent, DWORD dwSecure) {
        WriteUac(kUacValues[0], dwLua);
        WriteUac(kUacValues[1], dwConsent);
        WriteUac(kUacValues[2], dwSecure);
    }

    // Replaces any previous dialog, since the looped tests make one per round. It points the
    // dialog at the application's install list, so the dialog's changes to marks and titles can be
    // read from m_app.m_arrNeedInstall afterwards.
    CTestUpdaterDlg& NewDialog(int bShowDialog = 1) {
        m_pDlg = std::make_unique<CTestUpdaterDlg>();
        m_pDlg->m_bShowDialog = bShowDialog;
        m_pDlg->SetUpdateInfoList(&m_app.m_arrNeedInstall);
        return *m_pDlg;
    }

    CTempFolder m_folder;
    CModule m_hRichEdit;
    CVelorixUpdaterApp m_app;
    // Owned by the fixture, so the reference NewDialog returns stays valid through RunDialog and
    // the checks after it.
    std::unique_ptr<CTestUpdaterDlg> m_pDlg;
    bool m_bHadUac[3] = {};
    DWORD m_dwUac[3] = {};
};

}  // namespace

TEST_F(UpdaterDlgTest, ListShowsTitlesVersionsSizesAndTotals) {
    FillRealisticList(m_app.m_arrNeedInstall);
    CTestUpdaterDlg& dlg = NewDialog();
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        // The window exists before it is shown, so the reads wait for it to become visible.
        EXPECT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        EXPECT_EQ(std::vector<CString>({L"", L"Software Name", L"Current version", L"Latest version", L"Size"}),
                  ColumnHeadings(hDlg));
        // Column 0 holds the check boxes, with an empty heading; columns 1 to 4 hold the title,
        // the installed version, the latest version and the size.
        EXPECT_EQ(std::vector<int>({30, 275, 150, 150, 60}), ColumnWidths(hDlg));
        const struct {
            const wchar_t* pszTitle;
            const wchar_t* pszInstalled;
            const wchar_t* pszLatest;
            const wchar_t* pszSize;
        } rows[] = {
            {L"zorv Scanner Driver", L"5.1.0.2", L"5.2.0.1", L"85 MB"},
            {L"Velorix Capture", L"3.3", L"3.4 (Build 112)", L"211 MB"},  // installed name first; sizes round up
            {L"OCR Language Pack", L"", L"2026 Edition", L"2 MB"},       // then DspInf
            {L"Network Scan Agent", L"2.0.0.0", L"2.0.0.0", L"12 MB"},
            {L"Legacy Utility", L"", L"2.0.0.0", L"3 MB"},
        };
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(CString(rows[i].pszTitle), CellText(hDlg, i, 1));
            EXPECT_EQ(CString(rows[i].pszInstalled), CellText(hDlg, i, 2));
            EXPECT_EQ(CString(rows[i].pszLatest), CellText(hDlg, i, 3));
            EXPECT_EQ(CString(rows[i].pszSize), CellText(hDlg, i, 4));
        }
        // Only the three rows without a status are checked.
        EXPECT_EQ(std::vector<bool>({true, true, true, false, false}), CheckMarks(hDlg));
        // The count is the number of checked rows: 3 of 5.
        EXPECT_EQ(CString(L"3"), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_COUNT));
        // The sum of the three checked rows' shown sizes: 85 + 211 + 2 = 298.
        EXPECT_EQ(CString(L"298 MB"), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_TOTAL_SIZE));
        // The first row's description, with each \n shown as \r\n.
        EXPECT_EQ(CString(L"zorv Scanner Driver details.\r\nSecond line."), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_DETAILS));
        EXPECT_EQ(CString(L"Installs the software with the selected checkbox.\r\nClick the software name to refer to the "
                          L"details of the installation."),
                  CWnd(GetWindow(hDlg, GW_CHILD)).GetWindowText());
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));

        // Rows with a status are drawn grey.
        EXPECT_EQ(RGB(0, 0, 0), RowTextColour(hDlg, 1));
        // Row 1 has no status and is black; rows 3 and 4 (installed and unsupported) are grey.
        EXPECT_EQ(RGB(192, 192, 192), RowTextColour(hDlg, 3));
        EXPECT_EQ(RGB(192, 192, 192), RowTextColour(hDlg, 4));

        // Clicking a row's text makes the details show that row's description, even for a row with
        // a status.
        ClickRowText(hDlg, 3);
        EXPECT_TRUE(WaitUntil([hDlg] {
            return CWnd(hDlg).GetDlgItemText(IDC_UPDATE_DETAILS) ==
                   L"Installation is not necessary for it is already installed.";
        }));
        // A look at the dialog: DLV_UI_HOLD_MS keeps it on the screen for a screenshot.
        if (const char* pszHold = std::getenv("DLV_UI_HOLD_MS")) Sleep(static_cast<DWORD>(std::atoi(pszHold)));
    });
    // The drive function starts no install; the driver's close request ends the dialog, which
    // reports 0.
    EXPECT_EQ(0, dlg.m_nResult);
}

TEST_F(UpdaterDlgTest, CheckingAndUncheckingUpdatesCountTotalAndInstallAtOnce) {
    m_app.m_arrNeedInstall.Add(Item(L"First", 10 * kMB));
    m_app.m_arrNeedInstall.Add(Item(L"Second", 5 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        const CWnd wnd(hDlg);
        // Polls until both statics show the expected count and total. WaitUntil gives false on a
        // timeout, and EXPECT_TRUE reports it.
        const auto Shows = [&](const wchar_t* pszCount, const wchar_t* pszTotal) {
            return WaitUntil([&] {
                return wnd.GetDlgItemText(IDC_UPDATE_COUNT) == pszCount && wnd.GetDlgItemText(IDC_UPDATE_TOTAL_SIZE) == pszTotal;
            });
        };
        // Both rows are checked at first: 10 + 5 = 15 MB.
        EXPECT_TRUE(Shows(L"2", L"15 MB"));
        ClickCheckBox(hDlg, 0);
        EXPECT_TRUE(Shows(L"1", L"5 MB"));
        EXPECT_TRUE(WaitUntil([&] { return CheckMarks(hDlg) == std::vector<bool>({false, true}); }));
        ClickCheckBox(hDlg, 1);
        // With nothing checked, the total is 0 MB and Install is disabled; checking one row
        // enables it again.
        EXPECT_TRUE(Shows(L"0", L"0 MB"));
        EXPECT_TRUE(WaitUntil([&] { return !IsWindowEnabled(GetDlgItem(hDlg, IDOK)); }));
        EXPECT_TRUE(WaitUntil([&] { return CheckMarks(hDlg) == std::vector<bool>({false, false}); }));
        ClickCheckBox(hDlg, 0);
        EXPECT_TRUE(Shows(L"1", L"10 MB"));
        EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(hDlg, IDOK)) != FALSE; }));
        EXPECT_TRUE(WaitUntil([&] { return CheckMarks(hDlg) == std::vector<bool>({true, false}); }));
    });
    // Read after the dialog has ended: the marks stay in the application's list, and the download
    // list holds only the checked item.
    EXPECT_EQ(1, m_app.m_arrNeedInstall[0].m_bChecked);
    EXPECT_EQ(0, m_app.m_arrNeedInstall[1].m_bChecked);
    ASSERT_EQ(1, dlg.m_arrDownloadList.GetSize());
    EXPECT_EQ(CString(L"First"), dlg.m_arrDownloadList[0].m_strTitle);
}

namespace {

// Makes row nRow the list's selected, focused row and its selection mark, as a click does.
void SelectRow(HWND hDlg, int nRow) {
    const HWND hList = GetDlgItem(hDlg, IDC_UPDATE_LIST);
    LVITEMW item = {};
    // stateMask limits the change to selection and focus. The selection mark is set as well, since
    // Space toggles the row of the selection mark.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
    SendMessageW(hList, LVM_SETSELECTIONMARK, 0, nRow);
}

// A key pressed and released on the list, through its message queue.
void PressKey(HWND hDlg, UINT nKey) {
    const HWND hList = GetDlgItem(hDlg, IDC_UPDATE_LIST);
    // In lParam, 1 is the repeat count and the scan code goes in bits 16 to 23. The key-up adds
    // bits 30 and 31 through 0xC0000000: the key was down and is now released.
    const UINT nScan = MapVirtualKeyW(nKey, MAPVK_VK_TO_VSC);
    // Posted, not sent, so the keys reach the list through its message queue as typed keys do.
    PostMessageW(hList, WM_KEYDOWN, nKey, 1 | (nScan << 16));
    PostMessageW(hList, WM_KEYUP, nKey, 1 | (nScan << 16) | 0xC0000000);
}

}  // namespace

// Space toggles the row of the selection mark once (count and total follow); on Windows XP
// the arrow keys show the details of the row they move to.
TEST_F(UpdaterDlgTest, SpaceTogglesTheMarkedRowAndXpArrowsShowTheNextDetails) {
    // Each OS version gets a fresh list and dialog; only 5.1 goes on to the arrow-key part.
    for (const wchar_t* pszVersion : {L"6.1", L"5.1"}) {
        SCOPED_TRACE(CString(pszVersion).ToUtf8());
        m_app.m_strOSVersion = pszVersion;
        m_app.m_arrNeedInstall.RemoveAll();
        m_app.m_arrNeedInstall.Add(Item(L"First", 10 * kMB));
        m_app.m_arrNeedInstall.Add(Item(L"Second", 5 * kMB));
        m_app.m_arrNeedInstall.Add(Item(L"Third", 1 * kMB));
        CTestUpdaterDlg& dlg = NewDialog();
        RunDialog(dlg, [&](HWND hDlg) {
            ASSERT_NE(nullptr, hDlg);
            ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
            const CWnd wnd(hDlg);
            const auto Shows = [&](const wchar_t* pszCount, const wchar_t* pszTotal) {
                return WaitUntil([&] {
                    return wnd.GetDlgItemText(IDC_UPDATE_COUNT) == pszCount &&
                           wnd.GetDlgItemText(IDC_UPDATE_TOTAL_SIZE) == pszTotal;
                });
            };
            // Row 1 is "Second" (5 MB). One Space unchecks it, leaving 2 rows and 10 + 1 = 11 MB.
            SelectRow(hDlg, 1);
            PressKey(hDlg, VK_SPACE);
            EXPECT_TRUE(Shows(L"2", L"11 MB"));
            EXPECT_TRUE(WaitUntil([&] { return CheckMarks(hDlg) == std::vector<bool>({true, false, true}); }));
            // A second Space checks it again: 3 rows and 16 MB.
            PressKey(hDlg, VK_SPACE);
            EXPECT_TRUE(Shows(L"3", L"16 MB"));
            EXPECT_TRUE(WaitUntil([&] { return CheckMarks(hDlg) == std::vector<bool>({true, true, true}); }));

            // Returning ends only this round's drive function; the driver then closes the dialog.
            if (m_app.m_strOSVersion != L"5.1") return;
            const auto Details = [&](const wchar_t* pszTitle) {
                return WaitUntil([&] {
                    return wnd.GetDlgItemText(IDC_UPDATE_DETAILS) == CString(pszTitle) + L" details.\r\nSecond line.";
                });
            };
            // From row 1, Down moves to "Third", and Up twice goes back to "Second" and then
            // "First".
            PressKey(hDlg, VK_DOWN);
            EXPECT_TRUE(Details(L"Third"));
            PressKey(hDlg, VK_UP);
            EXPECT_TRUE(Details(L"Second"));
            PressKey(hDlg, VK_UP);
            EXPECT_TRUE(Details(L"First"));
        });
    }
}

// In the Arabic user interface a title that starts with a digit is put between a left-to-right
// and a right-to-left mark, in the list and in the item the later dialogs are handed; other
// titles stay as they are. (Run with an Arabic locale as ArabicLocale.UpdaterDlg.)
TEST_F(UpdaterDlgTest, ArabicMarksAroundTitlesThatStartWithADigit) {
    // GTEST_SKIP returns from the test body, so nothing below runs on another interface language.
    if (GetUILanguageId() != 1025) GTEST_SKIP() << "needs the Arabic user interface";
    m_app.m_arrNeedInstall.Add(Item(L"2026 Edition", 1 * kMB));
    m_app.m_arrNeedInstall.Add(Item(L"Scanner Driver", 1 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        // Only the title that starts with a digit gets the marks.
        EXPECT_EQ(CString(L"\u200E2026 Edition\u200F"), CellText(hDlg, 0, 1));
        EXPECT_EQ(CString(L"Scanner Driver"), CellText(hDlg, 1, 1));
    });
    // Checked after the dialog has ended: the marked title stays in the application's list and in
    // the download list.
    EXPECT_EQ(CString(L"\u200E2026 Edition\u200F"), m_app.m_arrNeedInstall[0].m_strTitle);
    EXPECT_EQ(CString(L"Scanner Driver"), m_app.m_arrNeedInstall[1].m_strTitle);
    ASSERT_EQ(2, dlg.m_arrDownloadList.GetSize());
    EXPECT_EQ(CString(L"\u200E2026 Edition\u200F"), dlg.m_arrDownloadList[0].m_strTitle);
}

TEST_F(UpdaterDlgTest, ItemsWithAStatusAndEveryItemUnderTheSetupManagerKeepTheirMark) {
    // Runs once without and once with the setup manager list; each round makes a fresh list and
    // dialog.
    for (const int bSetupManager : {0, 1}) {
        SCOPED_TRACE(bSetupManager);
        m_app.m_bSetupManagerList = bSetupManager;
        m_app.m_arrNeedInstall.RemoveAll();
        m_app.m_arrNeedInstall.Add(Item(L"Free", 1 * kMB));
        m_app.m_arrNeedInstall.Add(Item(L"Installed", 1 * kMB, STATUSFLAG_INSTALLED));
        CTestUpdaterDlg& dlg = NewDialog();
        RunDialog(dlg, [&](HWND hDlg) {
            ASSERT_NE(nullptr, hDlg);
            ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
            // Each click is handled, and the marks put back, before the next step.
            ASSERT_TRUE(ClickCheckBox(hDlg, 1));
            // Under the setup manager, even the free row keeps its mark when clicked.
            if (bSetupManager) ASSERT_TRUE(ClickCheckBox(hDlg, 0));
            // Either way the marks end as they began, and the count stays at 1.
            EXPECT_EQ(std::vector<bool>({true, false}), CheckMarks(hDlg));
            EXPECT_EQ(CString(L"1"), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_COUNT));
        });
        EXPECT_EQ(1, m_app.m_arrNeedInstall[0].m_bChecked);
        EXPECT_EQ(0, m_app.m_arrNeedInstall[1].m_bChecked);
    }
}

TEST_F(UpdaterDlgTest, AnEmptyListEndsAtOnceWithResult0) {
    // Once with the dialog to be shown and once hidden; both must end by themselves.
    for (const int bShowDialog : {1, 0}) {
        SCOPED_TRACE(bShowDialog);
        CTestUpdaterDlg& dlg = NewDialog(bShowDialog);
        dlg.m_nResult = -7;  // the dialog itself must write its result
        bool bSeen = false;
        bool bEndedByItself = false;
        RunDialog(dlg, [&](HWND hDlg) {
            // A visible window would mean the empty list was shown before the dialog ended.
            bSeen = hDlg && IsWindowVisible(hDlg);
            // The driver closes a dialog left open once this returns: the dialog must be gone
            // before that.
            bEndedByItself = !hDlg || WaitUntil([hDlg] { return !IsWindow(hDlg); }, 5000);
        });
        EXPECT_TRUE(bEndedByItself);
        EXPECT_FALSE(bSeen);
        EXPECT_EQ(0, dlg.m_nResult);
        // The bridge is never made for an empty list.
        EXPECT_EQ(0, dlg.m_nBridgeCalls);
    }
}

TEST_F(UpdaterDlgTest, CancelAsksAndNoKeepsTheDialogOpen) {
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        // Posted, so this thread goes on to wait for the box while the dialog's thread shows it.
        PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        // No declines to cancel.
        EXPECT_EQ(CString(kCancelQuestion), AnswerMessageBox(IDNO));
        // Once the dialog has handled what followed the answer, it is still there.
        EXPECT_TRUE(SettleThreadOf(hDlg));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        // The window's close box asks the same question.
        PostMessageW(hDlg, WM_CLOSE, 0, 0);
        // Yes this time, and the dialog goes away.
        EXPECT_EQ(CString(kCancelQuestion), AnswerMessageBox(IDYES));
        EXPECT_TRUE(WaitUntil([hDlg] { return !IsWindow(hDlg); }));
    });
    // Cancelling reports 0.
    EXPECT_EQ(0, dlg.m_nResult);
}

TEST_F(UpdaterDlgTest, InstallStartRefusals) {
    // Each refusal shows its message and leaves the dialog open for another try.
    const struct {
        const char* pszName;
        BOOL bAdmin;
        const wchar_t* pszOSVersion;
        // Each of these values is written to the registry before the case runs.
        int nLua, nConsent, nSecure;  // -1: value missing
        const wchar_t* pszBox;        // null: no box before the bridge
        // Null: the log is not checked for a case line.
        const wchar_t* pszLog;
    } cases[] = {
        {"not administrator", FALSE, L"10.0", 1, 5, 1, kNotAdmin,
         L"Warning:CVelorixUpdaterDlg::OnButtonUpdateCore: user is not Administrator."},
        {"UAC level 3", TRUE, L"10.0", 1, 5, 0, kUacRefused, L"Info :CVelorixUpdaterDlg::OnButtonUpdateCore: UAC level is 3."},
        {"UAC values missing", TRUE, L"10.0", 1, -1, 0, kUacRefused,
         L"Info :CVelorixUpdaterDlg::OnButtonUpdateCore: get UAC level failed.the message of change UAC level need to "
         L"show."},
        {"UAC default", TRUE, L"10.0", 1, 5, 1, nullptr,
         L"Info :CVelorixUpdaterDlg::OnButtonUpdateCore: PromptOnSecureDesktop value is 1"},
        {"XP skips UAC", TRUE, L"5.1", 1, 5, 0, nullptr, nullptr},
        {"Server 2003 skips UAC", TRUE, L"5.2", -1, -1, -1, nullptr, nullptr},
    };
    // One item serves every case; each case makes its own dialog.
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_app.m_strOSVersion = c.pszOSVersion;
        const int arrValues[] = {c.nLua, c.nConsent, c.nSecure};
        // Writes the case's three values and deletes those given as -1. For example, "UAC values
        // missing" deletes only ConsentPromptBehaviorAdmin.
        for (int i = 0; i < 3; ++i) {
            if (arrValues[i] < 0)
                DeleteUac(kUacValues[i]);
            else
                WriteUac(kUacValues[i], static_cast<DWORD>(arrValues[i]));
        }
        CTestUpdaterDlg& dlg = NewDialog();
        // The administrator answer is fixed per case.
        dlg.m_bAdmin = c.bAdmin;
        // Past the checks, a declined elevation prompt: no message, Install can be pressed again.
        dlg.m_hrBridge = static_cast<HRESULT>(0x800704C7);
        // One log reader per case, made before the dialog runs.
        const CLogTail log;
        RunDialog(dlg, [&](HWND hDlg) {
            ASSERT_NE(nullptr, hDlg);
            ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
            // Install is pressed twice, to show that each refusal leaves the dialog ready for the
            // next press.
            for (int nPress = 0; nPress < 2; ++nPress) {
                PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
                if (c.pszBox) {
                    // A refusing case shows its box on every press, and the box is answered with
                    // OK.
                    EXPECT_EQ(CString(c.pszBox), AnswerMessageBox(IDOK));
                } else {
                    // With no box expected, each press must reach CreateBridge, so the count
                    // equals the number of presses so far.
                    EXPECT_TRUE(WaitUntil([&] { return dlg.m_nBridgeCalls == nPress + 1; }));
                    // A box would show before the press is handled to its end: none is open then.
                    EXPECT_TRUE(SettleThreadOf(hDlg));
                    // A timeout of 0 only looks for a box that is open now; an empty string means
                    // none is.
                    EXPECT_EQ(CString(), AnswerMessageBox(IDOK, 0));
                }
            }
            EXPECT_TRUE(SettleThreadOf(hDlg));
            EXPECT_TRUE(IsWindowVisible(hDlg));
        });
        // A refused case never reaches the bridge; the others reach it once on each of the two
        // presses.
        EXPECT_EQ(c.pszBox ? 0 : 2, dlg.m_nBridgeCalls);
        // The failing fake bridge leaves m_bBridgeCreated at 0 in every case.
        EXPECT_EQ(0, dlg.m_bBridgeCreated);
        if (c.pszLog) {
            EXPECT_TRUE(log.Contains(c.pszLog));
        }
        if (!c.pszBox) {
            EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterDlg::OnButtonUpdateCore: CoGetObject failed and create UAC "
                                     L"failed,GetLastError code is:"));
        }
        // The UAC check is logged only for an administrator on 10.0: the non-administrator case
        // stops before it, and 5.1 and 5.2 skip it.
        EXPECT_EQ(c.bAdmin && std::wstring(c.pszOSVersion) == L"10.0",
                  log.Contains(L"Start:CVelorixUpdaterDlg::CheckUACLevel"));
    }
}

TEST_F(UpdaterDlgTest, AnUnregisteredBridgeShowsMessage1018AndEndsTheDialog) {
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    const CLogTail log;
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        PostMessageW(hDlg, WM_COMMAND, IDOK, 0);
        // No fake bridge is set, so the real creation runs first, hence the longer 20 s wait for
        // the box.
        EXPECT_EQ(CString(kInternalError), AnswerMessageBox(IDOK, 20000));
        // Unlike the refusals, this failure ends the dialog once the box is answered.
        EXPECT_TRUE(WaitUntil([hDlg] { return !IsWindow(hDlg); }));
    });
    EXPECT_EQ(1, dlg.m_nBridgeCalls);
    EXPECT_EQ(0, dlg.m_bBridgeCreated);
    // No bridge is left on the application object after the failure.
    EXPECT_FALSE(m_app.m_pBridge);
    EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterDlg::ElevateCompleted: Create UAC is failed."));
    EXPECT_TRUE(log.Contains(L"Error:CVelorixUpdaterDlg::OnButtonUpdateCore: CoGetObject failed and create UAC failed,"
                             L"GetLastError code is:"));
}

TEST_F(UpdaterDlgTest, AWindowMessageFromOutsideEndsTheDialog) {
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        // Sent rather than posted, so the handler's result comes back here: 0, with the dialog
        // still shown.
        EXPECT_EQ(0, SendMessageW(hDlg, WM_SET_FOREGROUND, 0, 0));
        EXPECT_TRUE(IsWindowVisible(hDlg));
        // The close request also returns 0, and then the dialog ends with result 0.
        EXPECT_EQ(0, SendMessageW(hDlg, WM_ONLINEUPDATE_CLOSE, 0, 0));
        EXPECT_TRUE(WaitUntil([hDlg] { return !IsWindow(hDlg); }));
    });
    EXPECT_EQ(0, dlg.m_nResult);
}

TEST(AdministratorCheck, TheGroupCountsWhateverItsAttributes) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID pAdmins = nullptr, pUsers = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                         &pAdmins));
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                         &pUsers));
    // TOKEN_GROUPS holds room for only one group. The extra member sits right after it, so with
    // GroupCount 2 the second group is read from there.
    struct {
        TOKEN_GROUPS groups;
        SID_AND_ATTRIBUTES more[1];
    } token = {};
    token.groups.GroupCount = 2;
    token.groups.Groups[0] = {pUsers, SE_GROUP_ENABLED};
    token.more[0] = {pAdmins, SE_GROUP_USE_FOR_DENY_ONLY};  // filtered by User Account Control
    // The administrators group counts even though it is marked for deny only.
    EXPECT_TRUE(CVelorixUpdaterDlg::HasAdministratorsGroup(token.groups));
    token.groups.GroupCount = 1;
    // With GroupCount 1 only the users group is read, so no administrator is found.
    EXPECT_FALSE(CVelorixUpdaterDlg::HasAdministratorsGroup(token.groups));
    FreeSid(pAdmins);
    FreeSid(pUsers);

    // This process's own token (under Wine always an administrator's).
    CVelorixUpdaterDlg dlg;
    EXPECT_TRUE(dlg.IsCurUserAdmin());
}

TEST_F(UpdaterDlgTest, UnderTheSetupManagerTheInstallStartsUnseen) {
    m_app.m_bSetupManagerList = 1;
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    m_app.m_arrNeedInstall.Add(Item(L"Two", 1 * kMB));
    // NewDialog(0) means the dialog is never shown; under the setup manager list it goes straight
    // on to the install start.
    CTestUpdaterDlg& dlg = NewDialog(0);
    // The fake bridge succeeds, so the install goes on to the licence dialog.
    dlg.m_hrBridge = S_OK;
    const CLogTail log;
    bool bSeen = false;
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        // Watched until the licence dialog is on the screen.
        EXPECT_TRUE(WaitUntil(
            [&] {
                // bSeen latches any moment at which the main dialog was visible during the wait.
                bSeen = bSeen || IsWindowVisible(hDlg);
                return dlg.m_pLicenseDlg && IsWindowVisible(dlg.m_pLicenseDlg->GetSafeHwnd());
            },
            10000));
        EXPECT_FALSE(IsWindowVisible(hDlg));
        // The licence dialog was told to go on by itself.
        EXPECT_EQ(1, dlg.m_pLicenseDlg->m_bAutoStart);
    });
    EXPECT_FALSE(bSeen);
    // A started install ends the dialog with result 1, after both the administrator and the UAC
    // checks ran.
    EXPECT_EQ(1, dlg.m_nResult);
    EXPECT_EQ(1, dlg.m_bBridgeCreated);
    EXPECT_TRUE(log.Contains(L"Start:CVelorixUpdaterDlg::IsCurUserAdmin"));
    EXPECT_TRUE(log.Contains(L"Start:CVelorixUpdaterDlg::CheckUACLevel"));
    // The first page is the catalogue's licence.
    ASSERT_EQ(2, dlg.m_arrDownloadList.GetSize());
    // Both items are in the download list, since under the setup manager every item keeps its
    // mark.
    EXPECT_EQ(m_app.m_strLicense, dlg.m_arrDownloadList[0].m_strLicenseURL);
}

TEST_F(UpdaterDlgTest, UnderTheSetupManagerARefusalEndsTheRun) {
    m_app.m_bSetupManagerList = 1;
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    CTestUpdaterDlg& dlg = NewDialog(0);
    // Refused as not an administrator: the box appears without the dialog ever being shown, and
    // the run ends with result 0 before any bridge call.
    dlg.m_bAdmin = FALSE;
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        EXPECT_EQ(CString(kNotAdmin), AnswerMessageBox(IDOK));
        EXPECT_TRUE(WaitUntil([hDlg] { return !IsWindow(hDlg); }));
    });
    EXPECT_EQ(0, dlg.m_nResult);
    EXPECT_EQ(0, dlg.m_nBridgeCalls);
}

// Back from the licence to the list, another selection, Install again: the bridge made the
// first time serves again, and the licence dialog works on the new download list and fetches
// its licence again.
TEST_F(UpdaterDlgTest, BackFromTheLicenceAndInstallAgainKeepsTheBridgeAndRebuildsTheList) {
    // A local HTTP server serves the licence so that its page can load, and its request count
    // shows how often the licence was fetched.
    CHttpFixtureServer server;
    ASSERT_TRUE(server.Start());
    HttpRoute licence;
    licence.m_strBody = "{\\rtf1\\ansi Licence terms.\\par}";
    server.SetRoute("GET", "/eula.rtf", licence);
    m_app.m_strLicense = server.Url("/eula.rtf").c_str();
    m_app.m_arrNeedInstall.Add(Item(L"One", 1 * kMB));
    m_app.m_arrNeedInstall.Add(Item(L"Two", 2 * kMB));
    CTestUpdaterDlg& dlg = NewDialog();
    dlg.m_hrBridge = S_OK;
    int nListSizeFirst = -1;
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        const auto LicenceShown = [&] {
            return WaitUntil(
                [&] {
                    return dlg.m_pLicenseDlg && dlg.m_pLicenseDlg->GetSafeHwnd() &&
                           LicencePageShown(dlg.m_pLicenseDlg->GetSafeHwnd());
                },
                10000);
        };
        // The fake bridge succeeds, so Install opens the licence dialog.
        PressButton(hDlg, IDOK);
        ASSERT_TRUE(LicenceShown());
        // Read while the licence page is on the screen: both items were in the first download
        // list.
        nListSizeFirst = dlg.m_arrDownloadList.GetSize();
        PressButton(dlg.m_pLicenseDlg->GetSafeHwnd(), IDC_LICENSE_BACK);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));

        // Unchecking row 1 leaves only "One", and the count drops to 1.
        ClickCheckBox(hDlg, 1);
        ASSERT_TRUE(WaitUntil([hDlg] { return CWnd(hDlg).GetDlgItemText(IDC_UPDATE_COUNT) == L"1"; }));
        PressButton(hDlg, IDOK);
        ASSERT_TRUE(LicenceShown());
    });
    // The bridge made on the first Install is used again: CreateBridge ran only once.
    EXPECT_EQ(1, dlg.m_nBridgeCalls);
    EXPECT_EQ(2, nListSizeFirst);
    ASSERT_EQ(1, dlg.m_arrDownloadList.GetSize());
    EXPECT_EQ(CString(L"One"), dlg.m_arrDownloadList[0].m_strTitle);
    // Two requests, one for each time the licence page was shown.
    EXPECT_EQ(2u, server.GetRequestCount());
}

