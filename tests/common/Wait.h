// Waiting for what a test can observe: a window or its state, a log line, a file, a count.
#pragma once

#include <windows.h>

#include <functional>

// Far beyond what any step needs on a loaded machine: it only keeps a broken case from hanging
// the run, and no case relies on it passing.
constexpr DWORD kWaitBoundMs = 60000;

// Looks at bDone every 20 ms until it holds (true) or dwBoundMs passed (bDone() then).
bool WaitUntil(const std::function<bool()>& bDone, DWORD dwBoundMs = kWaitBoundMs);
