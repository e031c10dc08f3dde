#include "tests/transfer/ProxyPromptSupport.h"

#include <cstdlib>
#include <string>

namespace {

const wchar_t kWindowClass[] = L"zorvSeries_Downloader_WindowClass";

}  // namespace

CProxyEnvironment::CProxyEnvironment(unsigned short nPort) {
    _wputenv_s(L"http_proxy", (L"http://127.0.0.1:" + std::to_wstring(nPort)).c_str());
}

CProxyEnvironment::~CProxyEnvironment() {
    _wputenv_s(L"http_proxy", L"");
}

PromptSeen AnswerProxyPrompt(const wchar_t* pszUser, const wchar_t* pszPassword) {
    PromptSeen seen;
    const HWND hPrompt = WaitForDialog(GetCurrentProcessId(), L"#32770", 10000);
    if (!hPrompt) return seen;
    seen.bPrompt = true;
    if (const HWND hNotice = WaitForDialog(GetCurrentProcessId(), kWindowClass, 0)) {
        seen.bNotice = true;
        GetWindowRect(hNotice, &seen.rcNotice);
        seen.notice = ReadDialog(hNotice);
    }
    // DLV_PROMPT_HOLD_MS keeps the prompt and the notice on the screen for a look at them.
    if (const char* pszHold = std::getenv("DLV_PROMPT_HOLD_MS")) Sleep(static_cast<DWORD>(std::atoi(pszHold)));
    if (!pszUser) {
        PressButton(hPrompt, IDCANCEL);
        return seen;
    }
    const HWND hUser = FindWindowExW(hPrompt, nullptr, L"Edit", nullptr);
    const HWND hPassword = FindWindowExW(hPrompt, hUser, L"Edit", nullptr);
    SendMessageW(hUser, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszUser));
    SendMessageW(hPassword, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(pszPassword));
    PressButton(hPrompt, IDOK);
    return seen;
}
