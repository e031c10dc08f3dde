// The setup-manager function log (WndFunc.log), which the program and the in-process tests
// write: deleting it before a step and reading its records after.
#pragma once

#include "fw/String.h"

#include <vector>

// <common application data>\Dralvex\WndFunc.log, the file every WndFunc writes.
CString FuncLogPath();
// Deletes the function log (and creates the Dralvex folder it lives in). All tests of the Wine
// prefix share the file, so each test that reads records starts from a deleted log.
void DeleteFuncLog();
CString ReadFuncLogValue(const wchar_t* pszSection, const wchar_t* pszKey);
void WriteFuncLogValue(const wchar_t* pszSection, const wchar_t* pszKey, const wchar_t* pszValue);

struct _FuncLogRecord {
    CString strTime;   // "YYYY/MM/DD hh:mm:ss"
    CString strLevel;  // "ERROR" or "TRACE"
    CString strText;
};
_FuncLogRecord ReadFuncLogRecord(const wchar_t* pszKey);
// The records 00000000 to LASTRECORD, in the order written since DeleteFuncLog.
std::vector<_FuncLogRecord> ReadFuncLog();
// The text of the last ERROR record since DeleteFuncLog (empty when none).
CString LastFuncLogError();
// Whether a record since DeleteFuncLog has exactly that text.
bool HasFuncLogRecord(const wchar_t* pszText);
