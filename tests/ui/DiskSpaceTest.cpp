// The main dialog's disk check against real drives of the test prefix: S: is a small fixed
// disk (an ext2 image on a loop device), R: a network drive, both mapped by small-drives.sh
// before these tests run. Amounts are taken relative to what S: has free.
#include "app/VelorixUpdater.h"
#include "app/support/VrxCommon.h"
#include "resources/resource.h"
#include "tests/common/LogTail.h"
#include "tests/ui/UpdaterDlgDriver.h"
#include "ui/VelorixUpdaterDlg.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace {

// The reserve the check must leave free, 50 MiB or 52,428,800 bytes.
const ULONGLONG kReserve = 50ull * 1024 * 1024;

// Bytes available to the calling user on the drive; 0 when the query fails.
ULONGLONG FreeBytes(const wchar_t* pszDrive) {
    ULARGE_INTEGER available = {};
    return GetDiskFreeSpaceExW(pszDrive, &available, nullptr, nullptr) ? available.QuadPart : 0;
}

// The first setup entry is fixed; the second carries the parameter a case tests, which may name an
// installation folder.
CUpdateInfo Item(LONGLONG nSize, LONGLONG nInstallSize, const wchar_t* pszSetupParam = L"") {
    CUpdateInfo info;
    info.m_strID = L"ID-1";
    info.m_strTitle = L"Package";
    info.m_nSize = nSize;
    info.m_nInstallSize = nInstallSize;
    info.m_pSetupList = std::make_shared<CArray<_SetupInfo>>();
    info.m_pSetupList->Add(_SetupInfo{L"setup.exe", L"/quiet"});
    info.m_pSetupList->Add(_SetupInfo{L"setup.exe", pszSetupParam});
    return info;
}

class DiskSpaceTest : public testing::Test {
protected:
    void SetUp() override {
        // Skipped instead of failed where the image could not be mounted, since every case needs
        // S: as a fixed disk.
        if (GetDriveTypeW(L"S:\\") != DRIVE_FIXED)
            GTEST_SKIP() << "drive S: is not mapped (small-drives.sh could not mount its image here)";
        // The assertion below requires more than 8 MiB, so the quarter and half amounts in the
        // cases are never zero.
        m_nMargin = static_cast<LONGLONG>(FreeBytes(L"S:") - kReserve);
        ASSERT_GT(m_nMargin, 8 * 1024 * 1024) << "S: has too little room for the cases";
        m_app.m_strSavePath = L"S:\\zorvSeriesOLU\\";
        m_app.m_strInstallDir = L"C:\\Program Files\\zorvScanner";
    }

    CVelorixUpdaterApp m_app;
    LONGLONG m_nMargin = 0;  // bytes S: can take before its reserve is touched
};

}  // namespace

// Each case adds the download size to twice the install size on S:, unless a parameter names the
// installation folder elsewhere. The first case gives m − 2·(m/4) + 2·(m/4) = m, exactly the
// margin, so it fits. The second case gives m + 1, which does not fit. The lower-case drive gives
// m/4 + 2·(m/2), about 1.25m, which is too much.
TEST_F(DiskSpaceTest, DownloadAndTwiceTheInstallSizeCountOnTheDownloadDrive) {
    const LONGLONG m = m_nMargin;
    const struct {
        const char* pszName;
        const wchar_t* pszSavePath;
        const wchar_t* pszInstallDir;
        LONGLONG nSize, nInstallSize;
        const wchar_t* pszSetupParam;
        BOOL bEnough;
    } cases[] = {
        {"fits with the reserve exactly", L"S:\\zorvSeriesOLU\\", L"C:\\Program Files\\zorvScanner", m - 2 * (m / 4),
         m / 4, L"", TRUE},
        {"one byte into the reserve", L"S:\\zorvSeriesOLU\\", L"C:\\Program Files\\zorvScanner", m - 2 * (m / 4) + 1,
         m / 4, L"", FALSE},
        {"drive letter in lower case", L"s:\\zorvSeriesOLU\\", L"C:\\Program Files\\zorvScanner", m / 4, m / 2, L"",
         FALSE},
        // A setup parameter naming the installation folder moves one install size to its drive.
        {"install size moved to C:", L"S:\\zorvSeriesOLU\\", L"C:\\Program Files\\zorvScanner", m / 4, m / 2,
         L"/dir=\"C:\\Program Files\\zorvScanner\"", TRUE},
        {"the folder compared case-sensitively", L"S:\\zorvSeriesOLU\\", L"C:\\Program Files\\zorvScanner", m / 4,
         m / 2, L"/dir=\"C:\\PROGRAM FILES\\ZORVSCANNER\"", FALSE},
        {"installation folder on S:", L"C:\\zorvSeriesOLU\\", L"S:\\zorvScanner", 1, m, L"INSTALLDIR=S:\\zorvScanner",
         TRUE},
        {"installation folder on S: too small", L"C:\\zorvSeriesOLU\\", L"S:\\zorvScanner", 1, m + 1,
         L"INSTALLDIR=S:\\zorvScanner", FALSE},
    };
    // In the moved case S: keeps m/4 + m/2 = 0.75m and fits. With the folder on S:, one install
    // size m lands there and fits exactly, while m + 1 does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_app.m_strSavePath = c.pszSavePath;
        m_app.m_strInstallDir = c.pszInstallDir;
        // A fresh dialog per case, so no list or state carries over.
        CVelorixUpdaterDlg dlg;
        dlg.m_arrDownloadList.Add(Item(c.nSize, c.nInstallSize, c.pszSetupParam));
        const CLogTail log;
        EXPECT_EQ(c.bEnough, dlg.CheckDiskSpaceEnough());
        // The log line is expected exactly when the check fails; it names S: in upper case even
        // when the path gave it in lower case.
        EXPECT_EQ(!c.bEnough,
                  log.Contains(L"Error:CVelorixUpdaterDlg::CheckDiskSpaceEnough: The disk(S:) do not have enough space."));
    }
}

TEST_F(DiskSpaceTest, DrivesThatAreNoFixedDisksAreNotChecked) {
    ASSERT_EQ(static_cast<UINT>(DRIVE_REMOTE), GetDriveTypeW(L"R:\\"));
    m_app.m_strSavePath = L"R:\\zorvSeriesOLU\\";
    CVelorixUpdaterDlg dlg;
    // One tebibyte for both sizes, far beyond any small disk; passing therefore shows the remote
    // drive was not measured.
    dlg.m_arrDownloadList.Add(Item(1ll << 40, 1ll << 40));
    EXPECT_TRUE(dlg.CheckDiskSpaceEnough());
}

TEST_F(DiskSpaceTest, UnderTheSetupManagerTooLittleSpaceShowsEveryItemOutOfDisk) {
    ASSERT_TRUE(CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr)));
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    ASSERT_TRUE(CreateDialogFonts(L"Tahoma", m_app.m_fontDialog, m_app.m_fontTitle));
    m_app.m_strOSVersion = L"10.0";
    m_app.m_bSetupManagerList = 1;
    // The first item needs m_nMargin plus twice 1 bytes, two bytes past the margin, while the
    // second alone would fit.
    CUpdateInfo first = Item(m_nMargin, 1);
    first.m_strID = L"ID-First";
    first.m_strTitle = L"First";
    CUpdateInfo second = Item(1, 1);
    second.m_strID = L"ID-Second";
    second.m_strTitle = L"Second";
    m_app.m_arrNeedInstall.Add(first);
    m_app.m_arrNeedInstall.Add(second);

    // m_bShowDialog starts at 0, and the check after the run expects 1.
    CVelorixUpdaterDlg::s_bFirstShow = 1;
    CVelorixUpdaterDlg dlg;
    dlg.m_bShowDialog = 0;
    dlg.SetUpdateInfoList(&m_app.m_arrNeedInstall);
    const CLogTail log;
    RunDialog(dlg, [&](HWND hDlg) {
        ASSERT_NE(nullptr, hDlg);
        ASSERT_TRUE(WaitUntil([hDlg] { return IsWindowVisible(hDlg) != FALSE; }));
        // Both items are unchecked and greyed even though only the first overflows.
        EXPECT_EQ(std::vector<bool>({false, false}), CheckMarks(hDlg));
        EXPECT_EQ(CString(L"0"), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_COUNT));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hDlg, IDOK)));
        EXPECT_EQ(CString(L"Insufficient disk space."), CWnd(hDlg).GetDlgItemText(IDC_UPDATE_DETAILS));
        EXPECT_EQ(RGB(192, 192, 192), RowTextColour(hDlg, 1));
        // The check boxes cannot be changed; only Cancel ends the run.
        ASSERT_TRUE(ClickCheckBox(hDlg, 1));  // handled, and the marks put back
        EXPECT_EQ(std::vector<bool>({false, false}), CheckMarks(hDlg));
        PostMessageW(hDlg, WM_COMMAND, IDCANCEL, 0);
        // Yes to the cancel question is what closes the dialog, giving m_nResult 0.
        EXPECT_EQ(CString(L"Do you want to cancel the software installation?"), AnswerMessageBox(IDYES));
        EXPECT_TRUE(WaitUntil([hDlg] { return !IsWindow(hDlg); }));
    });
    EXPECT_EQ(1, dlg.m_bShowDialog);
    EXPECT_EQ(0, dlg.m_nResult);
    for (int i = 0; i < 2; ++i) {
        // Every item in the list ends as out of disk, unchecked, with the same description.
        EXPECT_EQ(STATUSFLAG_OUTOFDISK, m_app.m_arrNeedInstall[i].m_nStatus);
        EXPECT_EQ(0, m_app.m_arrNeedInstall[i].m_bChecked);
        EXPECT_EQ(CString(L"Insufficient disk space."), m_app.m_arrNeedInstall[i].m_strDescription);
    }
    EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterDlg::OnInitDialog Out of Disk.current product is:ID-First"));
    EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterDlg::OnInitDialog Out of Disk.current product is:ID-Second"));
    // The update itself never starts.
    EXPECT_FALSE(log.Contains(L"Start:CVelorixUpdaterDlg::OnButtonUpdateCore"));
}
