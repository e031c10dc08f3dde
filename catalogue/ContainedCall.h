// Runs foreign code (a package's check library) so that a crash inside it ends only the
// thread it ran on: the program survives and learns which exception ended the call.
#pragma once

#include <windows.h>

#include <functional>

// Calls fn on a thread of its own and waits for it. TRUE when fn returned; FALSE when an
// exception that fn left unhandled ended it (dwException receives its code) or when the
// thread could not be started (dwException 0, the last error says why). One contained call
// runs at a time.
BOOL RunContained(const std::function<void()>& fn, DWORD& dwException);
