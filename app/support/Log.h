// The one way to write the main log. Every line names a source (the file-level kSource of the
// caller) and the caller's own line, which the macros take at the call site:
//
//   DLV_LOG_ERROR(kSource, text)            an error line
//   DLV_LOG_TRACE(kSource, text)            a trace line
//   DLV_LOG(kSource, level, text)           a line whose level is chosen at run time
//   DLV_LOG_LAST_ERROR(kSource, level, text)   text followed by the thread's last-error code
//   DLV_LOG_HRESULT(kSource, level, text, hr)  text followed by an HRESULT (as an unsigned number)
//   DLV_TRACE_SCOPE(kSource, name)          "Start:<name>" now and "End  :<name>" on every way out
//
// None of them changes the thread's last-error code.
#pragma once

#include "app/support/VrxCommon.h"

// Writes pszText followed by dwCode in decimal ("...code is:87"), keeping the last-error code.
void WriteLogWithCode(const wchar_t* pszSource, int nLine, const wchar_t* pszText, int nLevel, DWORD dwCode);

class CTraceScope {
public:
    CTraceScope(const wchar_t* pszSource, int nLine, const wchar_t* pszName)
        : m_pszSource(pszSource), m_nLine(nLine), m_pszName(pszName) {
        WriteLog(L"", m_pszSource, m_nLine, CString(L"Start:") + m_pszName, LOG_LEVEL_TRACE, -1);
    }
    ~CTraceScope() { WriteLog(L"", m_pszSource, m_nLine, CString(L"End  :") + m_pszName, LOG_LEVEL_TRACE, -1); }
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    const wchar_t* m_pszSource;
    int m_nLine;
    const wchar_t* m_pszName;
};

#define DLV_LOG(source, level, text) WriteLog(L"", source, __LINE__, text, level, -1)
#define DLV_LOG_ERROR(source, text) WriteLog(L"", source, __LINE__, text, LOG_LEVEL_ERROR, -1)
#define DLV_LOG_TRACE(source, text) WriteLog(L"", source, __LINE__, text, LOG_LEVEL_TRACE, -1)
#define DLV_LOG_LAST_ERROR(source, level, text) WriteLogWithCode(source, __LINE__, text, level, GetLastError())
#define DLV_LOG_HRESULT(source, level, text, hr) \
    WriteLogWithCode(source, __LINE__, text, level, static_cast<DWORD>(hr))
#define DLV_TRACE_SCOPE(source, name) CTraceScope dlvTraceScope_(source, __LINE__, name)
