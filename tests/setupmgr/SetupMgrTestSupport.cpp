/*
 * Implements the setup-manager test helpers. MutexExists tests a name by trying to create a mutex
 * with it. CTestWindow registers one shared window class and creates either a plain or an owned
 * popup window. CMutexHolder builds the quoted command line for the MutexHolder.exe fixture
 * process it starts.
 */
#include "tests/setupmgr/SetupMgrTestSupport.h"

#include "tests/common/ProgramRun.h"

namespace {

const wchar_t kWindowClass[] = L"DlvSetupMgrTestWindow";

}  // namespace

bool MutexExists(const wchar_t* pszName) {
    const CHandle h(CreateMutexW(nullptr, FALSE, pszName));
    // A failed create, such as when the name belongs to an event, counts as existing. Otherwise
    // the mutex just made is closed when h goes out of scope, after GetLastError has been read.
    return !h || GetLastError() == ERROR_ALREADY_EXISTS;
}

CTestWindow::CTestWindow(const wchar_t* pszTitle, bool bVisible, HWND hOwner) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);  // fails harmlessly once the class exists
    const DWORD dwStyle = (hOwner ? WS_POPUP | WS_CAPTION : WS_OVERLAPPEDWINDOW) | (bVisible ? WS_VISIBLE : 0);
    m_hWnd = CreateWindowExW(0, kWindowClass, pszTitle, dwStyle, 10, 10, 200, 100, hOwner, nullptr, wc.hInstance,
                             nullptr);
}

CTestWindow::~CTestWindow() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}

CMutexHolder::CMutexHolder(const wchar_t* pszMutex, const wchar_t* pszWindowTitle)
    : m_process(L"MutexHolder.exe", Arguments(pszMutex, pszWindowTitle)) {}

CString CMutexHolder::Arguments(const wchar_t* pszMutex, const wchar_t* pszWindowTitle) {
    CString strArgs;
    // Each argument is quoted so that names and titles with spaces reach the fixture as one
    // argument.
    strArgs.Format(L"\"%s\"", pszMutex);
    if (pszWindowTitle) strArgs.AppendFormat(L" \"%s\"", pszWindowTitle);
    return strArgs;
}
