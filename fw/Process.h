// CProcess: a started program, owning the handles of its process and of its first thread,
// and RunAndWait, which starts a program and waits for its end within a bound the caller
// gives. Header-only: the elevation bridge library uses it without linking the framework.
#pragma once

#include "fw/Handle.h"

#include <windows.h>

#include <vector>

// How a program is started; each field is passed to CreateProcessW as it is.
struct ProcessStart {
    const wchar_t* pszApplication = nullptr;  // null: the first word of the command line names it
    const wchar_t* pszCommandLine = nullptr;  // null: none (copied, as CreateProcessW may change it)
    const wchar_t* pszFolder = nullptr;       // its current folder; null: this process's
    WORD wShowWindow = SW_SHOWNORMAL;         // how its first window is shown
    BOOL bInheritHandles = FALSE;
    DWORD dwCreationFlags = 0;
};

// How a wait for a program ended.
enum class ProcessEnd {
    NotStarted,  // CreateProcessW failed (RunAndWait only; GetLastError says why)
    Exited,      // it ended; the exit code is known
    TimedOut,    // still running when the bound was reached (the program is left running)
    Failed,      // the wait or the reading of its exit code failed
};

class CProcess {
public:
    CProcess() = default;
    CProcess(CProcess&&) noexcept = default;
    CProcess& operator=(CProcess&&) noexcept = default;

    // Starts the program; false when it could not be started (GetLastError says why).
    bool Start(const ProcessStart& start) {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = start.wShowWindow;
        std::vector<wchar_t> cmdLine;
        if (const wchar_t* psz = start.pszCommandLine) cmdLine.assign(psz, psz + wcslen(psz) + 1);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(start.pszApplication, cmdLine.empty() ? nullptr : cmdLine.data(), nullptr, nullptr,
                            start.bInheritHandles, start.dwCreationFlags, nullptr, start.pszFolder, &si, &pi)) {
            return false;
        }
        m_hProcess.Reset(pi.hProcess);
        m_hThread.Reset(pi.hThread);
        m_dwProcessId = pi.dwProcessId;
        return true;
    }

    HANDLE Get() const { return m_hProcess.Get(); }
    DWORD ProcessId() const { return m_dwProcessId; }
    explicit operator bool() const { return static_cast<bool>(m_hProcess); }

    // Waits up to dwBoundMs (INFINITE: no bound) for the end of the program; on Exited,
    // dwExitCode is its exit code.
    ProcessEnd Wait(DWORD dwBoundMs, DWORD& dwExitCode) const {
        switch (WaitForSingleObject(m_hProcess.Get(), dwBoundMs)) {
        case WAIT_OBJECT_0:
            return GetExitCodeProcess(m_hProcess.Get(), &dwExitCode) ? ProcessEnd::Exited : ProcessEnd::Failed;
        case WAIT_TIMEOUT:
            return ProcessEnd::TimedOut;
        default:
            return ProcessEnd::Failed;
        }
    }

private:
    CHandle m_hProcess;
    CHandle m_hThread;
    DWORD m_dwProcessId = 0;
};

// Starts the program and waits up to dwBoundMs (INFINITE: no bound) for its end; on Exited,
// dwExitCode is its exit code. A program still running at the bound is left running.
inline ProcessEnd RunAndWait(const ProcessStart& start, DWORD dwBoundMs, DWORD& dwExitCode) {
    CProcess process;
    if (!process.Start(start)) return ProcessEnd::NotStarted;
    return process.Wait(dwBoundMs, dwExitCode);
}
