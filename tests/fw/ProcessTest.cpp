/*
 * Tests RunAndWait and CProcess by starting a helper program built next to the tests and checking
 * how it ended. RunAndWait takes a ProcessStart that names the application, command line, folder
 * and show-window value. It waits within a bound and returns a ProcessEnd, and it fills the exit
 * code only when the program exited. CProcess splits this into Start and separate Wait calls, so a
 * wait that times out can be followed by another.
 */
#include "fw/Process.h"
#include "fw/String.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The fixture that ends with the exit code on its command line (tests/fixtures/ExitWith.cpp);
// with a report file it writes there its command line, process ids, current folder and
// show-window value, one per line.
std::wstring ExitWithPath() {
    return std::wstring(TestBinDir().GetString()) + L"\\ExitWith.exe";
}

// Builds the quoted program path, the exit code, the quoted report path and the wait in
// milliseconds; ExitWithCmdLine(3010) gives the path in quotes, then 3010, then two quotes for the
// empty report, then 0.
std::wstring ExitWithCmdLine(DWORD dwExitCode, const std::wstring& strReport = L"", DWORD dwWaitMs = 0) {
    return L"\"" + ExitWithPath() + L"\" " + std::to_wstring(dwExitCode) + L" \"" + strReport + L"\" " +
           std::to_wstring(dwWaitMs);
}

std::vector<std::wstring> ReportLines(const std::wstring& strPath) {
    std::wistringstream text(ReadFileText(strPath.c_str()).GetString());
    std::vector<std::wstring> lines;
    for (std::wstring strLine; std::getline(text, strLine);) {
        // std::getline splits only on the newline, so the carriage return of each CRLF line is
        // dropped here before the lines are compared.
        if (!strLine.empty() && strLine.back() == L'\r') strLine.pop_back();
        lines.push_back(strLine);
    }
    return lines;
}

}  // namespace

TEST(RunAndWait, ReportsHowTheProgramEnded) {
    CTempFolder folder;
    const std::wstring strMissing = folder.File(L"missing.exe");
    const struct {
        const wchar_t* pszName;
        std::wstring strApplication;
        std::wstring strCmdLine;
        ProcessEnd expected;
        DWORD dwExitCode;  // on Exited: the exit code; on NotStarted: the last error
    } cases[] = {
        {L"success", L"", ExitWithCmdLine(0), ProcessEnd::Exited, 0},
        {L"reboot needed", L"", ExitWithCmdLine(3010), ProcessEnd::Exited, 3010},
        {L"failure", L"", ExitWithCmdLine(1603), ProcessEnd::Exited, 1603},
        {L"application named apart", ExitWithPath(), L"ExitWith.exe 5", ProcessEnd::Exited, 5},
        {L"missing program", strMissing, L"missing.exe /s", ProcessEnd::NotStarted, ERROR_FILE_NOT_FOUND},
        {L"missing program in command line", L"", L"\"" + strMissing + L"\"", ProcessEnd::NotStarted,
         ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        ProcessStart start;
        // An empty name is passed as null, so the program is taken from the first token of the
        // command line, as in the last case.
        start.pszApplication = c.strApplication.empty() ? nullptr : c.strApplication.c_str();
        start.pszCommandLine = c.strCmdLine.c_str();
        start.wShowWindow = SW_HIDE;
        // Sentinel value: the exit code is compared only when the program exited.
        DWORD dwExitCode = 0xDEAD;
        const ProcessEnd end = RunAndWait(start, INFINITE, dwExitCode);
        // Read at once, before the expectations below run other code that could change the last
        // error.
        const DWORD dwLastError = GetLastError();
        EXPECT_EQ(c.expected, end) << c.pszName;
        if (end == ProcessEnd::Exited) {
            EXPECT_EQ(c.dwExitCode, dwExitCode) << c.pszName;
        } else if (end == ProcessEnd::NotStarted) {
            EXPECT_EQ(c.dwExitCode, dwLastError) << c.pszName;
        }
    }
}

TEST(RunAndWait, StartsTheProgramAsAsked) {
    CTempFolder folder;
    const std::wstring strReport = folder.File(L"report.txt");
    const std::wstring strCmdLine = ExitWithCmdLine(0, strReport);
    ProcessStart start;
    start.pszCommandLine = strCmdLine.c_str();
    const std::wstring strFolder = folder.Path();
    start.pszFolder = strFolder.c_str();
    start.wShowWindow = SW_HIDE;
    DWORD dwExitCode = 1;
    ASSERT_EQ(ProcessEnd::Exited, RunAndWait(start, INFINITE, dwExitCode));
    EXPECT_EQ(0u, dwExitCode);
    const std::vector<std::wstring> lines = ReportLines(strReport);
    // Five report lines: the second is not compared, the third must be this test's process id, and
    // the fourth the folder, compared without case.
    ASSERT_EQ(5u, lines.size());
    EXPECT_EQ(strCmdLine, lines[0]);
    EXPECT_EQ(std::to_wstring(GetCurrentProcessId()), lines[2]);
    EXPECT_EQ(0, lstrcmpiW(strFolder.c_str(), lines[3].c_str())) << lines[3];
    EXPECT_EQ(std::to_wstring(SW_HIDE), lines[4]);
}

TEST(RunAndWait, LeavesAProgramThatOutlivesTheBoundRunning) {
    // The fixture would wait ten minutes before it ends; the wait's bound is reached at once.
    const std::wstring strCmdLine = ExitWithCmdLine(0, L"", 600000);
    ProcessStart start;
    start.pszCommandLine = strCmdLine.c_str();
    CProcess process;
    ASSERT_TRUE(process.Start(start));
    DWORD dwExitCode = 0xDEAD;
    // A zero bound returns TimedOut at once and leaves the sentinel exit code as it was.
    EXPECT_EQ(ProcessEnd::TimedOut, process.Wait(0, dwExitCode));
    EXPECT_EQ(0xDEADu, dwExitCode);
    // Still there: it can be ended, and the next wait sees that end.
    ASSERT_TRUE(TerminateProcess(process.Get(), 42));
    EXPECT_EQ(ProcessEnd::Exited, process.Wait(INFINITE, dwExitCode));
    EXPECT_EQ(42u, dwExitCode);
}
