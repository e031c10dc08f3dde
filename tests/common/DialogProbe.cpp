/*
 * Finds top-level windows by enumerating them with a context that carries the process filter and a
 * match callback; WaitForDialog repeats that search under WaitUntil until a dialog shows.
 * ReadDialog takes the caption and the nonempty static texts, and PressButton posts the click
 * command. AnswerDialog chains read, press and a wait for the window to be destroyed, so callers
 * see each dialog once.
 */
#include "tests/common/DialogProbe.h"

namespace {

struct FindContext {
    DWORD dwProcessId;
    const std::function<bool(HWND)>* pMatch;
    HWND hFound;
};

bool IsDialogClass(HWND hWnd, const wchar_t* pszClass) {
    wchar_t szClass[128] = {};
    GetClassNameW(hWnd, szClass, 128);
    if (pszClass) return wcscmp(szClass, pszClass) == 0;
    // With no class given, both the standard dialog class and the program's downloader window
    // class count as dialogs.
    return wcscmp(szClass, L"#32770") == 0 || wcscmp(szClass, L"zorvSeries_Downloader_WindowClass") == 0;
}

BOOL CALLBACK FindProc(HWND hWnd, LPARAM lParam) {
    auto* pContext = reinterpret_cast<FindContext*>(lParam);
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hWnd, &dwPid);
    // A process id of 0 accepts any process, and the match callback runs only for visible windows.
    if ((pContext->dwProcessId == 0 || dwPid == pContext->dwProcessId) && IsWindowVisible(hWnd) &&
        (*pContext->pMatch)(hWnd)) {
        pContext->hFound = hWnd;
        // Returning FALSE stops EnumWindows, so hFound is the first match in enumeration order.
        return FALSE;
    }
    return TRUE;
}

CString WindowText(HWND hWnd) {
    wchar_t szText[2048] = {};
    // Longer text is cut to fit the 2048-character buffer with its terminator.
    SendMessageW(hWnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(szText));
    return CString(szText);
}

BOOL CALLBACK CollectStatics(HWND hChild, LPARAM lParam) {
    wchar_t szClass[64] = {};
    GetClassNameW(hChild, szClass, 64);
    if (_wcsicmp(szClass, L"Static") == 0) {
        const CString strText = WindowText(hChild);
        if (!strText.IsEmpty()) reinterpret_cast<std::vector<CString>*>(lParam)->push_back(strText);
    }
    return TRUE;
}

}  // namespace

bool DialogTexts::Contains(const wchar_t* pszText) const {
    for (const CString& strText : arrTexts) {
        if (strText == pszText) return true;
    }
    return false;
}

HWND FindTopWindow(DWORD dwProcessId, const std::function<bool(HWND)>& bMatch) {
    FindContext context = {dwProcessId, &bMatch, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&context));
    return context.hFound;
}

HWND WaitForDialog(DWORD dwProcessId, const wchar_t* pszClass, DWORD dwTimeoutMs) {
    HWND hFound = nullptr;
    WaitUntil(
        [&] {
            hFound = FindTopWindow(dwProcessId, [pszClass](HWND hWnd) { return IsDialogClass(hWnd, pszClass); });
            return hFound != nullptr;
        },
        dwTimeoutMs);
    return hFound;
}

DialogTexts ReadDialog(HWND hDlg) {
    DialogTexts texts;
    texts.hWnd = hDlg;
    texts.strCaption = WindowText(hDlg);
    // EnumChildWindows also visits nested descendants, so their statics are collected too, in
    // enumeration order.
    EnumChildWindows(hDlg, CollectStatics, reinterpret_cast<LPARAM>(&texts.arrTexts));
    return texts;
}

void PressButton(HWND hDlg, int nButtonId) {
    // The command a click sends; it reaches the dialog whether or not it is active.
    PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nButtonId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(hDlg, nButtonId)));
}

DialogTexts AnswerDialog(HWND hDlg, int nButtonId) {
    if (!hDlg) return DialogTexts();
    DialogTexts texts = ReadDialog(hDlg);
    PressButton(hDlg, nButtonId);
    // The wait's result is ignored: the texts are returned even if the dialog is still open when
    // WaitUntil gives up.
    WaitUntil([hDlg] { return !IsWindow(hDlg); });
    return texts;
}

DialogTexts AnswerNextDialog(DWORD dwProcessId, int nButtonId, const wchar_t* pszClass, DWORD dwBoundMs) {
    return AnswerDialog(WaitForDialog(dwProcessId, pszClass, dwBoundMs), nButtonId);
}

bool HasTaskbarButton(HWND hWnd) {
    const auto Icon = [hWnd](WPARAM nSize) {
        DWORD_PTR nIcon = 0;
        // SMTO_ABORTIFHUNG with a 5-second cap keeps a hung window from blocking the check; a
        // timeout or a null icon counts as no icon.
        return SendMessageTimeoutW(hWnd, WM_GETICON, nSize, 0, SMTO_ABORTIFHUNG, 5000, &nIcon) && nIcon != 0;
    };
    return (GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_APPWINDOW) && Icon(ICON_BIG) && Icon(ICON_SMALL);
}
