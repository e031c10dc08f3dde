// The dialog fonts: one face at 8 points for the dialogs and a bold, larger one for headings.
#include "app/support/VrxCommon.h"
#include "fw/DeviceContext.h"

namespace {

constexpr int kDialogPoints = 8;
constexpr int kTitlePoints = 10;

// The face name is cut to fit LF_FACESIZE, terminator included.
LOGFONTW MakeLogFont(const wchar_t* pszFaceName, int nPoints, LONG lWeight, int nDpi) {
    LOGFONTW lf = {};
    // A negative height asks for character height in pixels: 8 points at 96 dpi gives -MulDiv(8,
    // 96, 72) = -11, since 10.67 rounds up.
    lf.lfHeight = -MulDiv(nPoints, nDpi, 72);
    lf.lfWeight = lWeight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(lf.lfFaceName, pszFaceName, LF_FACESIZE);
    return lf;
}

int ScreenDpi() {
    const CClientDC screen(nullptr);
    // Falls back to 96 when there is no screen context or it reports no positive resolution.
    const int nDpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return nDpi > 0 ? nDpi : 96;
}

BOOL CALLBACK SetFontOnChild(HWND hChild, LPARAM lParam) {
    SendMessageW(hChild, WM_SETFONT, static_cast<WPARAM>(lParam), TRUE);
    return TRUE;
}

}  // namespace

BOOL CreateDialogFonts(const wchar_t* pszFaceName, CFont& fontDialog, CFont& fontTitle) {
    if (!pszFaceName || !*pszFaceName) return FALSE;
    const int nDpi = ScreenDpi();
    const LOGFONTW lfDialog = MakeLogFont(pszFaceName, kDialogPoints, FW_NORMAL, nDpi);
    const LOGFONTW lfTitle = MakeLogFont(pszFaceName, kTitlePoints, FW_BOLD, nDpi);
    // Both fonts are attempted even when the first fails, so FALSE does not tell which one is
    // missing.
    const BOOL bDialog = fontDialog.CreateFontIndirect(&lfDialog);
    const BOOL bTitle = fontTitle.CreateFontIndirect(&lfTitle);
    return bDialog && bTitle;
}

void ApplyDialogFont(HWND hWnd, const CFont& font) {
    if (!IsWindow(hWnd) || !font.GetSafeHandle()) return;
    const auto wParam = reinterpret_cast<WPARAM>(font.GetSafeHandle());
    SendMessageW(hWnd, WM_SETFONT, wParam, TRUE);
    // EnumChildWindows also visits nested descendants, and SetFontOnChild returns TRUE to keep the
    // walk going, so every control gets the font.
    EnumChildWindows(hWnd, SetFontOnChild, static_cast<LPARAM>(wParam));
}
