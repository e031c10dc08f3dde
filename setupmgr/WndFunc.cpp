// The cooperation object's life: the function log opens with it, and its destruction gives
// back the mask, ends the watch and releases every mutex it holds.
#include "setupmgr/WndFunc.h"

WndFunc::WndFunc(int iModeArg) {
    InitLog();
    iMode = iModeArg;
    WriteFuncLogInt(FUNCLOG_TRACE, L"Constructor:iMode=%d", iMode);
}

WndFunc::~WndFunc() {
    WriteFuncLog(FUNCLOG_TRACE, L"IN :Destructor");
    FreeMask();
    // The watch polls the flag every 500 ms.
    m_bStopWatch = 1;
    if (m_hThreadCloseClick) {
        WaitForSingleObject(m_hThreadCloseClick.Get(), INFINITE);
        m_hThreadCloseClick.Reset();
        WriteFuncLog(FUNCLOG_TRACE, L"m_hThreadCloseClick exit.");
    }
    ReleaseAllMutex();
    WriteFuncLog(FUNCLOG_TRACE, L"OUT:Destructor");
}
