/*
 * Polls a condition every 20 ms until a deadline and checks it once more when the deadline passes.
 */
#include "tests/common/Wait.h"

bool WaitUntil(const std::function<bool()>& bDone, DWORD dwBoundMs) {
    const ULONGLONG ullEnd = GetTickCount64() + dwBoundMs;
    while (!bDone()) {
        if (GetTickCount64() >= ullEnd) return bDone();
        Sleep(20);
    }
    return true;
}
