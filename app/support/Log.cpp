// The main log: one UTF-8 line per entry, appended to <common application data>\Dralvex\Dralvex.log,
// which the process keeps open; past 10 MiB the file becomes Dralvex.log.1 and a new one begins.
#include "app/support/Log.h"

#include "app/support/LogWriter.h"
#include "fw/Handle.h"

#include <shlobj.h>

#include <mutex>
#include <string>

namespace {

// Serialises the lines of all processes of the session: appending with one write to a file
// opened for appending keeps other processes' lines apart on Windows, but not on every system
// that runs Windows programs (Wine positions each append separately); rotation, too, must
// see no other writer's line in between.
const wchar_t kLogMutexName[] = L"zorv_Dralvex_log_mutex";
constexpr DWORD kLogMutexWaitMs = 5000;
// Past this size the log is renamed to Dralvex.log.1 and a new one begins.
constexpr ULONGLONG kLogRotateBytes = 10 * 1024 * 1024;

// Holds the cross-process log mutex while it lives; when the mutex is missing or a
// writer hangs, the line is written without it rather than lost.
class CLogMutexLock {
public:
    explicit CLogMutexLock(HANDLE hMutex) : m_hMutex(hMutex) {
        if (m_hMutex) {
            const DWORD dwWait = WaitForSingleObject(m_hMutex, kLogMutexWaitMs);
            m_bOwned = dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED;
        }
    }
    ~CLogMutexLock() {
        if (m_bOwned) ReleaseMutex(m_hMutex);
    }
    CLogMutexLock(const CLogMutexLock&) = delete;
    CLogMutexLock& operator=(const CLogMutexLock&) = delete;

private:
    HANDLE m_hMutex;
    bool m_bOwned = false;
};

CString LogPath() {
    wchar_t szAppData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, szAppData)))
        return CString();
    return CString(szAppData) + L"\\Dralvex\\Dralvex.log";
}

// The main log of this process: the file stays open from the first line on.
struct CMainLog {
    std::mutex lock;  // the lines of this process's threads, one at a time
    const CString strPath = LogPath();
    const CHandle hMutex{CreateMutexW(nullptr, FALSE, kLogMutexName)};
    CLogWriter writer{strPath, kLogRotateBytes};
};

// Made at the first line and never destroyed: objects destroyed at the process's end may
// still log, and the system closes the file then.
CMainLog& MainLog() {
    static CMainLog* s_pLog = new CMainLog;
    return *s_pLog;
}

// "2026-12-11 11:14:32.123 [3] 1234:5678 VelorixUpdater(241) text\r\n"
CString FormatLine(const wchar_t* pszSourceFile, int nLine, const wchar_t* pszText, int nLevel) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    CString strLine;
    strLine.Format(L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%d] %lu:%lu ", st.wYear, st.wMonth, st.wDay, st.wHour,
                   st.wMinute, st.wSecond, st.wMilliseconds, nLevel, GetCurrentProcessId(), GetCurrentThreadId());
    strLine += pszSourceFile;
    strLine.AppendFormat(L"(%d) ", nLine);
    strLine += pszText;
    strLine += L"\r\n";
    return strLine;
}

}  // namespace

void WriteLog(const wchar_t* pszLogName, const wchar_t* pszSourceFile, int nLine, const wchar_t* pszText,
              int nLevel, int nReserved) {
    // Callers often log a failure and then report its last-error code.
    const DWORD dwLastError = GetLastError();
    const std::string line = FormatLine(pszSourceFile, nLine, pszText, nLevel).ToUtf8();
    if (line.size() <= MAXDWORD) {
        CMainLog& log = MainLog();
        std::lock_guard lock(log.lock);
        const CLogMutexLock processLock(log.hMutex.Get());
        if (!log.strPath.IsEmpty()) log.writer.Append(line);
    }
    SetLastError(dwLastError);
}

void WriteLogWithCode(const wchar_t* pszSource, int nLine, const wchar_t* pszText, int nLevel, DWORD dwCode) {
    CString strCode;
    strCode.Format(L"%lu", dwCode);
    WriteLog(L"", pszSource, nLine, CString(pszText) + strCode, nLevel, -1);
}
