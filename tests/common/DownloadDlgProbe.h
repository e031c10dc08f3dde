// CDownloadDlgProbe: a download dialog for tests and benchmarks: a real window on a thread of
// its own with a message loop, recording every progress and item-done message it receives.
#pragma once

#include "ui/DownloadDlg.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CDownloadDlgProbe : public CDownloadDlg {
public:
    struct Message {
        UINT nMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    CDownloadDlgProbe();
    ~CDownloadDlgProbe() override;

    std::vector<Message> Messages() const;
    // The messages of one kind.
    std::vector<Message> Messages(UINT nMsg) const;
    // Called on the window's thread with each message recorded (may be left empty).
    void OnRecorded(std::function<void(const Message&)> callback);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
    void Run(HANDLE hReady);

    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::function<void(const Message&)> m_callback;
};
