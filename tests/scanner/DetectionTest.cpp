// Scanner detection in-process: the tool's command line and outcomes, the retry loop and
// its Skip and Cancel flags.
#include "app/VelorixUpdater.h"
#include "app/support/VrxCommon.h"
#include "scanner/GetSerialNoDlg.h"
#include "tests/common/LogTail.h"
#include "tests/common/Wait.h"
#include "tests/scanner/ScannerTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

const std::string kValidFile = ScannerFile("<scanner><model>M</model><n_serial>ABCDE12345</n_serial></scanner>");
const std::string kInvalidFile = ScannerFile("<scanner><model>M</model><n_serial>ABCDE1234X</n_serial></scanner>");
const wchar_t kToolMissing[] = L"Error:CVelorixUpdaterApp::GetScanInfo: qmetaInfo.exe is not found.";

CString WorkFolder() {
    const CString strFile = CScannerTool::ScannerFilePath();
    return strFile.Left(strFile.ReverseFind(L'\\'));
}

// An application object whose work folder is the program's. The wait steps between detection
// attempts are counted, not slept; m_onStep (when set) runs in each with the step's number.
class DetectionApp : public CVelorixUpdaterApp {
public:
    explicit DetectionApp(int nRetrySleep) {
        m_strWorkPath = WorkFolder();
        CreateDirectoryW(m_strWorkPath, nullptr);
        m_nGetSerialNoRetrySleep = nRetrySleep;
    }
    void WaitDetectionStep() override {
        ++m_nSteps;
        if (m_onStep) m_onStep(m_nSteps);
    }

    int m_nSteps = 0;
    std::function<void(int)> m_onStep;
};

// Sets one of the thread object's flags from another thread once the condition holds (or
// the wait for it gave up, so that the detection loop always ends).
class FlagWhen {
public:
    FlagWhen(std::atomic<int>& flag, std::function<bool()> condition)
        : m_thread([&flag, condition = std::move(condition)] {
              WaitUntil(condition);
              flag = 1;
          }) {}
    ~FlagWhen() { m_thread.join(); }

private:
    std::thread m_thread;
};

}  // namespace

TEST(ScanInfoTool, RunsWithItsCommandLineInTheWorkFolder) {
    CScannerTool tool;
    tool.SetRun(0, kValidFile);
    DetectionApp app(0);
    const CLogTail log;
    EXPECT_EQ(1, app.GetScanInfo());
    const CString strCmdLine = CScannerTool::ToolPath() + L" -Path \"" + WorkFolder() + L"\" -Silent -ow";
    ASSERT_EQ(1u, tool.Calls().size());
    EXPECT_STREQ(strCmdLine + L"|" + WorkFolder(), tool.Calls()[0]);
    EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterApp::GetScanInfo:qmetaInfo.exe path   is:" + CScannerTool::ToolPath()));
    EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterApp::GetScanInfo:qmetaInfo.exe option is:" + strCmdLine));
    EXPECT_TRUE(log.Contains(L"Info :CVelorixUpdaterApp::GetScanInfo: GetSerialNoList success."));
    ASSERT_EQ(1, app.m_arrSerial10.GetSize());
    EXPECT_STREQ(L"ABCDE12345", app.m_arrSerial10[0].strSerialNo);
}

TEST(ScanInfoTool, FailedRunsGiveZero) {
    struct Case {
        const char* pszName;
        int nExitCode;
        bool bWriteFile;
        const std::string* pFile;
        const wchar_t* pszLog;  // null: no error text of its own
    };
    const Case cases[] = {
        {"exit code not 0, even with a good file", 2, true, &kValidFile, nullptr},
        {"no file written", 0, false, &kValidFile, L"Error:CVelorixUpdaterApp::GetScanInfo: qmetaInfo.xml is not found."},
        {"invalid serial in the file", 0, true, &kInvalidFile,
         L"Error:CVelorixUpdaterApp::GetScanInfo: GetSerialNoList faild."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScannerTool tool;
        tool.SetRun(0, *c.pFile, c.nExitCode, 0, c.bWriteFile);
        DetectionApp app(0);
        const CLogTail log;
        EXPECT_EQ(0, app.GetScanInfo());
        EXPECT_EQ(1u, tool.Calls().size());
        if (c.pszLog) {
            EXPECT_TRUE(log.Contains(c.pszLog));
        }
        EXPECT_FALSE(log.Contains(L"GetSerialNoList success."));
    }
}

TEST(SerialNoList, RetriesUntilASerialIsFound) {
    // No wait at all, and nRetrySleep one-second steps after each of the three failures.
    for (const int nRetrySleep : {0, 1, 3}) {
        SCOPED_TRACE(nRetrySleep);
        CScannerTool tool;
        tool.SetRun(1, kValidFile, 1, 0, false);
        tool.SetRun(2, kValidFile, 0, 0, false);
        tool.SetRun(3, kInvalidFile);
        tool.SetRun(4, kValidFile);
        DetectionApp app(nRetrySleep);
        EXPECT_EQ(1, app.GetSerialNoList(nullptr));
        EXPECT_EQ(4u, tool.Calls().size());
        EXPECT_EQ(1, app.m_arrSerial10.GetSize());
        EXPECT_EQ(3 * nRetrySleep, app.m_nSteps);
    }
}

TEST(SerialNoList, SkipAndCancelEndTheWaitAfterTheStepTheyCameIn) {
    for (const bool bSkip : {true, false}) {
        SCOPED_TRACE(bSkip ? "skip" : "cancel");
        CScannerTool tool;
        tool.SetRun(0, kValidFile, 1);
        DetectionApp app(10000);
        CGetSerialNoDlg thread(nullptr);
        std::atomic<int>& flag = bSkip ? thread.m_bSkip : thread.m_bCancel;
        app.m_onStep = [&flag](int nStep) {
            if (nStep == 2) flag = 1;  // the user, during the second second of the wait
        };
        EXPECT_EQ(1, app.GetSerialNoList(&thread));
        EXPECT_EQ(2, app.m_nSteps);
        EXPECT_EQ(1u, tool.Calls().size());
    }
}

TEST(SerialNoList, MissingToolIsLoggedOnceHoweverOftenDetectionRetries) {
    ASSERT_FALSE(FileExists(CScannerTool::ToolPath()));
    DetectionApp app(0);
    CGetSerialNoDlg thread(nullptr);
    const CLogTail log;
    {
        // Without waits the flags are still looked at after every attempt.
        const FlagWhen skip(thread.m_bSkip, [&log] { return log.Count(L"Start:CVelorixUpdaterApp::GetScanInfo") > 2; });
        EXPECT_EQ(1, app.GetSerialNoList(&thread));
    }
    EXPECT_EQ(1, log.Count(kToolMissing));
    EXPECT_GT(log.Count(L"Start:CVelorixUpdaterApp::GetScanInfo"), 2);
    EXPECT_EQ(0, app.GetScanInfo());
    EXPECT_EQ(1, log.Count(kToolMissing));
}

TEST(DetectionDialog, StaysOnScreenForASecondAtLeast) {
    const struct {
        DWORD dwShownMs, dwRestMs;
    } cases[] = {{0, 1000}, {1, 999}, {400, 600}, {999, 1}, {1000, 0}, {60000, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dwShownMs);
        EXPECT_EQ(c.dwRestMs, DetectionDialogRestMs(c.dwShownMs));
    }
}
