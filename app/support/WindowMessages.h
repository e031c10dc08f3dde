// Window messages that pass between the program's dialogs, and that other processes
// (the setup manager, a second start of the program) may send to them.
#pragma once

#include <windows.h>

// Ends the run: the main dialog closes.
const UINT WM_ONLINEUPDATE_CLOSE = WM_USER + 0x104;
// Brings the program's dialogs to the front.
const UINT WM_SET_FOREGROUND = WM_USER + 0x70;
// The licence dialog's next document is ready.
const UINT WM_EULA_UPDATE = WM_USER + 0x105;

// Messages of the download and install worker threads to the download and install
// dialogs. All are sent synchronously: the worker waits until the dialog has handled them.
// Download dialog: the download thread turns to item lParam.
const UINT WM_DL_ITEM_START = WM_USER + 101;
// Download dialog: wParam bytes of item lParam received so far.
const UINT WM_DL_PROGRESS = WM_USER + 102;
// Download dialog: result code wParam (0 an item succeeded; 1, 2, 3 the thread gives up;
// 8 asks whether to retry).
const UINT WM_DL_RESULT = WM_USER + 103;
// Download dialog: item lParam is complete with wParam bytes.
const UINT WM_DL_ITEM_DONE = WM_USER + 105;
// Download dialog: the download thread has passed the last item.
const UINT WM_DL_ALL_DONE = WM_USER + 106;
// Install dialog: installation of item number lParam (counted from 1) begins.
const UINT WM_INST_ITEM_START = WM_USER + 107;
// Install dialog: the install thread has finished; lParam is the number of items minus 1.
const UINT WM_INST_ALL_DONE = WM_USER + 108;
// Install dialog: installation of item lParam failed.
const UINT WM_INST_ITEM_FAILED = WM_USER + 109;
// Download dialog: the first item of the list has been downloaded.
const UINT WM_DL_FIRST_DONE = WM_USER + 113;
// Download dialog: brackets the install dialog's failure notice (wParam 1 before, 0 after).
const UINT WM_INSTALL_ERROR = WM_USER + 116;
// The main dialog's own report of its bridge creation; lParam is the creation's HRESULT.
const UINT WM_ELEVATE_COMPLETED = WM_USER + 0x6E;
