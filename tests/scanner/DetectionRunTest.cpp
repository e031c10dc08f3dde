// The detection and serial-number dialogs in a real run of the program, driven from outside
// with the fake scanner-information tool installed (or absent).
#include "tests/common/DialogProbe.h"
#include "tests/common/ProgramRun.h"
#include "tests/fixtures/http/HttpFixtureServer.h"
#include "tests/scanner/ScannerTool.h"

#include <gtest/gtest.h>

#include <commctrl.h>

namespace {

const char kIni[] = "[WebServer]\r\nURL_INST=http://127.0.0.1:1/list\r\nURL_STARTUP=http://127.0.0.1:1/count\r\n";
const char kIniNoWait[] =
    "[GetSerialNo]\r\nGetSerialNoRetrySleep=0\r\n"
    "[WebServer]\r\nURL_INST=http://127.0.0.1:1/list\r\nURL_STARTUP=http://127.0.0.1:1/count\r\n";
const wchar_t kDetectionClass[] = L"zorvSeries_Downloader_WindowClass";
const wchar_t kDetectionText[] =
    L"Downloading the software will start.\nThe serial number of the scanner is required to download the "
    L"software.Connect the scanner and turn on the power.\n\nDetecting a scanner...";
const wchar_t kCancelQuestion[] = L"Do you want to cancel the software installation?";
const wchar_t kWrongSerial[] = L"Enter the correct serial number.";
const int kSerialEdit = 4004, kAutomatic = 4002, kManual = 4003, kSkip = 1013, kProgress = 5000;

// Whether hWnd is the serial-number dialog 4000 (bSerialDialog) or a message box.
bool IsRunDialog(HWND hWnd, bool bSerialDialog) {
    wchar_t szClass[64] = {};
    GetClassNameW(hWnd, szClass, 64);
    return wcscmp(szClass, L"#32770") == 0 && (GetDlgItem(hWnd, kSerialEdit) != nullptr) == bSerialDialog;
}

// The serial-number dialog (bSerialDialog) or a message box of the run; null when none is shown.
HWND FindRunDialog(const ProgramRun& run, bool bSerialDialog) {
    return FindTopWindow(run.ProcessId(), [bSerialDialog](HWND hWnd) { return IsRunDialog(hWnd, bSerialDialog); });
}

// Waits for that dialog; null when none came.
HWND WaitForRunDialog(const ProgramRun& run, bool bSerialDialog) {
    HWND hFound = nullptr;
    WaitUntil([&] { return (hFound = FindRunDialog(run, bSerialDialog)) != nullptr; });
    return hFound;
}

HWND WaitForDetection(const ProgramRun& run) {
    return WaitForDialog(run.ProcessId(), kDetectionClass);
}

// Starts the run with its settings; the detection dialog, null when the run did not get there.
HWND StartDetection(ProgramRun& run, const char* pszIni = kIni) {
    run.WriteIni(pszIni);
    return run.Start() ? WaitForDetection(run) : nullptr;
}

const wchar_t kNoConnection[] = L"Failed to connect to the server.";
const wchar_t kScanStart[] = L"Start:CVelorixUpdaterApp::GetScanInfo";

// Answers the message box that must come with nButton; returns its texts.
DialogTexts AnswerBox(const ProgramRun& run, int nButton) {
    return AnswerDialog(WaitForRunDialog(run, false), nButton);
}

bool Gone(HWND hWnd) {
    return WaitUntil([hWnd] { return !IsWindow(hWnd) || !IsWindowVisible(hWnd); });
}

bool SkipDisabled(HWND hDetect) {
    return WaitUntil([hDetect] { return !IsWindowEnabled(GetDlgItem(hDetect, kSkip)); });
}

// What the user's click on a radio button does: it becomes the checked one of the group
// and the dialog is told.
void Click(HWND hDlg, int nId) {
    CheckRadioButton(hDlg, kAutomatic, kManual, nId);
    SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nId)));
}

// Types pszText into the edit box as keystrokes would, after emptying it.
void Type(HWND hDlg, const wchar_t* pszText) {
    const HWND hEdit = GetDlgItem(hDlg, kSerialEdit);
    SendMessageW(hEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    for (const wchar_t* p = pszText; *p; ++p) SendMessageW(hEdit, WM_CHAR, *p, 1);
}

CString EditText(HWND hDlg) {
    wchar_t szText[64] = {};
    SendMessageW(GetDlgItem(hDlg, kSerialEdit), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(szText));
    return szText;
}

void PressEsc(HWND hDlg) {
    PostMessageW(hDlg, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(hDlg, WM_KEYUP, VK_ESCAPE, 0xC0000001);
}

int CountLog(const ProgramRun& run, const wchar_t* pszText) {
    int nCount = 0;
    for (const CString& strLine : run.LogLines()) nCount += strLine.Find(pszText) >= 0;
    return nCount;
}

// Cancels the serial-number dialog with Yes to the question; the run then ends.
void CancelSerialDialog(ProgramRun& run, HWND hSerial) {
    PressButton(hSerial, IDCANCEL);
    EXPECT_TRUE(AnswerBox(run, IDYES).Contains(kCancelQuestion));
    EXPECT_TRUE(run.Wait());
}

}  // namespace

// The dialog's minimum second on screen is DetectionDialog.StaysOnScreenForASecondAtLeast.
TEST(DetectionRun, ANewFormSerialGoesToTheUpdateCheckAfterDetection) {
    CScannerTool tool;
    tool.SetRun(0, ScannerFile("<scanner><model>M</model><n_serial>ABCDE12345</n_serial></scanner>"));
    ProgramRun run(L"detect-new");
    const HWND hDetect = StartDetection(run);
    ASSERT_NE(nullptr, hDetect);
    const DialogTexts texts = ReadDialog(hDetect);
    EXPECT_STREQ(L"Dralvex", texts.strCaption);
    EXPECT_TRUE(texts.Contains(kDetectionText));
    EXPECT_TRUE(Gone(hDetect));
    // The settings name no server: the check reports it and the run ends.
    EXPECT_TRUE(AnswerBox(run, IDOK).Contains(kNoConnection));
    ASSERT_TRUE(run.Wait());
    EXPECT_EQ(1u, tool.Calls().size());
    EXPECT_TRUE(run.LogContains(L"Info :CVelorixUpdaterApp::GetScannerInfoList: Only New Serial exist."));
    EXPECT_TRUE(run.LogContains(L"Error:CVelorixUpdaterApp::NewSoftCheck: server connect is failed."));
    EXPECT_FALSE(run.LogContains(L"Start:CSetSerialNoDlg::OnInitDialog"));
}

TEST(DetectionRun, OnlyOldFormSerialsGoStraightToTheSerialNumberDialog) {
    CScannerTool tool;
    tool.SetRun(0, ScannerFile("<scanner><model>M</model><n_serial>123456</n_serial></scanner>"));
    ProgramRun run(L"detect-old");
    run.WriteIni(kIni);
    ASSERT_TRUE(run.Start());
    const HWND hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    const DialogTexts texts = ReadDialog(hSerial);
    EXPECT_STREQ(L"Dralvex", texts.strCaption);
    EXPECT_TRUE(texts.Contains(L"Failed to detect the scanner to be set up.\nThe serial number of the scanner is "
                               L"required to download the software."));
    EXPECT_TRUE(texts.Contains(L"SER.NO."));
    EXPECT_EQ(BST_CHECKED, SendMessageW(GetDlgItem(hSerial, kAutomatic), BM_GETCHECK, 0, 0));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hSerial, kSerialEdit)));
    EXPECT_EQ(10, SendMessageW(GetDlgItem(hSerial, kSerialEdit), EM_GETLIMITTEXT, 0, 0));

    // Cancel, No: the dialog stays. Cancel, Yes: the run ends without an update check.
    PressButton(hSerial, IDCANCEL);
    const DialogTexts question = AnswerBox(run, IDNO);
    EXPECT_STREQ(L"Dralvex", question.strCaption);
    EXPECT_TRUE(question.Contains(kCancelQuestion));
    EXPECT_TRUE(IsWindowVisible(hSerial));
    CancelSerialDialog(run, hSerial);
    EXPECT_TRUE(run.LogContains(L"Info :CVelorixUpdaterApp::GetScannerInfoList: Only Old Serial exist."));
    EXPECT_FALSE(run.LogContains(L"Start:CVelorixUpdaterApp::NewSoftCheck"));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::ExitInstance"));
}

TEST(DetectionRun, EscAsksBeforeCancellingDetection) {
    ProgramRun run(L"detect-esc");
    // Without waits between attempts, every attempt shows in the log.
    const HWND hDetect = StartDetection(run, kIniNoWait);
    ASSERT_NE(nullptr, hDetect);
    PressEsc(hDetect);
    EXPECT_TRUE(AnswerBox(run, IDNO).Contains(kCancelQuestion));
    // No: detection goes on (the flags are looked at after every attempt), no serial dialog.
    const int nAttempts = CountLog(run, kScanStart);
    ASSERT_TRUE(WaitUntil([&] { return CountLog(run, kScanStart) > nAttempts + 1; }));
    EXPECT_EQ(nullptr, FindRunDialog(run, true));
    EXPECT_TRUE(IsWindowVisible(hDetect));
    PressEsc(hDetect);
    EXPECT_TRUE(AnswerBox(run, IDYES).Contains(kCancelQuestion));
    ASSERT_TRUE(run.Wait());
    EXPECT_FALSE(run.LogContains(L"Start:CSetSerialNoDlg::OnInitDialog"));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::PrepareUpdateList"));
    EXPECT_TRUE(run.LogContains(L"End  :CVelorixUpdaterApp::ExitInstance"));
}

TEST(DetectionRun, SkipThenManualEntryAndAnotherDetection) {
    ProgramRun run(L"detect-skip");
    HWND hDetect = StartDetection(run);
    ASSERT_NE(nullptr, hDetect);
    // The main thread starts the marquee once the dialog's thread has shown the dialog.
    EXPECT_TRUE(WaitUntil([hDetect] { return (GetWindowLongPtrW(GetDlgItem(hDetect, kProgress), GWL_STYLE) & PBS_MARQUEE) != 0; }));
    // Skip ends the wait between attempts (10000 steps of a second here) within its step
    // (SerialNoList.SkipAndCancelEndTheWaitAfterTheStepTheyCameIn): the dialogs come.
    PressButton(hDetect, kSkip);
    EXPECT_TRUE(SkipDisabled(hDetect));
    HWND hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);

    // Enter manually: the box is enabled and takes ten characters at most.
    Click(hSerial, kManual);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hSerial, kSerialEdit)));
    Type(hSerial, L"abcde123456789");
    EXPECT_STREQ(L"abcde12345", EditText(hSerial));
    // Empty, six digits, a bad new form: messages, the dialog stays.
    for (const wchar_t* pszSerial : {L"", L"123456", L"ABCDI12345"}) {
        SCOPED_TRACE(CString(pszSerial).ToUtf8());
        Type(hSerial, pszSerial);
        PressButton(hSerial, IDOK);
        EXPECT_TRUE(AnswerBox(run, IDOK).Contains(kWrongSerial));
        EXPECT_TRUE(IsWindowVisible(hSerial));
    }

    // Obtain automatically with text in the box: detection runs again.
    Type(hSerial, L"ABCDE12345");
    Click(hSerial, kAutomatic);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hSerial, kSerialEdit)));
    PressButton(hSerial, IDOK);
    hDetect = WaitForDetection(run);
    ASSERT_NE(nullptr, hDetect);
    PressButton(hDetect, kSkip);

    // A valid typed serial (lower case) goes to the update check; no server answers.
    hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    EXPECT_STREQ(L"", EditText(hSerial));
    Click(hSerial, kManual);
    Type(hSerial, L"abcde12345");
    PressButton(hSerial, IDOK);
    EXPECT_TRUE(AnswerBox(run, IDOK).Contains(kNoConnection));
    ASSERT_TRUE(run.Wait());
    EXPECT_EQ(2, CountLog(run, L"Start:CVelorixUpdaterApp::GetSerialNoList"));
    EXPECT_EQ(2, CountLog(run, L"Start:CSetSerialNoDlg::OnInitDialog"));
    EXPECT_EQ(1, CountLog(run, L"Start:CVelorixUpdaterApp::NewSoftCheck"));
    EXPECT_EQ(1, CountLog(run, L"Error:CVelorixUpdaterApp::GetScanInfo: qmetaInfo.exe is not found."));
}

TEST(DetectionRun, WithoutWaitsTheMissingToolIsLoggedOnceAndSkipWorks) {
    ProgramRun run(L"detect-nowait");
    const HWND hDetect = StartDetection(run, kIniNoWait);
    ASSERT_NE(nullptr, hDetect);
    ASSERT_TRUE(WaitUntil([&] { return CountLog(run, kScanStart) > 10; }));
    PressButton(hDetect, kSkip);
    const HWND hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    CancelSerialDialog(run, hSerial);
    EXPECT_EQ(1, CountLog(run, L"Error:CVelorixUpdaterApp::GetScanInfo: qmetaInfo.exe is not found."));
    EXPECT_GT(CountLog(run, kScanStart), 10);
}

TEST(DetectionRun, AHangingToolHoldsSkipAndCancelUntilItEnds) {
    for (const bool bSkip : {true, false}) {
        SCOPED_TRACE(bSkip ? "skip" : "cancel");
        CScannerTool tool;
        tool.SetRun(0, std::string(), 1, true, false);  // hangs until released
        ProgramRun run(L"detect-hang");
        const HWND hDetect = StartDetection(run);
        ASSERT_NE(nullptr, hDetect);
        ASSERT_TRUE(WaitUntil([&] { return tool.Calls().size() == 1; }));  // the tool runs
        if (bSkip) {
            PressButton(hDetect, kSkip);
            ASSERT_TRUE(SkipDisabled(hDetect));
        } else {
            PressEsc(hDetect);
            EXPECT_TRUE(AnswerBox(run, IDYES).Contains(kCancelQuestion));
            ASSERT_TRUE(Gone(hDetect));
        }
        // The dialog took the user's choice; the run still waits for the tool.
        EXPECT_TRUE(run.IsRunning());
        EXPECT_EQ(nullptr, FindRunDialog(run, true));
        EXPECT_FALSE(run.LogContains(L"End  :CVelorixUpdaterApp::GetSerialNoList"));
        tool.Release();
        if (bSkip) {
            const HWND hSerial = WaitForRunDialog(run, true);
            ASSERT_NE(nullptr, hSerial);
            CancelSerialDialog(run, hSerial);
        } else {
            ASSERT_TRUE(run.Wait());
            EXPECT_FALSE(run.LogContains(L"Start:CSetSerialNoDlg::OnInitDialog"));
        }
        // Skip and Cancel were noticed after the first run of the tool: it ran once.
        EXPECT_EQ(1u, tool.Calls().size());
    }
}

// The way back from the update check to the serial-number dialog: an unknown serial (1071)
// or nothing to offer (9999). Message 1071 comes only for a typed serial, once, and the dialog
// follows again; a detected serial never gets it, also after a typed serial found nothing.
TEST(DetectionRun, UnknownOrUnservedSerialsLeadBackToTheSerialNumberDialog) {
    const std::string strUnknown = "<velorix><return_info code=\"NG01-0011\">NG</return_info></velorix>";
    const std::string strNothing = "<velorix><return_info code=\"OK01-0002\">OK</return_info></velorix>";
    CHttpFixtureServer server;
    ASSERT_TRUE(server.Start());
    const auto Answer = [&server](const std::string& strBody) {
        HttpRoute route;
        route.m_strBody = strBody;
        server.SetRoute("POST", "/list", route);
    };
    const std::string strIni = "[WebServer]\r\nURL_INST=" + CString(server.Url("/list").c_str()).ToUtf8() +
                               "\r\nURL_STARTUP=" + CString(server.Url("/count").c_str()).ToUtf8() + "\r\n";
    CScannerTool tool;
    tool.SetRun(0, ScannerFile("<scanner><model>M</model><n_serial>ABCDE12345</n_serial></scanner>"));
    ProgramRun run(L"detect-loop");
    run.WriteIni(strIni.c_str());

    // A detected serial the server does not know: the dialog, no message first.
    Answer(strUnknown);
    ASSERT_TRUE(run.Start());
    HWND hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    EXPECT_EQ(1u, server.GetRequestCount());

    // A typed serial the server does not know: message 1071 once, then the dialog again.
    Click(hSerial, kManual);
    Type(hSerial, L"FGHJK12345");
    PressButton(hSerial, IDOK);
    EXPECT_TRUE(AnswerBox(run, IDOK).Contains(kWrongSerial));
    EXPECT_TRUE(Gone(hSerial));
    hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    EXPECT_EQ(2u, server.GetRequestCount());
    EXPECT_NE(std::string::npos, server.GetRequests().back().m_strBody.find("SN=FGHJK"));

    // A typed serial with nothing to offer: straight back to the dialog.
    Answer(strNothing);
    Click(hSerial, kManual);
    Type(hSerial, L"FGHJK12345");
    PressButton(hSerial, IDOK);
    EXPECT_TRUE(Gone(hSerial));
    hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    EXPECT_EQ(3u, server.GetRequestCount());

    // Then obtained automatically and unknown: no message for the detected serial.
    Answer(strUnknown);
    Click(hSerial, kAutomatic);
    PressButton(hSerial, IDOK);
    EXPECT_TRUE(Gone(hSerial));
    const HWND hDetect = WaitForDetection(run);
    ASSERT_NE(nullptr, hDetect);
    hSerial = WaitForRunDialog(run, true);
    ASSERT_NE(nullptr, hSerial);
    EXPECT_EQ(4u, server.GetRequestCount());
    EXPECT_EQ(nullptr, FindRunDialog(run, false));

    CancelSerialDialog(run, hSerial);
    EXPECT_EQ(2u, tool.Calls().size());
    EXPECT_EQ(4, CountLog(run, L"Start:CSetSerialNoDlg::OnInitDialog"));
    EXPECT_EQ(3, CountLog(run, L"Error:CVelorixUpdaterApp::NewSoftCheck: ReturnCode in Xml is NG01-0011"));
    EXPECT_EQ(1, CountLog(run, L"Error:CVelorixUpdaterApp::NewSoftCheck: filelist not found."));
}
