// Starting another program from a test: a command line (the program, quoted when it holds
// spaces, and its arguments) run as a process of its own.
#pragma once

#include "fw/Handle.h"
#include "fw/String.h"
#include "tests/common/Wait.h"

// Starts the command line; the process, or an empty handle when it could not be started.
// bInheritHandles passes the test's output on, so that ctest shows what the program writes.
CHandle StartCommand(const CString& strCmdLine, bool bInheritHandles = false);
// Runs the command line to its end: its exit code, or -1 when it could not be started or had
// not ended after dwBoundMs (it is then ended).
DWORD RunCommand(const CString& strCmdLine, DWORD dwBoundMs = kWaitBoundMs, bool bInheritHandles = false);
