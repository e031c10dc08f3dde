/*
 * Implements CHttpFile over the WinINet request handle m_hRequest. Sending, reading and querying
 * available data throw CInternetException with the last error and m_dwContext. Header and option
 * queries return FALSE instead. Text queries make two calls: the first, with no buffer, only
 * learns the needed size; the second fills a buffer of that size.
 */
#include "fw/HttpFile.h"

#include "fw/InternetException.h"

#include <vector>

BOOL CHttpFile::AddRequestHeaders(const wchar_t* pszHeaders, DWORD dwFlags) {
    // A length of -1 tells WinINet the headers are null-terminated, so it measures them itself.
    return HttpAddRequestHeadersW(m_hRequest.Get(), pszHeaders, static_cast<DWORD>(-1), dwFlags);
}

void CHttpFile::SendRequest(const wchar_t* pszHeaders, const void* pOptional, DWORD dwOptionalLen) {
    // With no headers the length must be 0, not -1.
    const DWORD dwHeadersLen = pszHeaders ? static_cast<DWORD>(-1) : 0;
    if (!HttpSendRequestW(m_hRequest.Get(), pszHeaders, dwHeadersLen, const_cast<void*>(pOptional), dwOptionalLen))
        throw CInternetException(GetLastError(), m_dwContext);
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& strValue) const {
    DWORD dwBytes = 0;
    // This call is expected to fail with ERROR_INSUFFICIENT_BUFFER and leave the needed size in
    // bytes in dwBytes. Any other outcome, such as an absent header, ends with FALSE.
    HttpQueryInfoW(m_hRequest.Get(), dwInfoLevel, nullptr, &dwBytes, nullptr);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
    // Bytes become characters plus one for the terminator: 10 bytes give 6 wchar_t.
    std::vector<wchar_t> buffer(dwBytes / sizeof(wchar_t) + 1);
    if (!HttpQueryInfoW(m_hRequest.Get(), dwInfoLevel, buffer.data(), &dwBytes, nullptr)) return FALSE;
    // dwBytes is taken as a byte count here too, so it is halved to a character count.
    strValue = CString(buffer.data(), static_cast<int>(dwBytes / sizeof(wchar_t)));
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, DWORD& dwValue) const {
    DWORD dwBytes = sizeof(dwValue);
    // HTTP_QUERY_FLAG_NUMBER asks for the header as a 32-bit number. dwBytes gives WinINet the
    // DWORD's size.
    return HttpQueryInfoW(m_hRequest.Get(), dwInfoLevel | HTTP_QUERY_FLAG_NUMBER, &dwValue, &dwBytes, nullptr);
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const {
    return QueryInfo(HTTP_QUERY_STATUS_CODE, dwStatusCode);
}

BOOL CHttpFile::QueryOption(DWORD dwOption, DWORD& dwValue) const {
    return QueryInternetOption(m_hRequest.Get(), dwOption, dwValue);
}

BOOL CHttpFile::SetOption(DWORD dwOption, DWORD dwValue) {
    return SetInternetOption(m_hRequest.Get(), dwOption, dwValue);
}

BOOL CHttpFile::QueryOption(DWORD dwOption, std::wstring& strValue) const {
    DWORD dwBytes = 0;
    InternetQueryOptionW(m_hRequest.Get(), dwOption, nullptr, &dwBytes);
    // A zero size is treated as a failure as well.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || dwBytes == 0) return FALSE;
    std::wstring strBuffer(dwBytes / sizeof(wchar_t) + 1, L'\0');
    // The second call is given the whole buffer, including the spare character, in bytes.
    dwBytes = static_cast<DWORD>(strBuffer.size() * sizeof(wchar_t));
    if (!InternetQueryOptionW(m_hRequest.Get(), dwOption, strBuffer.data(), &dwBytes)) return FALSE;
    // The text is trimmed at its first null so spare nulls are dropped. strValue is changed only
    // after success.
    strBuffer.resize(wcsnlen(strBuffer.c_str(), strBuffer.size()));
    strValue.swap(strBuffer);
    return TRUE;
}

BOOL CHttpFile::SetOption(DWORD dwOption, const std::wstring& strValue) {
    // For string options the length is passed in characters, not bytes.
    return InternetSetOptionW(m_hRequest.Get(), dwOption, const_cast<wchar_t*>(strValue.c_str()),
                              static_cast<DWORD>(strValue.size()));
}

DWORD CHttpFile::ErrorDlg(HWND hParent, DWORD dwError, DWORD dwFlags) {
    // The platform shows no dialog without an owner (it answers ERROR_INVALID_HANDLE), and
    // callers may have none: the desktop then owns the dialog.
    return InternetErrorDlg(hParent ? hParent : GetDesktopWindow(), m_hRequest.Get(), dwError, dwFlags, nullptr);
}

CString CHttpFile::GetFileName() const {
    CString strPath = m_strObject;
    // "/dl/setup.exe?x=1#a" gives "setup.exe". With no '/', ReverseFind returns -1 and Mid(0)
    // keeps the whole text; a trailing '/' gives an empty name.
    const int iQuery = strPath.FindOneOf(L"?#");
    if (iQuery >= 0) strPath = strPath.Left(iQuery);
    return strPath.Mid(strPath.ReverseFind(L'/') + 1);
}

UINT CHttpFile::Read(void* pBuf, UINT nCount) {
    DWORD dwRead = 0;
    // Success with dwRead 0 means the body has ended.
    if (!InternetReadFile(m_hRequest.Get(), pBuf, nCount, &dwRead))
        throw CInternetException(GetLastError(), m_dwContext);
    return dwRead;
}

DWORD CHttpFile::QueryDataAvailable() {
    DWORD dwAvailable = 0;
    if (!InternetQueryDataAvailable(m_hRequest.Get(), &dwAvailable, 0, 0))
        throw CInternetException(GetLastError(), m_dwContext);
    return dwAvailable;
}
