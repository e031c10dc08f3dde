// DLV_ASSERT: a condition that only a mistake in the calling code can break (an index outside
// a list, say). It is checked in every build: going on would read or write memory that belongs
// to something else, and an exception would reach callers that are not written to expect one.
// So a broken condition ends the process at once, after writing the condition and its place to
// the debugger output and to standard error. It ends it with TerminateProcess (exit code 3, as
// abort() gives): abort() may first show a message box in a windowed program, which would
// leave a program that runs unattended waiting for a click.
#pragma once

#include <windows.h>

#include <cstdio>

[[noreturn]] inline void DlvAssertFailed(const char* pszCondition, const char* pszFile, int nLine) {
    char szText[512] = {};
    std::snprintf(szText, sizeof(szText), "%s(%d): assertion failed: %s\n", pszFile, nLine, pszCondition);
    ::OutputDebugStringA(szText);
    std::fputs(szText, stderr);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    ::ExitProcess(3);  // not reached: TerminateProcess does not return to its own process
}

#define DLV_ASSERT(condition) ((condition) ? static_cast<void>(0) : DlvAssertFailed(#condition, __FILE__, __LINE__))
