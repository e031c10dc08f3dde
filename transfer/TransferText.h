// Texts the transfers log and send: the last-error code, decimal numbers, and text in the
// thread's ANSI code page (how posted parameters and credentials go on the wire).
#pragma once

#include "fw/String.h"

#include <string>

// The calling thread's last-error code as decimal text.
CString LastErrorText();
CString Decimal(ULONGLONG nValue);
std::string ToAnsi(const CString& str);
