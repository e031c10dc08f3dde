/*
 * Starts a command line as a process of its own and, for RunCommand, waits for it within a bound,
 * turning a failed start and a time-out alike into -1.
 */
#include "tests/common/RunCommand.h"

#include <vector>

CHandle StartCommand(const CString& strCmdLine, bool bInheritHandles) {
    // CreateProcessW may modify the command line, so a writable copy that includes the terminator
    // is passed.
    std::vector<wchar_t> cmdLine(strCmdLine.GetString(), strCmdLine.GetString() + strCmdLine.GetLength() + 1);
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmdLine.data(), nullptr, nullptr, bInheritHandles, 0, nullptr, nullptr, &si, &pi))
        return CHandle(nullptr);
    CloseHandle(pi.hThread);
    return CHandle(pi.hProcess);
}

DWORD RunCommand(const CString& strCmdLine, DWORD dwBoundMs, bool bInheritHandles) {
    const CHandle hProcess = StartCommand(strCmdLine, bInheritHandles);
    if (!hProcess) return static_cast<DWORD>(-1);
    DWORD dwExitCode = static_cast<DWORD>(-1);
    // A time-out or an unreadable exit code ends the process and waits up to 5 s for it before -1
    // is returned.
    if (WaitForSingleObject(hProcess.Get(), dwBoundMs) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(hProcess.Get(), &dwExitCode)) {
        TerminateProcess(hProcess.Get(), 1);
        WaitForSingleObject(hProcess.Get(), 5000);
        return static_cast<DWORD>(-1);
    }
    return dwExitCode;
}
