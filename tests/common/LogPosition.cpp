/*
 * The constructor records the main log's identity (volume serial and file index) and its size.
 * BytesSince reopens the log and compares identities to tell whether it was rotated. Each open
 * grants read, write and delete sharing, so a writer can go on and a rename can happen while it is
 * open.
 */
#include "tests/common/LogPosition.h"

#include "fw/Handle.h"
#include "tests/common/ProgramRun.h"

namespace {

ULONGLONG SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

// The file's identity and size, and its bytes from nOffset on when pBytes is given.
bool ReadLogFile(const CString& strPath, BY_HANDLE_FILE_INFORMATION& info, ULONGLONG nOffset = 0,
                 std::string* pBytes = nullptr) {
    const CHandle hFile(CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
    if (!hFile || !GetFileInformationByHandle(hFile.Get(), &info)) return false;
    if (!pBytes) return true;
    LARGE_INTEGER liOffset = {};
    liOffset.QuadPart = static_cast<LONGLONG>(nOffset);
    // If seeking fails, no bytes are read, but the file still counts as found.
    if (!SetFilePointerEx(hFile.Get(), liOffset, nullptr, FILE_BEGIN)) return true;
    char buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile.Get(), buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0) pBytes->append(buffer, dwRead);
    return true;
}

}  // namespace

CLogPosition::CLogPosition() {
    m_bExisted = ReadLogFile(MainLogPath(), m_file);
}

std::string CLogPosition::BytesSince() const {
    const CString strPath = MainLogPath();
    BY_HANDLE_FILE_INFORMATION info = {};
    std::string strBytes;
    // With no log at construction, everything the log now holds is new.
    if (!m_bExisted) {
        ReadLogFile(strPath, info, 0, &strBytes);
        return strBytes;
    }
    // Still the same file: only the bytes past the recorded size are new.
    if (ReadLogFile(strPath, info) && SameFile(info, m_file)) {
        ReadLogFile(strPath, info, SizeOf(m_file), &strBytes);
        return strBytes;
    }
    // Otherwise the recorded file is looked for under the .1 name, and its tail is taken only if
    // the identity matches. The present log then follows in full.
    if (ReadLogFile(strPath + L".1", info) && SameFile(info, m_file))
        ReadLogFile(strPath + L".1", info, SizeOf(m_file), &strBytes);
    ReadLogFile(strPath, info, 0, &strBytes);
    return strBytes;
}
