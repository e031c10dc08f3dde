/*
 * Selects the given font, skipping a null one, and answers CDRF_NEWFONT in both cases.
 */
#include "ui/RowFont.h"

LRESULT DrawSubItemInFont(const NMLVCUSTOMDRAW& draw, HFONT hFont) {
    if (hFont) SelectObject(draw.nmcd.hdc, hFont);
    return CDRF_NEWFONT;
}
