// The taskbar button of the windows the user works in after the main list. The hidden main
// dialog owns them, and an owned window gets no button of its own: without one, a window
// covered by another program could not be found again.
#pragma once

#include <windows.h>

// Gives hWnd a taskbar button (WS_EX_APPWINDOW) showing the program's icon. Call it before
// the window is first shown: the taskbar reads the style when the window appears.
void GiveTaskbarButton(HWND hWnd);
