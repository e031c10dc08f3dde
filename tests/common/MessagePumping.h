// Running this thread's messages while a test waits, for windows the test thread owns: until a
// condition holds, or until what was posted so far has been handled.
#pragma once

#include "tests/common/Wait.h"

#include <windows.h>

#include <functional>

// Takes each message: translated and dispatched unless the test handles it itself.
using MessageHandler = std::function<void(MSG&)>;

// Runs this thread's messages (through handle, or translated and dispatched) until bDone()
// holds (true) or dwBoundMs passed (bDone() then).
bool PumpUntil(const std::function<bool()>& bDone, DWORD dwBoundMs = kWaitBoundMs, const MessageHandler& handle = nullptr);
// Runs this thread's messages until everything posted to it so far has been handled, and what
// that handling posted in turn. hWnd: a window of this thread (it receives two marks, which
// its procedure leaves alone).
bool PumpPosted(HWND hWnd, const MessageHandler& handle = nullptr);
