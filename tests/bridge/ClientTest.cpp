// CreateUACBridge against the registered library: the object lives in the surrogate process
// (dllhost.exe), installers start from there, and calls from another thread of the
// multithreaded apartment need no marshalling code of ours. Under Wine the elevation moniker
// is missing and the process counts as elevated, so this is the local-server way the program
// takes there.
#include "app/support/VrxCommon.h"
#include "fw/Bstr.h"
#include "fw/Handle.h"
#include "tests/bridge/BridgeTestSupport.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RunCommand.h"
#include "tests/common/TempFolder.h"
#include "transfer/UACBridgeClient.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class BridgeClient : public testing::Test {
protected:
    void SetUp() override { SetUpBridgeUse(); }
    void TearDown() override {
        m_pBridge.Release();
        TearDownBridgeUse();
    }

    static HRESULT Install(ITheUACBridge* pBridge, const CString& strCmdLine) {
        const CBstr bstrProgram(ExitWithPath()), bstrCmdLine(strCmdLine);
        return pBridge->InstallApp(bstrProgram.Get(), bstrCmdLine.Get(), VARIANT_TRUE);
    }

    CComPtr<ITheUACBridge> m_pBridge;
};

// The main-log text appended since the position.
std::wstring LogSince(const CLogPosition& start) {
    return std::wstring(CString::FromMultiByte(start.BytesSince().c_str(), true));
}

TEST_F(BridgeClient, InstallersRunInTheSurrogateProcess) {
    const CLogPosition logBefore;
    ASSERT_EQ(S_OK, CreateUACBridge(nullptr, m_pBridge));
    ASSERT_TRUE(m_pBridge);
    EXPECT_NE(std::wstring::npos,
              LogSince(logBefore).find(L"Warning:CreateUACBridge: elevation moniker not available (0x800401EA)"));

    CTempFolder folder;
    const CString strReport(folder.File(L"report.txt").c_str());
    ASSERT_EQ(S_OK, Install(m_pBridge.Get(), ExitWithCmdLine(0, strReport)));
    const ExitWithReport report = ReadExitWithReport(strReport);
    ASSERT_TRUE(report.bRead);
    EXPECT_NE(GetCurrentProcessId(), report.dwParentId);
    EXPECT_EQ(L"dllhost.exe", ProcessName(report.dwParentId));
    EXPECT_EQ(std::wstring(ExitWithCmdLine(0, strReport)), report.strCmdLine);

    // The results cross the process boundary as they are (success codes, not failures).
    const struct {
        DWORD dwExitCode;
        HRESULT hrExpected;
    } cases[] = {{0, 0}, {3010, 3010}, {1603, 1}};
    for (const auto& c : cases) EXPECT_EQ(c.hrExpected, Install(m_pBridge.Get(), ExitWithCmdLine(c.dwExitCode))) << c.dwExitCode;
}

TEST_F(BridgeClient, AnotherThreadOfTheApartmentCallsThePointerDirectly) {
    ASSERT_EQ(S_OK, CreateUACBridge(nullptr, m_pBridge));
    HRESULT hrThread = E_FAIL;
    std::thread worker([&] {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return;
        hrThread = Install(m_pBridge.Get(), ExitWithCmdLine(3010));
        CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(3010, hrThread);
}

TEST_F(BridgeClient, AnUnregisteredClassIsAFailure) {
    ASSERT_EQ(0, RunRegsvr32(true));
    const HRESULT hr = CreateUACBridge(nullptr, m_pBridge);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, hr);
    EXPECT_FALSE(m_pBridge);
}

// Wine tells a program which Windows it runs on by the program's name: a copy of this test
// program, told it runs on Windows XP, runs the case below.
TEST_F(BridgeClient, OnWindowsXpTheMonikerIsNotUsed) {
    CTempFolder folder;
    wchar_t szSelf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szSelf, MAX_PATH);
    const std::wstring strCopy = folder.File(L"bridge_xp_tests.exe");
    ASSERT_TRUE(CopyFileW(szSelf, strCopy.c_str(), FALSE));
    const wchar_t kVersionKey[] = L"Software\\Wine\\AppDefaults\\bridge_xp_tests.exe";
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kVersionKey, L"Version", REG_SZ, L"winxp",
                                             sizeof(L"winxp")));
    const std::wstring strCmdLine = L"\"" + strCopy + L"\" --gtest_filter=BridgeClientXp.*";
    SetEnvironmentVariableW(L"DLV_BRIDGE_XP", L"1");
    const DWORD dwExitCode = RunCommand(strCmdLine.c_str(), kWaitBoundMs, true);  // -1: not started or hung
    SetEnvironmentVariableW(L"DLV_BRIDGE_XP", nullptr);
    RegDeleteTreeW(HKEY_CURRENT_USER, kVersionKey);
    EXPECT_EQ(0u, dwExitCode);
}

TEST(BridgeClientXp, CreatesTheLocalServerWithoutTheMoniker) {
    if (GetEnvironmentVariableW(L"DLV_BRIDGE_XP", nullptr, 0) == 0) {
        GTEST_SKIP() << "run by BridgeClient.OnWindowsXpTheMonikerIsNotUsed";
    }
    CString strVersion;
    GetOSVersionString(strVersion);
    ASSERT_STREQ(L"5.1", strVersion);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    const CLogPosition logBefore;
    CComPtr<ITheUACBridge> pBridge;
    EXPECT_EQ(S_OK, CreateUACBridge(nullptr, pBridge));
    const std::wstring strLog = LogSince(logBefore);
    EXPECT_NE(std::wstring::npos, strLog.find(L"Start:CreateUACBridge"));
    EXPECT_EQ(std::wstring::npos, strLog.find(L"Warning:CreateUACBridge"));  // the moniker was never asked
    pBridge.Release();
    CoUninitialize();
}

}  // namespace
