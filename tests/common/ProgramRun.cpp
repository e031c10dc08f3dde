/*
 * Gives each test run of the program a private working folder, starts the program there and
 * collects what that run adds to the main log. The constructor wipes and recreates the folder and
 * copies the executable and its hook library into it, and WriteIni places the settings file beside
 * them before Start. Start records the log position before launching, so LogLines and LogContains
 * decode and split only the bytes written after that point. The destructor ends a process that is
 * still running, waits briefly and deletes the folder.
 */
#include "tests/common/ProgramRun.h"

#include <shlobj.h>

#include <string>

namespace {

// Returns the file's bytes from nOffset to its end, read in 64 KiB chunks until ReadFile reports
// zero bytes; a file that cannot be opened yields an empty string. The wide share mode lets the
// program keep writing to the log, or even delete it, while a test reads it.
std::string ReadBytes(const CString& strPath, long long nOffset) {
    const CHandle hFile(CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hFile) return std::string();
    LARGE_INTEGER li = {};
    li.QuadPart = nOffset;
    SetFilePointerEx(hFile.Get(), li, nullptr, FILE_BEGIN);
    std::string bytes;
    char buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile.Get(), buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0) bytes.append(buffer, dwRead);
    return bytes;
}

// Removes strFolder and everything in it, depth first: files lose their attributes so read-only
// ones can be deleted, subfolders are recursed into, and the emptied folder is removed last.
void DeleteTree(const CString& strFolder) {
    WIN32_FIND_DATAW fd = {};
    const HANDLE hFind = FindFirstFileW(strFolder + L"\\*", &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const CString strName(fd.cFileName);
            // The entries for the folder itself and its parent are skipped, since recursing into
            // them would never end.
            if (strName == L"." || strName == L"..") continue;
            const CString strPath = strFolder + L"\\" + strName;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                DeleteTree(strPath);
            } else {
                SetFileAttributesW(strPath, FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(strPath);
            }
        } while (FindNextFileW(hFind, &fd));
        FindClose(hFind);
    }
    RemoveDirectoryW(strFolder);
}

}  // namespace

CString TestBinDir() {
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    CString strPath(szPath);
    // Cuts the module path at its last backslash, e.g. C:\build\bin\tests.exe gives C:\build\bin.
    return strPath.Left(strPath.ReverseFind(L'\\'));
}

CString MainLogPath() {
    wchar_t szPath[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, szPath);
    return CString(szPath) + L"\\Dralvex\\Dralvex.log";
}

CString ReadFileText(const CString& strPath) {
    return CString::FromMultiByte(ReadBytes(strPath, 0).c_str(), true);
}

ProgramRun::ProgramRun(const wchar_t* pszName) {
    wchar_t szTemp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, szTemp);
    // The name is fixed per test, so a folder left behind by an earlier run of the same test is
    // deleted before it is created again empty.
    m_strFolder = CString(szTemp) + L"dlvtest-" + pszName;
    DeleteTree(m_strFolder);
    CreateDirectoryW(m_strFolder, nullptr);
    // FALSE overwrites an existing copy; the program runs from this folder, so the settings file
    // written by WriteIni sits beside the executable that runs.
    CopyFileW(TestBinDir() + L"\\Dralvex.exe", m_strFolder + L"\\Dralvex.exe", FALSE);
    // The hook library the program loads from its own folder.
    CopyFileW(TestBinDir() + L"\\Wardhook.dll", m_strFolder + L"\\Wardhook.dll", FALSE);
}

ProgramRun::~ProgramRun() {
    // A zero wait that times out means the process still runs, so it is ended with exit code 1; up
    // to 5 s are then given for it to go, so its files are no longer in use when DeleteTree runs.
    if (m_hProcess && WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(m_hProcess.Get(), 1);
    if (m_hProcess) WaitForSingleObject(m_hProcess.Get(), 5000);
    DeleteTree(m_strFolder);
}

void ProgramRun::WriteIni(const char* pszContent) const {
    const CHandle hFile(
        CreateFileW(m_strFolder + L"\\Dralvex.ini", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD dwWritten = 0;
    WriteFile(hFile.Get(), pszContent, static_cast<DWORD>(strlen(pszContent)), &dwWritten, nullptr);
}

bool ProgramRun::Start(const wchar_t* pszArgs) {
    // The log position is taken before the process exists, so every line the run writes falls
    // after it.
    m_logStart = CLogPosition();
    CString strCmdLine = CString(L"\"") + m_strFolder + L"\\Dralvex.exe\" " + pszArgs;
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer;
    // the executable path is quoted and the run's folder is the working folder.
    if (!CreateProcessW(nullptr, strCmdLine.GetBuffer(strCmdLine.GetLength() + 1), nullptr, nullptr, FALSE, 0, nullptr,
                        m_strFolder, &si, &pi)) {
        return false;
    }
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(pi.hThread);
    m_hProcess.Reset(pi.hProcess);
    m_dwProcessId = pi.dwProcessId;
    return true;
}

bool ProgramRun::Wait(DWORD dwTimeoutMs) {
    if (!m_hProcess) return false;
    if (WaitForSingleObject(m_hProcess.Get(), dwTimeoutMs) == WAIT_OBJECT_0) return true;
    // On time-out the process is ended and given 5 s to go, so a hung run does not outlive the
    // test.
    TerminateProcess(m_hProcess.Get(), 1);
    WaitForSingleObject(m_hProcess.Get(), 5000);
    return false;
}

bool ProgramRun::IsRunning() const {
    return m_hProcess && WaitForSingleObject(m_hProcess.Get(), 0) == WAIT_TIMEOUT;
}

DWORD ProgramRun::ExitCode() const {
    // STILL_ACTIVE is returned both while the process runs and when it was never started.
    DWORD dwCode = STILL_ACTIVE;
    if (m_hProcess) GetExitCodeProcess(m_hProcess.Get(), &dwCode);
    return dwCode;
}

std::vector<CString> ProgramRun::LogLines() const {
    const CString strText = CString::FromMultiByte(m_logStart.BytesSince().c_str(), true);
    std::vector<CString> arrLines;
    int iPos = 0;
    // Tokenize skips empty tokens, so CR LF pairs and blank lines add no empty entries; iPos turns
    // -1 once the text is used up, which ends the loop before the empty final token is added.
    for (CString strLine = strText.Tokenize(L"\r\n", iPos); iPos >= 0; strLine = strText.Tokenize(L"\r\n", iPos)) {
        arrLines.push_back(strLine);
    }
    return arrLines;
}

bool ProgramRun::LogContains(const wchar_t* pszText) const {
    for (const CString& strLine : LogLines()) {
        if (strLine.Find(pszText) >= 0) return true;
    }
    return false;
}
