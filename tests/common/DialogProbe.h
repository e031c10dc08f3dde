// Finds and drives the top-level dialogs (message boxes and the program's dialogs) of a
// process or thread from a test thread: reads their texts and presses their buttons.
#pragma once

#include "fw/String.h"
#include "tests/common/Wait.h"

#include <windows.h>

#include <functional>
#include <vector>

struct DialogTexts {
    HWND hWnd = nullptr;
    CString strCaption;
    std::vector<CString> arrTexts;  // the texts of the static controls, in child order
    bool Contains(const wchar_t* pszText) const;
};

// The first visible top-level window of process dwProcessId (0: any process) that bMatch
// accepts; null when there is none.
HWND FindTopWindow(DWORD dwProcessId, const std::function<bool(HWND)>& bMatch);
// Waits up to dwTimeoutMs for a visible top-level window of class pszClass (null: any
// dialog class) belonging to process dwProcessId (0: any process); null when none appeared.
HWND WaitForDialog(DWORD dwProcessId, const wchar_t* pszClass, DWORD dwTimeoutMs = kWaitBoundMs);
DialogTexts ReadDialog(HWND hDlg);
// True when hWnd has a taskbar button of its own (WS_EX_APPWINDOW) and a large and a small icon.
bool HasTaskbarButton(HWND hWnd);

// Presses the button with id nButtonId: sends the dialog the command a click sends.
void PressButton(HWND hDlg, int nButtonId);
// Reads the dialog (a message box, say), presses nButtonId and waits until the dialog is
// gone, so that the next step does not find it again; empty texts when hDlg is null.
DialogTexts AnswerDialog(HWND hDlg, int nButtonId);
// The next dialog of class pszClass (a message box by default; null: any dialog class) that
// process dwProcessId shows within dwBoundMs, read and answered with nButtonId as above.
DialogTexts AnswerNextDialog(DWORD dwProcessId, int nButtonId, const wchar_t* pszClass = L"#32770",
                             DWORD dwBoundMs = kWaitBoundMs);
