// Drives the program's run from outside, as a user would: finds its windows by a control
// they hold, waits for texts, clicks buttons, and takes screenshots of the screen.
#pragma once

#include "fw/String.h"
#include "tests/common/Wait.h"

#include <windows.h>

#include <functional>

// A visible, not collapsed top-level window of the program's dialog class belonging to
// process dwProcessId (0: any process) that holds a control with id nControlId; null when none.
HWND FindProgramWindow(DWORD dwProcessId, int nControlId);
// Waits up to dwTimeoutMs for such a window.
HWND WaitForProgramWindow(DWORD dwProcessId, int nControlId, DWORD dwTimeoutMs);
// The text of control nId of hWnd (any process).
CString ControlText(HWND hWnd, int nId);
// The text of column nColumn of row nRow of another process's list view.
CString ListViewText(HWND hList, int nRow, int nColumn);
// The licence dialog hLicense shows a page: visible, its licence text in, its controls enabled.
bool LicencePageShown(HWND hLicense);
// Accepts the licence pages of the licence dialog hLicense one after the other (I accept,
// Next) until the dialog hands over to the download dialog; false when a page did not come.
bool AcceptLicences(HWND hLicense);
// Has every visible top-level window that answers paint what it has still to paint.
void PaintPendingWindows();
// Writes the screen to a 24-bit BMP file once the windows painted what was pending; false when
// it could not be read or written.
bool SaveScreenshot(const CString& strPath);
