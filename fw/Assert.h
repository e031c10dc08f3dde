// DLV_ASSERT: a condition that only a mistake in the calling code can break (an index outside
// a list, say). It is checked in every build: going on would read or write memory that belongs
// to something else, and an exception would reach callers that are not written to expect one.
// So a broken condition ends the process at once, after writing the condition and its place to
// the debugger output and to standard error.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void DlvAssertFailed(const char* pszCondition, const char* pszFile, int nLine) {
    char szText[512] = {};
    std::snprintf(szText, sizeof(szText), "%s(%d): assertion failed: %s\n", pszFile, nLine, pszCondition);
    ::OutputDebugStringA(szText);
    std::fputs(szText, stderr);
    std::fflush(stderr);
    std::abort();
}

#define DLV_ASSERT(condition) ((condition) ? static_cast<void>(0) : DlvAssertFailed(#condition, __FILE__, __LINE__))
