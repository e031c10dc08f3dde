// Drives the main update dialog from a second thread while the test thread runs it modally:
// finds the dialog, reads its list and statics, clicks check boxes with real mouse input,
// and answers the message boxes it shows.
#pragma once

#include "fw/String.h"
#include "tests/common/Wait.h"

#include <windows.h>

#include <functional>
#include <ostream>
#include <vector>

class CVelorixUpdaterDlg;

// Test failures show a CString as its text (found by the test framework through the type's namespace).
void PrintTo(const CString& str, std::ostream* os);

// Runs dlg modally on the calling thread; pDrive runs on another thread with the dialog's
// window (null when none was created within 10 s). Whatever pDrive does, the dialog is
// ended afterwards, so the test cannot hang on it.
void RunDialog(CVelorixUpdaterDlg& dlg, const std::function<void(HWND)>& pDrive);

// The text of one list cell, and every row's check mark.
CString CellText(HWND hDlg, int nRow, int nColumn);
std::vector<bool> CheckMarks(HWND hDlg);
// The headings and widths of the list's columns.
std::vector<CString> ColumnHeadings(HWND hDlg);
std::vector<int> ColumnWidths(HWND hDlg);

// A mouse click (button down and up) on the check box of row nRow, through the system's input
// queue; true once the dialog's thread has handled it and what its handling posted.
bool ClickCheckBox(HWND hDlg, int nRow);
// A mouse click on the text of row nRow (column 1), handled as above.
bool ClickRowText(HWND hDlg, int nRow);

// The darkest colour drawn in row nRow's title cell: the colour of its text.
COLORREF RowTextColour(HWND hDlg, int nRow);

// The message box of this process that appears within dwTimeoutMs: its texts, after
// pressing nButton on it. Empty when no box appeared.
CString AnswerMessageBox(int nButton, DWORD dwTimeoutMs = 5000);
