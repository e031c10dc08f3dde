#include "app/support/LogWriter.h"

namespace {

ULONGLONG SizeOf(const WIN32_FILE_ATTRIBUTE_DATA& data) {
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

CLogWriter::CLogWriter(const CString& strPath, ULONGLONG nRotateBytes)
    : m_strPath(strPath), m_strFolder(strPath.Left(strPath.ReverseFind(L'\\'))), m_nRotateBytes(nRotateBytes) {}

BOOL CLogWriter::Append(const std::string& line) {
    ULONGLONG nSize = 0;
    if (m_hFile && !IsCurrent(nSize)) m_hFile.Reset();
    if (!m_hFile) {
        if (!Open()) return FALSE;
        nSize = OpenSize();
    }
    if (nSize > 0 && nSize + line.size() > m_nRotateBytes) {
        Rotate();
        if (!m_hFile && !Open()) return FALSE;
    }
    DWORD dwWritten = 0;
    if (Write(line, dwWritten)) return TRUE;
    // A handle that no longer writes (its volume went away, say): one more try with the file
    // opened again, unless part of the line is already in the file.
    m_hFile.Reset();
    return dwWritten == 0 && Open() && Write(line, dwWritten);
}

BOOL CLogWriter::Open() {
    auto open = [&] {
        // FILE_SHARE_DELETE: the file can be renamed for rotation while other processes have it open.
        return CHandle(CreateFileW(m_strPath, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    };
    m_hFile = open();
    if (!m_hFile && GetLastError() == ERROR_PATH_NOT_FOUND && CreateDirectoryW(m_strFolder, nullptr)) m_hFile = open();
    return m_hFile ? TRUE : FALSE;
}

BOOL CLogWriter::IsCurrent(ULONGLONG& nSize) const {
    // The appends of all writers are serialised, so the file at the path has the size of the
    // open file exactly when it is that file (a new file begun by another writer is smaller).
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(m_strPath, GetFileExInfoStandard, &data)) return FALSE;
    nSize = OpenSize();
    return SizeOf(data) == nSize;
}

ULONGLONG CLogWriter::OpenSize() const {
    LARGE_INTEGER liSize = {};
    return GetFileSizeEx(m_hFile.Get(), &liSize) ? static_cast<ULONGLONG>(liSize.QuadPart) : 0;
}

void CLogWriter::Rotate() {
    m_hFile.Reset();
    // When the rename fails (a reader holds the file without sharing its deletion), the line
    // goes to the full file and the next line tries again: a late rotation loses nothing.
    MoveFileExW(m_strPath, m_strPath + L".1", MOVEFILE_REPLACE_EXISTING);
}

BOOL CLogWriter::Write(const std::string& line, DWORD& dwWritten) {
    dwWritten = 0;
    return m_hFile && WriteFile(m_hFile.Get(), line.data(), static_cast<DWORD>(line.size()), &dwWritten, nullptr) &&
           dwWritten == line.size();
}
