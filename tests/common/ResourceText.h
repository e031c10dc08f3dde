// The text of a string resource of the test program's module (the program's string table is
// linked into it), for tests that compare what the code shows with the table.
#pragma once

#include "fw/String.h"

inline CString ResourceText(UINT nId) {
    CString strText;
    strText.LoadString(nId);
    return strText;
}
