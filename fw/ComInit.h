// CComInit: COM started on the calling thread (CoInitializeEx) for as long as the object
// lives; it is ended (CoUninitialize) on destruction only when the start succeeded, so every
// successful start is matched once. Destroy it on the thread that made it.
#pragma once

#include <objbase.h>

class CComInit {
public:
    explicit CComInit(DWORD dwCoInit) : m_hr(::CoInitializeEx(nullptr, dwCoInit)) {}
    ~CComInit() {
        if (SUCCEEDED(m_hr)) ::CoUninitialize();
    }
    CComInit(const CComInit&) = delete;
    CComInit& operator=(const CComInit&) = delete;

    // What CoInitializeEx returned (S_FALSE: COM already ran on this thread, also to be ended).
    HRESULT Result() const { return m_hr; }

    // Leaves COM running on this thread to the end of the process: for when objects that may
    // still be in use elsewhere depend on it.
    void Abandon() { m_hr = E_ABORT; }

private:
    HRESULT m_hr;
};
