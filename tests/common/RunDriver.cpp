/*
 * Lets a test work the program's windows from outside its process. FindProgramWindow picks a
 * top-level window of the program's class that has a size and holds a given control, and
 * WaitForProgramWindow polls for one. ControlText and ListViewText read controls by message, the
 * latter through memory allocated in the list view's process. AcceptLicences steps through the
 * licence pages with PressButton and waits for each change of state. SaveScreenshot first has
 * answering windows paint what is pending, then writes the screen as a bottom-up 24-bit BMP.
 */
#include "tests/common/RunDriver.h"

#include "fw/Handle.h"
#include "resources/resource.h"
#include "tests/common/DialogProbe.h"

#include <commctrl.h>

#include <vector>

HWND FindProgramWindow(DWORD dwProcessId, int nControlId) {
    return FindTopWindow(dwProcessId, [nControlId](HWND hWnd) {
        wchar_t szClass[64] = {};
        GetClassNameW(hWnd, szClass, 64);
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        // A zero-width or zero-height rectangle marks a window that is collapsed or not sized yet,
        // and such a window is skipped.
        return wcscmp(szClass, L"zorvSeries_Downloader_WindowClass") == 0 && rc.right > rc.left && rc.bottom > rc.top &&
               GetDlgItem(hWnd, nControlId) != nullptr;
    });
}

HWND WaitForProgramWindow(DWORD dwProcessId, int nControlId, DWORD dwTimeoutMs) {
    HWND hWnd = nullptr;
    // The lambda stores each search result in hWnd, so after a time-out the result is null.
    WaitUntil([&] { return (hWnd = FindProgramWindow(dwProcessId, nControlId)) != nullptr; }, dwTimeoutMs);
    return hWnd;
}

CString ControlText(HWND hWnd, int nId) {
    wchar_t szText[1024] = {};
    // WM_GETTEXT is sent because it works for another process's window; the buffer holds up to
    // 1023 characters plus the terminator.
    SendMessageW(GetDlgItem(hWnd, nId), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(szText));
    return CString(szText);
}

CString ListViewText(HWND hList, int nRow, int nColumn) {
    // The item record and its text buffer must live in the list view's process.
    DWORD dwPid = 0;
    GetWindowThreadProcessId(hList, &dwPid);
    const CHandle hProcess(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, dwPid));
    if (!hProcess) return CString();
    // Room for 512 wide characters, placed just after the item record in one remote block.
    const size_t cbText = 512 * sizeof(wchar_t);
    auto* pRemote = static_cast<BYTE*>(VirtualAllocEx(hProcess.Get(), nullptr, sizeof(LVITEMW) + cbText,
                                                      MEM_COMMIT, PAGE_READWRITE));
    if (!pRemote) return CString();
    LVITEMW item = {};
    item.iSubItem = nColumn;
    // pszText must be an address in the other process, so it points into the remote block rather
    // than into szText.
    item.pszText = reinterpret_cast<wchar_t*>(pRemote + sizeof(LVITEMW));
    item.cchTextMax = 512;
    wchar_t szText[512] = {};
    if (WriteProcessMemory(hProcess.Get(), pRemote, &item, sizeof(item), nullptr) &&
        SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(pRemote)) >= 0) {
        // One character less than the buffer is read, so the last zero stays as the terminator
        // even when the text fills all 512.
        ReadProcessMemory(hProcess.Get(), pRemote + sizeof(LVITEMW), szText, sizeof(szText) - sizeof(wchar_t), nullptr);
    }
    // The remote block is freed on every path once it has been allocated.
    VirtualFreeEx(hProcess.Get(), pRemote, 0, MEM_RELEASE);
    return CString(szText);
}

bool LicencePageShown(HWND hLicense) {
    // Asked by message: GetWindowTextLength does not send one to another process's window.
    return IsWindowVisible(hLicense) &&
           SendMessageW(GetDlgItem(hLicense, IDC_LICENSE_TEXT), WM_GETTEXTLENGTH, 0, 0) > 0 &&
           IsWindowEnabled(GetDlgItem(hLicense, IDC_LICENSE_ACCEPT));
}

bool AcceptLicences(HWND hLicense) {
    const auto Enabled = [hLicense](int nId) { return IsWindowEnabled(GetDlgItem(hLicense, nId)) != FALSE; };
    // Commands posted from here reach the dialog's thread after the message in which it
    // prepares the page.
    if (!WaitUntil([&] { return LicencePageShown(hLicense); }, 60000)) return false;
    // Each round accepts the current page and presses Next; the loop ends once the dialog hides,
    // which is when it hands over to the download dialog.
    while (IsWindowVisible(hLicense)) {
        PressButton(hLicense, IDC_LICENSE_ACCEPT);
        // Waiting for Next to be enabled makes sure the acceptance was handled before Next is
        // pressed.
        if (!WaitUntil([&] { return Enabled(IDC_LICENSE_NEXT); }, 10000)) return false;
        PressButton(hLicense, IDC_LICENSE_NEXT);
        // Next either hands over (the dialog hides) or shows the next page: Next disabled
        // until its licence is accepted, the page's controls enabled again.
        if (!WaitUntil([&] { return !IsWindowVisible(hLicense) || (!Enabled(IDC_LICENSE_NEXT) && Enabled(IDC_LICENSE_ACCEPT)); },
                       60000)) {
            return false;
        }
    }
    return true;
}

void PaintPendingWindows() {
    std::vector<HWND> arrWindows;
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) {
            // Only visible top-level windows are collected; returning TRUE keeps the enumeration
            // going.
            if (IsWindowVisible(hWnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&arrWindows));
    for (const HWND hWnd : arrWindows) {
        // A window whose thread does not answer is left as it is: painting it would wait on it.
        DWORD_PTR nIgnored = 0;
        // SMTO_ABORTIFHUNG and the 5 s bound skip a hung window instead of blocking the screenshot
        // on it.
        if (!SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &nIgnored)) continue;
        // What is waiting to be painted is painted before this returns, on the windows' threads.
        RedrawWindow(hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

bool SaveScreenshot(const CString& strPath) {
    PaintPendingWindows();
    const int cx = GetSystemMetrics(SM_CXSCREEN);
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    const HDC hScreen = GetDC(nullptr);
    if (!hScreen) return false;
    const HDC hMem = CreateCompatibleDC(hScreen);
    const HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, cx, cy);
    const HGDIOBJ hOld = SelectObject(hMem, hBitmap);
    const bool bCopied = BitBlt(hMem, 0, 0, cx, cy, hScreen, 0, 0, SRCCOPY) != FALSE;
    SelectObject(hMem, hOld);

    // A positive height asks GetDIBits for bottom-up rows, the order in which a BMP file stores
    // them.
    BITMAPINFOHEADER info = {sizeof(BITMAPINFOHEADER), cx, cy, 1, 24, BI_RGB};
    // Each row is padded to a multiple of 4 bytes: a width of 1366 gives 4098 bytes, rounded up to
    // 4100.
    const DWORD cbRow = ((cx * 3) + 3) & ~3u;
    std::vector<BYTE> pixels(static_cast<size_t>(cbRow) * cy);
    const bool bRead = bCopied && GetDIBits(hMem, hBitmap, 0, cy, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                            DIB_RGB_COLORS) == cy;
    // The GDI objects are released before the result is checked, so a failed read keeps none of
    // them.
    DeleteObject(hBitmap);
    DeleteDC(hMem);
    ReleaseDC(nullptr, hScreen);
    if (!bRead) return false;

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly, with no colour table, as 24-bit BI_RGB allows.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    const CHandle hFile(CreateFileW(strPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hFile) return false;
    DWORD dwWritten = 0;
    // The file header, info header and pixels are written in that order, and writing stops at the
    // first failed write.
    return WriteFile(hFile.Get(), &file, sizeof(file), &dwWritten, nullptr) &&
           WriteFile(hFile.Get(), &info, sizeof(info), &dwWritten, nullptr) &&
           WriteFile(hFile.Get(), pixels.data(), static_cast<DWORD>(pixels.size()), &dwWritten, nullptr);
}
