// Waiting until another thread of this process has handled what was sent its way: a message
// hook on that thread sees every message it takes from its queue, so a test knows when a click
// it made has been handled, and everything the handling posted as well, instead of pausing.
#pragma once

#include <windows.h>

class CQueueProbe {
public:
    // Watches the thread that owns hWnd (a window of this process).
    explicit CQueueProbe(HWND hWnd);
    ~CQueueProbe();
    CQueueProbe(const CQueueProbe&) = delete;
    CQueueProbe& operator=(const CQueueProbe&) = delete;

    // A left click at ptScreen through the system's input queue; true once the thread took the
    // button's release from its queue and handled it, and what that posted.
    bool Click(POINT ptScreen);
    // True once the thread has handled every message posted to it before the call, and the
    // messages those posted in turn (false when the window is gone).
    bool Settle();

    // For a thread that watches itself while it runs its own messages: posts a mark to the
    // window; MarkTaken(returned value) holds once the thread took it from its queue, that is
    // once it had handled what was posted before. -1 when it could not be posted.
    int PostMark();
    static bool MarkTaken(int nMark);

private:
    bool PostMarkAndWait();

    HWND m_hWnd;
    HHOOK m_hHook;
};

// The thread of hWnd has handled what was posted to it so far (see CQueueProbe::Settle).
bool SettleThreadOf(HWND hWnd);
