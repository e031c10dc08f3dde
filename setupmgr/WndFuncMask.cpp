// Masking of the setup manager's window and watching of its last page. Not built yet:
// nothing is masked and the watch reports no restart choice.
#include "setupmgr/WndFunc.h"

void WndFunc::SetMask() {}

void WndFunc::FreeMask() {}

int WndFunc::StartSetupManChecking() {
    return 0;
}
