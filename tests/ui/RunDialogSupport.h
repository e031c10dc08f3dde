// What the tests of the download, installation and restart dialogs share: the dialogs
// without their workers, an application
// object with the program's fonts and dialog class, a window standing in for the main dialog
// (it counts the end-of-run requests), a message loop that runs until a condition holds, and
// a thread that answers the next message box.
#pragma once

#include "app/VelorixUpdater.h"
#include "catalogue/UpdateInfo.h"
#include "fw/Array.h"
#include "fw/Wnd.h"
#include "tests/common/DialogProbe.h"
#include "ui/DownloadDlg.h"
#include "ui/InstallDlg.h"

#include <functional>
#include <thread>

// The download dialog without its worker: the test plays the worker.
class CTestDownloadDlg : public CDownloadDlg {
public:
    using CDownloadDlg::CDownloadDlg;
    int m_nWorkersStarted = 0;

protected:
    void StartDownloadThread() override { ++m_nWorkersStarted; }
};

// The installation window without its worker.
class CTestInstallDlg : public CInstallDlg {
public:
    using CInstallDlg::CInstallDlg;

protected:
    void StartInstallThread() override {}
};

// A download list of the given titles; every package 1 MiB (2 MiB shown) and waiting.
CArray<CUpdateInfo> MakeDownloadList(std::initializer_list<const wchar_t*> titles);

class CRunDialogTest {
public:
    CRunDialogTest();
    ~CRunDialogTest();

    CVelorixUpdaterApp m_app;
    CWnd m_mainDlg;             // stands in for the main dialog
    int m_nCloseRequests = 0;   // WM_ONLINEUPDATE_CLOSE posted to it
};

// Runs the test thread's messages until bDone() holds or dwTimeoutMs passed; bDone() then.
bool PumpUntil(const std::function<bool()>& bDone, DWORD dwTimeoutMs = 10000);
// Runs the test thread's messages until what was posted to it so far, and what handling that
// posted, has been handled (the close requests among them counted); false when it did not come.
bool PumpPosted();

// Waits on its own thread for the next message box of this process, records its texts, runs
// whileOpen (to look at what holds while the box is open) and presses nButton. Made before
// the action that opens the box; Texts() is read after the action returned.
class CBoxAnswer {
public:
    explicit CBoxAnswer(int nButton, std::function<void()> whileOpen = nullptr);
    ~CBoxAnswer();
    // The box's texts once it was answered (empty caption when none appeared).
    const DialogTexts& Texts();

private:
    DialogTexts m_texts;
    std::thread m_thread;
};

// Sends a message to hWnd from another thread, as the worker threads do, and runs this
// thread's messages until the dialog has handled it; the handler's result.
LRESULT SendFromWorker(HWND hWnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
