// CWorkerWindows: stands in for the download and install dialogs while a worker thread runs.
// Two windows on their own user-interface thread receive the workers' messages and record
// them; like the dialogs they answer the retry question (as the test scripted) and set the
// shared event again after each message the dialogs would show a box for.
#pragma once

#include "app/VelorixUpdater.h"
#include "ui/DownloadDlg.h"

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerMessage {
    bool bInstallDlg;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class CWorkerWindows {
public:
    // Puts both stand-ins into app.m_pDownloadDlg and app.m_pInstallDlg, the download list into
    // the download dialog.
    CWorkerWindows(CVelorixUpdaterApp& app, CArray<CUpdateInfo>& list);
    ~CWorkerWindows();
    CWorkerWindows(const CWorkerWindows&) = delete;
    CWorkerWindows& operator=(const CWorkerWindows&) = delete;

    CDownloadDlg& DownloadDlg() { return *m_pDownloadDlg; }
    // Every message received so far, or those of one kind, in order.
    std::vector<WorkerMessage> Messages() const;
    std::vector<WorkerMessage> Messages(UINT msg) const;
    // The answers to the retry question, in turn: 1 Retry, 0 Cancel (also once they run out).
    void AnswerRetry(std::vector<int> arrAnswers);
    // Called on the windows' thread for each message after it was recorded.
    void OnMessage(std::function<void(const WorkerMessage&)> handler);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void Handle(const WorkerMessage& message);
    void Run(HWND* phWnds, HANDLE hReady);

    CVelorixUpdaterApp& m_app;
    CDownloadDlg* m_pDownloadDlg;
    CDialog* m_pInstallDlg;
    mutable std::mutex m_mutex;
    std::vector<WorkerMessage> m_messages;
    std::vector<int> m_arrRetryAnswers;
    std::function<void(const WorkerMessage&)> m_handler;
    std::thread m_thread;
    DWORD m_nThreadId = 0;
};
