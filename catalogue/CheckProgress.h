// What the update check needs of the window that shows its progress: the Cancel request the
// user may raise there. The progress window (ui/) implements it.
#pragma once

#include <windows.h>

#include <atomic>

class ICheckProgress {
public:
    // Set by the window when the user asks to cancel; read and cleared by the update check.
    virtual std::atomic<int>& CancelRequest() = 0;
    // The window a prompt of the check (the proxy's) is shown over; null while it has none.
    virtual HWND Window() const = 0;

protected:
    ~ICheckProgress() = default;
};
