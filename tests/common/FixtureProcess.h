// CFixtureProcess: a fixture program of tests/fixtures started with a ready event and an exit
// event, whose names are its first two arguments. It is ready once it sets the first; the
// object sets the second when it is destroyed and waits for the program to end.
#pragma once

#include "fw/Handle.h"
#include "fw/String.h"

class CFixtureProcess {
public:
    // pszExe: the program's file name in the test's folder; strArgs: its arguments after the events.
    CFixtureProcess(const wchar_t* pszExe, const CString& strArgs);
    ~CFixtureProcess();
    CFixtureProcess(const CFixtureProcess&) = delete;
    CFixtureProcess& operator=(const CFixtureProcess&) = delete;

    // True once the program signalled it is ready (false when it ended before).
    bool IsReady() const { return m_bReady; }
    DWORD ProcessId() const { return m_dwProcessId; }

private:
    CHandle m_hReady;
    CHandle m_hExit;
    CHandle m_hProcess;
    DWORD m_dwProcessId = 0;
    bool m_bReady = false;
};
