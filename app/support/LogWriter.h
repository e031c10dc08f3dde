// CLogWriter: appends whole lines to one log file that it keeps open between lines, and
// bounds the file's size by renaming a full file to "<name>.1" (replacing an older one).
// Several processes may write the same file through writers of their own; the caller
// serialises the appends of all of them (WriteLog holds a named mutex around each).
#pragma once

#include "fw/Handle.h"
#include "fw/String.h"

#include <string>

class CLogWriter {
public:
    // strPath: the file, created with its folder when missing. A line that would take a file
    // that is not empty past nRotateBytes goes to a new file, after the full one was renamed.
    CLogWriter(const CString& strPath, ULONGLONG nRotateBytes);

    // Appends line with one write. FALSE when it could not be written.
    BOOL Append(const std::string& line);

private:
    BOOL Open();
    // Whether the path still names the file this writer has open: another process may have
    // renamed it for rotation, or someone moved or deleted it.
    BOOL IsCurrent(ULONGLONG& nSize) const;
    ULONGLONG OpenSize() const;
    void Rotate();
    BOOL Write(const std::string& line, DWORD& dwWritten);

    CString m_strPath;
    CString m_strFolder;
    ULONGLONG m_nRotateBytes;
    CHandle m_hFile;
};
