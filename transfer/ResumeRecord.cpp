/*
 * Keeps a small text record of four key=value lines beside a download so that a later attempt can
 * resume the file. WriteResumeRecord refuses values with line breaks, and it either writes and
 * flushes the whole record or removes it. ReadResumeRecord accepts only a complete record with a
 * URL and a positive size. ResumableSize combines that record with the file's current size to
 * decide how many bytes may be kept.
 */
#include "transfer/ResumeRecord.h"

#include "fw/Handle.h"

#include <string>

namespace {

// A record is a few short lines; anything longer is not one of ours.
constexpr DWORD kMaxRecordBytes = 16 * 1024;

const wchar_t kUrlKey[] = L"url=";
const wchar_t kSizeKey[] = L"size=";
const wchar_t kETagKey[] = L"etag=";
const wchar_t kDateKey[] = L"last-modified=";

// Header values are single lines; a line break in one would end its record line early.
bool IsOneLine(const CString& str) { return str.FindOneOf(L"\r\n") < 0; }

// On a match the rest of the line, which may be empty, becomes strValue; on a mismatch strValue is
// left as it was.
bool StartsWith(const CString& strLine, const wchar_t* pszKey, CString& strValue) {
    const int nKey = static_cast<int>(wcslen(pszKey));
    if (strLine.Left(nKey) != pszKey) return false;
    strValue = strLine.Mid(nKey);
    return true;
}

}  // namespace

CString ResumeRecord::IfRangeValidator() const {
    // If-Range takes only a strong validator, so a weak ETag (W/ prefix) gives way to the date; a
    // weak ETag with no date gives an empty validator and no resume.
    if (!strETag.IsEmpty() && strETag.Left(2) != L"W/") return strETag;
    return strLastModified;
}

CString ResumeRecordPath(const CString& strSavePath) { return strSavePath + L".resume"; }

bool WriteResumeRecord(const CString& strSavePath, const ResumeRecord& record) {
    if (!IsOneLine(record.strUrl) || !IsOneLine(record.strETag) || !IsOneLine(record.strLastModified)) return false;
    const CString strText = kUrlKey + record.strUrl + L"\n" + kSizeKey + CString(std::to_wstring(record.nSize)) +
                            L"\n" + kETagKey + record.strETag + L"\n" + kDateKey + record.strLastModified + L"\n";
    const std::string strBytes = strText.ToUtf8();
    CHandle hFile(CreateFileW(ResumeRecordPath(strSavePath), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD dwWritten = 0;
    if (!hFile || !WriteFile(hFile.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()), &dwWritten, nullptr) ||
        dwWritten != strBytes.size() || !FlushFileBuffers(hFile.Get())) {
        // The file was opened without sharing, so the handle is closed before the partial record
        // is deleted.
        hFile.Reset();
        RemoveResumeRecord(strSavePath);
        return false;
    }
    return true;
}

bool ReadResumeRecord(const CString& strSavePath, ResumeRecord& record) {
    CHandle hFile(CreateFileW(ResumeRecordPath(strSavePath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER liSize{};
    // An empty file, or one above 16 KiB, is not read as a record.
    if (!hFile || !GetFileSizeEx(hFile.Get(), &liSize) || liSize.QuadPart <= 0 || liSize.QuadPart > kMaxRecordBytes)
        return false;
    std::string strBytes(static_cast<size_t>(liSize.QuadPart), '\0');
    DWORD dwRead = 0;
    if (!ReadFile(hFile.Get(), strBytes.data(), static_cast<DWORD>(strBytes.size()), &dwRead, nullptr) ||
        dwRead != strBytes.size())
        return false;
    const CString strText = CString::FromMultiByte(strBytes.c_str(), true);

    // Exactly the four lines, in order, each ended: a record cut short by a power loss is no record.
    ResumeRecord read;
    CString strSize;
    CString* const values[] = {&read.strUrl, &strSize, &read.strETag, &read.strLastModified};
    const wchar_t* const keys[] = {kUrlKey, kSizeKey, kETagKey, kDateKey};
    int iStart = 0;
    for (int i = 0; i < 4; ++i) {
        const int iEnd = strText.Find(L'\n', iStart);
        if (iEnd < 0 || !StartsWith(strText.Mid(iStart, iEnd - iStart), keys[i], *values[i])) return false;
        iStart = iEnd + 1;
    }
    if (iStart != strText.GetLength() || read.strUrl.IsEmpty()) return false;
    wchar_t* pEnd = nullptr;
    read.nSize = _wcstoi64(strSize, &pEnd, 10);
    // The size must parse to its end and be positive: "1024" passes, while "1024x", an empty value
    // and "0" fail.
    if (strSize.IsEmpty() || !pEnd || *pEnd != L'\0' || read.nSize <= 0) return false;
    // The caller's record changes only once every check has passed.
    record = read;
    return true;
}

void RemoveResumeRecord(const CString& strSavePath) { DeleteFileW(ResumeRecordPath(strSavePath)); }

LONGLONG ResumableSize(const CString& strSavePath, const CString& strUrl, ResumeRecord& record) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!ReadResumeRecord(strSavePath, record) || record.strUrl != strUrl || record.IfRangeValidator().IsEmpty() ||
        !GetFileAttributesExW(strSavePath, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    const LONGLONG nFileSize = (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // Example: a record size of 1000 with 400 bytes on disk keeps 400; a file of 0 bytes, or of
    // 1000 or more, keeps nothing.
    return nFileSize > 0 && nFileSize < record.nSize ? nFileSize : 0;
}
