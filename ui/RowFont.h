// The one rule by which the program's list views draw a row in a font of its own (the grey
// rows of the main list, the download dialog's current row).
#pragma once

#include <windows.h>
#include <commctrl.h>

// Answer to the sub-item stage of a list view's custom draw: selects hFont into the drawing
// context and returns CDRF_NEWFONT. Every sub-item takes this answer, the plain ones with the
// dialog font: without CDRF_NEWFONT Windows' list view does not draw in a font selected by the
// handler, and with it the next row would keep the font of the row before.
LRESULT DrawSubItemInFont(const NMLVCUSTOMDRAW& draw, HFONT hFont);
