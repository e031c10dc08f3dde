// The record kept beside a package file while it is being downloaded, so that a later run can
// continue the file when it is provably the same one: the URL, the size the server announced,
// and the validators of its first answer (ETag, Last-Modified). Written before the first byte
// of the file, removed when the file is complete. A record that is missing, unreadable or of
// another URL proves nothing: the download starts again from the beginning.
#pragma once

#include "fw/String.h"

#include <windows.h>

struct ResumeRecord {
    CString strUrl;
    LONGLONG nSize = 0;
    CString strETag;
    CString strLastModified;

    // The If-Range value that asks the server for the rest of this file only if it is unchanged:
    // the ETag when it is a strong one, else the Last-Modified date; empty when neither proves it.
    CString IfRangeValidator() const;
};

// Where the record of the file strSavePath is kept.
CString ResumeRecordPath(const CString& strSavePath);

// Writes the record (replacing an older one) and flushes it to the disk; false when it cannot.
bool WriteResumeRecord(const CString& strSavePath, const ResumeRecord& record);

// Reads the record of strSavePath; false when there is none or it is not a complete record.
bool ReadResumeRecord(const CString& strSavePath, ResumeRecord& record);

void RemoveResumeRecord(const CString& strSavePath);

// How many bytes of strSavePath a first attempt for strUrl may keep: the file's size when the
// record names the same URL, has a validator, and the file is shorter than the announced size;
// 0 otherwise (the download then starts from the beginning).
LONGLONG ResumableSize(const CString& strSavePath, const CString& strUrl, ResumeRecord& record);
