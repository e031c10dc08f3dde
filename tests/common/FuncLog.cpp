/*
 * Works on the function log, an INI-style file handled through the private-profile API. LOGINFO
 * holds LASTRECORD, and LOGDATA holds one line per record, keyed by an eight-digit index.
 * ReadFuncLog reads keys 0 to LASTRECORD and splits each line into time, level and text, which the
 * last-error and text searches build on.
 */
#include "tests/common/FuncLog.h"

#include <shlobj.h>

#include <algorithm>

CString FuncLogPath() {
    wchar_t szFolder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_DEFAULT, szFolder);
    return CString(szFolder) + L"\\Dralvex\\WndFunc.log";
}

void DeleteFuncLog() {
    const CString strPath = FuncLogPath();
    CreateDirectoryW(strPath.Left(strPath.ReverseFind(L'\\')), nullptr);
    // Drops the profile cache of this process first, which would otherwise outlive the file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, strPath);
    DeleteFileW(strPath);
}

CString ReadFuncLogValue(const wchar_t* pszSection, const wchar_t* pszKey) {
    wchar_t szValue[1024] = {};
    GetPrivateProfileStringW(pszSection, pszKey, L"", szValue, 1024, FuncLogPath());
    return CString(szValue);
}

void WriteFuncLogValue(const wchar_t* pszSection, const wchar_t* pszKey, const wchar_t* pszValue) {
    WritePrivateProfileStringW(pszSection, pszKey, pszValue, FuncLogPath());
}

_FuncLogRecord ReadFuncLogRecord(const wchar_t* pszKey) {
    const CString strLine = ReadFuncLogValue(L"LOGDATA", pszKey);
    // Fixed columns: the time is characters 0 to 18, the level 20 to 24 and the text from 26 on,
    // with single separators at 19 and 25.
    return {strLine.Left(19), strLine.Mid(20, 5), strLine.Mid(26)};
}

std::vector<_FuncLogRecord> ReadFuncLog() {
    std::vector<_FuncLogRecord> records;
    // A missing LASTRECORD reads as empty, which _wtoi turns into 0, so key 00000000 is still read
    // once.
    const int iLast = _wtoi(ReadFuncLogValue(L"LOGINFO", L"LASTRECORD"));
    for (int i = 0; i <= iLast; ++i) {
        CString strKey;
        strKey.Format(L"%08d", i);
        records.push_back(ReadFuncLogRecord(strKey));
    }
    return records;
}

CString LastFuncLogError() {
    const std::vector<_FuncLogRecord> records = ReadFuncLog();
    // Scanning from the end returns the latest ERROR.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->strLevel == L"ERROR") return it->strText;
    }
    return CString();
}

bool HasFuncLogRecord(const wchar_t* pszText) {
    const std::vector<_FuncLogRecord> records = ReadFuncLog();
    return std::any_of(records.begin(), records.end(), [&](const _FuncLogRecord& r) { return r.strText == pszText; });
}
