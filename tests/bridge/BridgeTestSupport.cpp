/*
 * Sets up and tears down what the bridge tests need in the prefix. The library is registered and
 * unregistered by running regsvr32 through RunCommand, the AppID's DllSurrogate is pointed at the
 * system directory's dllhost.exe, and leftover dllhost.exe processes are terminated.
 * SetUpBridgeUse and TearDownBridgeUse run these steps in opposite orders around a test's COM use.
 * The installer fixture's command line is built here and its report file read back, and a toolhelp
 * snapshot walk looks up process names. Every registry read here goes below HKEY_CLASSES_ROOT.
 */
#include "tests/bridge/BridgeTestSupport.h"

#include "fw/Handle.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/RunCommand.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <sstream>

namespace {

// The AppID key whose DllSurrogate value UseSurrogateOfThisBitness writes.
const wchar_t kAppIdKey[] = L"AppID\\{CC03F7E7-69FE-4AC9-AF14-3FBAD5904289}";

}  // namespace

CString BridgeDllPath() {
    return TestBinDir() + L"\\DlvUACBridge.dll";
}

CString ExitWithPath() {
    return TestBinDir() + L"\\ExitWith.exe";
}

int RunRegsvr32(bool bUnregister) {
    wchar_t szSystem[MAX_PATH] = {};
    GetSystemDirectoryW(szSystem, MAX_PATH);
    CString strCmdLine;
    // With bUnregister the "/u " lands between /s and the quoted library path, e.g.
    // "<system>\regsvr32.exe" /s /u "<bin>\DlvUACBridge.dll".
    strCmdLine.Format(L"\"%s\\regsvr32.exe\" /s %s\"%s\"", szSystem, bUnregister ? L"/u " : L"",
                      static_cast<const wchar_t*>(BridgeDllPath()));
    return static_cast<int>(RunCommand(strCmdLine));
}

bool UseSurrogateOfThisBitness() {
    wchar_t szSystem[MAX_PATH] = {};
    GetSystemDirectoryW(szSystem, MAX_PATH);
    const std::wstring strDllHost = std::wstring(szSystem) + L"\\dllhost.exe";
    // The byte count includes the terminating null, so a 30-character path is stored as 62 bytes.
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, kAppIdKey, L"DllSurrogate", REG_SZ, strDllHost.c_str(),
                           static_cast<DWORD>((strDllHost.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

CString ExitWithCmdLine(DWORD dwExitCode, const CString& strReport, const CString& strReleaseEvent) {
    CString strCmdLine;
    strCmdLine.Format(L"\"%s\" %lu", static_cast<const wchar_t*>(ExitWithPath()), dwExitCode);
    // The report argument is written, as empty quotes if need be, whenever a release event
    // follows. This keeps the event the third argument: (0, "", "ev") gives "<fixture>" 0 "" ev.
    if (!strReport.IsEmpty() || !strReleaseEvent.IsEmpty())
        strCmdLine.AppendFormat(L" \"%s\"", static_cast<const wchar_t*>(strReport));
    if (!strReleaseEvent.IsEmpty()) strCmdLine.AppendFormat(L" %s", static_cast<const wchar_t*>(strReleaseEvent));
    return strCmdLine;
}

ExitWithReport ReadExitWithReport(const CString& strPath) {
    ExitWithReport report;
    std::wistringstream lines(static_cast<const wchar_t*>(ReadFileText(strPath)));
    std::wstring strProcessId, strParentId;
    // bRead needs all three leading lines: command line, process id and parent id. A shorter file
    // leaves the ids at 0.
    report.bRead = std::getline(lines, report.strCmdLine) && std::getline(lines, strProcessId) &&
                   std::getline(lines, strParentId);
    for (std::wstring* pLine : {&report.strCmdLine, &strProcessId, &strParentId}) {
        // Lines written with CRLF keep their '\r' after getline, so it is dropped before comparing
        // the command line with the expected text.
        if (!pLine->empty() && pLine->back() == L'\r') pLine->pop_back();
    }
    if (report.bRead) {
        report.dwProcessId = std::wcstoul(strProcessId.c_str(), nullptr, 10);
        report.dwParentId = std::wcstoul(strParentId.c_str(), nullptr, 10);
        std::wstring strShow;
        // Current directory and show value are optional. When either line is missing, nShowWindow
        // keeps its -1.
        if (std::getline(lines, report.strCurrentDir) && std::getline(lines, strShow)) {
            if (!report.strCurrentDir.empty() && report.strCurrentDir.back() == L'\r') report.strCurrentDir.pop_back();
            report.nShowWindow = std::wcstol(strShow.c_str(), nullptr, 10);
        }
    }
    return report;
}

namespace {

// Calls fn for every process of the prefix until it returns true.
template <typename Fn>
void ForEachProcess(Fn fn) {
    // Returns without calling fn when the snapshot handle tests false. Otherwise processes are
    // visited in snapshot order until fn returns true.
    const CHandle hSnapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!hSnapshot) return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = Process32FirstW(hSnapshot.Get(), &entry); bMore; bMore = Process32NextW(hSnapshot.Get(), &entry)) {
        if (fn(entry)) return;
    }
}

}  // namespace

std::wstring ProcessName(DWORD dwProcessId) {
    std::wstring strName;
    ForEachProcess([&](const PROCESSENTRY32W& entry) {
        if (entry.th32ProcessID != dwProcessId) return false;
        strName = entry.szExeFile;
        return true;
    });
    return strName;
}

void EndSurrogates() {
    ForEachProcess([](const PROCESSENTRY32W& entry) {
        // The comparison ignores case, and the lambda always returns false, so the walk goes on
        // through every process.
        if (_wcsicmp(entry.szExeFile, L"dllhost.exe") != 0) return false;
        const CHandle hProcess(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        // Waits at most 5 seconds per surrogate for it to end. A process that cannot be opened or
        // terminated is passed over.
        if (hProcess && TerminateProcess(hProcess.Get(), 0)) WaitForSingleObject(hProcess.Get(), 5000);
        return false;
    });
}

// A failing ASSERT returns only from this helper. The test's SetUp then ends without the later
// steps, and gtest records the failure.
void SetUpBridgeUse() {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    ASSERT_EQ(0, RunRegsvr32(false));
    ASSERT_TRUE(UseSurrogateOfThisBitness());
}

void TearDownBridgeUse() {
    EndSurrogates();
    // The unregistration result is ignored, so a teardown after a test that already unregistered
    // still goes on to CoUninitialize.
    RunRegsvr32(true);
    CoUninitialize();
}

bool KeyExists(const wchar_t* pszKey) {
    HKEY hKeyRaw = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, pszKey, 0, KEY_READ, &hKeyRaw) != ERROR_SUCCESS) return false;
    RegCloseKey(hKeyRaw);
    return true;
}

bool ReadString(const wchar_t* pszKey, const wchar_t* pszValue, std::wstring& strData) {
    DWORD dwBytes = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, pszKey, pszValue, RRF_RT_REG_SZ, nullptr, nullptr, &dwBytes) != ERROR_SUCCESS) {
        return false;
    }
    // The first call yields the size in bytes. Adding one wchar_t guarantees room for a
    // terminator: 10 bytes give 6 characters, passed as 12 bytes.
    std::vector<wchar_t> buffer(dwBytes / sizeof(wchar_t) + 1);
    dwBytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    // The value is read again here, so a failure of this second call also returns false and leaves
    // strData untouched.
    if (RegGetValueW(HKEY_CLASSES_ROOT, pszKey, pszValue, RRF_RT_REG_SZ, nullptr, buffer.data(), &dwBytes) !=
        ERROR_SUCCESS) {
        return false;
    }
    strData = buffer.data();
    return true;
}

bool ReadDword(const wchar_t* pszKey, const wchar_t* pszValue, DWORD& dwData) {
    DWORD dwBytes = sizeof(dwData);
    return RegGetValueW(HKEY_CLASSES_ROOT, pszKey, pszValue, RRF_RT_REG_DWORD, nullptr, &dwData, &dwBytes) ==
           ERROR_SUCCESS;
}
