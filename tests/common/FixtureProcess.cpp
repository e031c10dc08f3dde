/*
 * Creates two named manual-reset events whose names are made unique by this process's id and a
 * per-process counter. It passes the names on the fixture's command line and waits up to 20 s for
 * the ready event or the process's end. The destructor sets the exit event and terminates the
 * process if it has not ended within the same bound.
 */
#include "tests/common/FixtureProcess.h"

#include "tests/common/ProgramRun.h"

namespace {
constexpr DWORD kFixtureTimeoutMs = 20000;
}

CFixtureProcess::CFixtureProcess(const wchar_t* pszExe, const CString& strArgs) {
    // The counter keeps two fixtures of one test process from sharing event names.
    static int s_iInstance = 0;
    CString strReady, strExit;
    strReady.Format(L"DlvTest_Fixture_%lu_%d_ready", GetCurrentProcessId(), ++s_iInstance);
    strExit.Format(L"DlvTest_Fixture_%lu_%d_exit", GetCurrentProcessId(), s_iInstance);
    m_hReady.Reset(CreateEventW(nullptr, TRUE, FALSE, strReady));
    m_hExit.Reset(CreateEventW(nullptr, TRUE, FALSE, strExit));

    CString strCommand;
    strCommand.Format(L"\"%s\\%s\" %s %s %s", TestBinDir().GetString(), pszExe, strReady.GetString(),
                      strExit.GetString(), strArgs.GetString());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, strCommand.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        return;
    }
    CloseHandle(pi.hThread);
    m_hProcess.Reset(pi.hProcess);
    m_dwProcessId = pi.dwProcessId;
    const HANDLE handles[] = {m_hReady.Get(), m_hProcess.Get()};
    // Only the first handle, the ready event, counts as ready; the process ending first or a
    // timeout leaves m_bReady false.
    m_bReady = WaitForMultipleObjects(2, handles, FALSE, kFixtureTimeoutMs) == WAIT_OBJECT_0;
}

CFixtureProcess::~CFixtureProcess() {
    if (!m_hProcess) return;
    SetEvent(m_hExit.Get());
    if (WaitForSingleObject(m_hProcess.Get(), kFixtureTimeoutMs) != WAIT_OBJECT_0) TerminateProcess(m_hProcess.Get(), 1);
}
