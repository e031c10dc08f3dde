/*
 * Drains this thread's queue inside WaitUntil, dispatching each message or giving it to the
 * handler, until the condition holds or the bound passes. PumpPosted posts a mark through
 * CQueueProbe twice and pumps until each mark is taken.
 */
#include "tests/common/MessagePumping.h"

#include "tests/common/QueueProbe.h"

bool PumpUntil(const std::function<bool()>& bDone, DWORD dwBoundMs, const MessageHandler& handle) {
    // The bound is WaitUntil's: the condition is looked at between the messages.
    return WaitUntil(
        [&] {
            MSG msg;
            while (!bDone() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (handle) {
                    handle(msg);
                } else {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            return bDone();
        },
        dwBoundMs);
}

bool PumpPosted(HWND hWnd, const MessageHandler& handle) {
    CQueueProbe probe(hWnd);
    for (int i = 0; i < 2; ++i) {
        const int nMark = probe.PostMark();
        // A failed post, seen as a negative mark, or a mark not taken within the bound returns
        // false.
        if (nMark < 0 || !PumpUntil([nMark] { return CQueueProbe::MarkTaken(nMark); }, kWaitBoundMs, handle)) return false;
    }
    return true;
}
