// Helpers of the setup-manager tests: top-level windows of the test's own, and the MutexHolder
// fixture (another process holding a mutex).
#pragma once

#include "fw/Handle.h"
#include "tests/common/FixtureProcess.h"
#include "tests/common/FuncLog.h"
#include "tests/common/Wait.h"
#include "fw/String.h"

#include <functional>
#include <vector>

// Whether a kernel object of that name exists (it is closed again at once).
bool MutexExists(const wchar_t* pszName);

// A top-level window of the test thread, destroyed with the object. An owned window is a popup.
class CTestWindow {
public:
    CTestWindow(const wchar_t* pszTitle, bool bVisible, HWND hOwner = nullptr);
    ~CTestWindow();
    CTestWindow(const CTestWindow&) = delete;
    CTestWindow& operator=(const CTestWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    HWND m_hWnd = nullptr;
};

// MutexHolder.exe: holds the named mutex (and shows a window with the title, when given)
// from start-up until the object is destroyed.
class CMutexHolder {
public:
    explicit CMutexHolder(const wchar_t* pszMutex, const wchar_t* pszWindowTitle = nullptr);
    // TRUE once the fixture holds the mutex and shows its window.
    bool IsReady() const { return m_process.IsReady(); }

private:
    static CString Arguments(const wchar_t* pszMutex, const wchar_t* pszWindowTitle);
    CFixtureProcess m_process;
};
