/*
 * Provides the shared support for the run dialog tests: a fixture base that prepares the
 * application object, the fonts and a hidden popup window acting as the main dialog. The fixture
 * records itself in a file-level pointer. The pump helpers use it to count WM_ONLINEUPDATE_CLOSE
 * messages posted to that window instead of dispatching them. SendFromWorker and CBoxAnswer use
 * other threads, so this thread keeps pumping while a handler blocks or a message box is open.
 */
#include "tests/ui/RunDialogSupport.h"

#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "fw/MessagePump.h"
#include "fw/ResourceHandle.h"
#include "tests/common/MessagePumping.h"

#include <atomic>

namespace {
// This pointer holds the most recently constructed fixture, so only one fixture at a time is
// tracked.
CRunDialogTest* g_pTest = nullptr;
}  // namespace

CArray<CUpdateInfo> MakeDownloadList(std::initializer_list<const wchar_t*> titles) {
    CArray<CUpdateInfo> list;
    for (const wchar_t* pszTitle : titles) {
        CUpdateInfo item;
        item.m_strTitle = pszTitle;
        item.m_strVersion = L"1.0";
        item.m_nSize = 1048576;
        item.m_nDisplaySize = 2097152;
        list.Add(item);
    }
    return list;
}

CRunDialogTest::CRunDialogTest() {
    CVelorixUpdaterApp::RegisterDialogClass(GetModuleHandleW(nullptr));
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    CreateDialogFonts(L"Tahoma", m_app.m_fontDialog, m_app.m_fontTitle);
    m_app.m_strOSVersion = L"6.1";
    m_mainDlg.Attach(CreateWindowExW(0, L"STATIC", L"main dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr));
    g_pTest = this;
}

CRunDialogTest::~CRunDialogTest() {
    m_app.m_pInstallDlg.reset();
    m_app.m_pDownloadDlg.reset();
    DestroyWindow(m_mainDlg.Detach());
    g_pTest = nullptr;
}

namespace {

// The close requests posted to the stand-in main dialog are counted instead of handled.
void TakeMessage(MSG& msg) {
    // The request is counted and dropped, so the main dialog never acts on it.
    if (g_pTest && msg.hwnd == g_pTest->m_mainDlg.m_hWnd && msg.message == WM_ONLINEUPDATE_CLOSE) {
        ++g_pTest->m_nCloseRequests;
        return;
    }
    AfxPumpMessage(msg);
}

}  // namespace

bool PumpUntil(const std::function<bool()>& bDone, DWORD dwTimeoutMs) {
    return PumpUntil(bDone, dwTimeoutMs, TakeMessage);
}

bool PumpPosted() {
    return g_pTest && PumpPosted(g_pTest->m_mainDlg.m_hWnd, TakeMessage);
}

CBoxAnswer::CBoxAnswer(int nButton, std::function<void()> whileOpen) {
    m_thread = std::thread([this, nButton, whileOpen] {
        // The thread waits up to 10 seconds for a standard dialog of this process. If none
        // appears, it gives up without answering.
        const HWND hBox = WaitForDialog(GetCurrentProcessId(), L"#32770", 10000);
        if (!hBox) return;
        if (whileOpen) whileOpen();
        m_texts = AnswerDialog(hBox, nButton);
    });
}

CBoxAnswer::~CBoxAnswer() {
    if (m_thread.joinable()) m_thread.join();
}

// Joining first guarantees that m_texts was fully written by the answering thread.
const DialogTexts& CBoxAnswer::Texts() {
    if (m_thread.joinable()) m_thread.join();
    return m_texts;
}

LRESULT SendFromWorker(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::atomic<bool> bDone{false};
    LRESULT lResult = 0;
    // SendMessageW blocks the worker until this thread dispatches the message. This thread must
    // therefore pump before joining, or both threads would wait forever.
    std::thread worker([&] {
        lResult = SendMessageW(hWnd, msg, wParam, lParam);
        bDone = true;
    });
    PumpUntil([&] { return bDone.load(); }, kWaitBoundMs, TakeMessage);
    worker.join();
    return lResult;
}
