// CFont: owns one GDI font.
#pragma once

#include "fw/Handle.h"

class CFont {
public:
    // Replaces the held font and deletes the old one, even when pLogFont is null or creation
    // fails; it returns FALSE then.
    BOOL CreateFontIndirect(const LOGFONTW* pLogFont) {
        m_hFont.Reset(pLogFont ? ::CreateFontIndirectW(pLogFont) : nullptr);
        return m_hFont ? TRUE : FALSE;
    }
    HFONT GetSafeHandle() const { return static_cast<HFONT>(m_hFont.Get()); }
    operator HFONT() const { return GetSafeHandle(); }

private:
    CGdiObject m_hFont;
};
