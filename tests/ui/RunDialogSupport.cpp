#include "tests/ui/RunDialogSupport.h"

#include "app/support/WindowMessages.h"
#include "app/support/VrxCommon.h"
#include "fw/MessagePump.h"
#include "fw/ResourceHandle.h"

#include <atomic>

namespace {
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

bool PumpUntil(const std::function<bool()>& bDone, DWORD dwTimeoutMs) {
    const DWORD dwStart = GetTickCount();
    while (!bDone()) {
        if (GetTickCount() - dwStart > dwTimeoutMs) return false;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        if (g_pTest && msg.hwnd == g_pTest->m_mainDlg.m_hWnd && msg.message == WM_ONLINEUPDATE_CLOSE) {
            ++g_pTest->m_nCloseRequests;
            continue;
        }
        AfxPumpMessage(msg);
    }
    return true;
}

void PumpFor(DWORD dwMs) {
    const DWORD dwStart = GetTickCount();
    PumpUntil([&] { return GetTickCount() - dwStart >= dwMs; }, dwMs + 1000);
}

CBoxAnswer::CBoxAnswer(int nButton, std::function<void()> whileOpen) {
    m_thread = std::thread([this, nButton, whileOpen] {
        const HWND hBox = WaitForDialog(GetCurrentProcessId(), L"#32770", 10000);
        if (!hBox) return;
        m_texts = ReadDialog(hBox);
        if (whileOpen) whileOpen();
        PressButton(hBox, nButton);
        for (int i = 0; i < 200 && IsWindow(hBox); ++i) Sleep(20);
    });
}

CBoxAnswer::~CBoxAnswer() {
    if (m_thread.joinable()) m_thread.join();
}

const DialogTexts& CBoxAnswer::Texts() {
    if (m_thread.joinable()) m_thread.join();
    return m_texts;
}

LRESULT SendFromWorker(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::atomic<bool> bDone{false};
    LRESULT lResult = 0;
    std::thread worker([&] {
        lResult = SendMessageW(hWnd, msg, wParam, lParam);
        bDone = true;
    });
    PumpUntil([&] { return bDone.load(); }, 60000);
    worker.join();
    return lResult;
}
