// CClientDC: the device context GetDC lends for a window's client area (or for the screen,
// with no window), given back with ReleaseDC when it goes out of scope.
#pragma once

#include <windows.h>

class CClientDC {
public:
    // hWnd null: the screen.
    explicit CClientDC(HWND hWnd) : m_hWnd(hWnd), m_hdc(::GetDC(hWnd)) {}
    ~CClientDC() {
        if (m_hdc) ::ReleaseDC(m_hWnd, m_hdc);
    }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    HDC Get() const { return m_hdc; }
    explicit operator bool() const { return m_hdc != nullptr; }

private:
    HWND m_hWnd;
    HDC m_hdc;
};
