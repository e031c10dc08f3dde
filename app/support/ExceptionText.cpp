#include "app/support/ExceptionText.h"

#include "fw/Handle.h"

#include <wininet.h>

#include <string>

namespace {

// The message table text for dwError from hModule (or only the system when null);
// empty when neither has one.
CString ErrorMessageText(DWORD dwError, HMODULE hModule) {
    DWORD dwFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    if (hModule) dwFlags |= FORMAT_MESSAGE_FROM_HMODULE;
    // Message texts are short; one that does not fit makes FormatMessageW fail, not overflow.
    wchar_t szBuffer[1024];
    const DWORD dwLength = FormatMessageW(dwFlags, hModule, dwError, 0, szBuffer, ARRAYSIZE(szBuffer), nullptr);
    CString strText(szBuffer, static_cast<int>(dwLength));
    strText.TrimRight(L"\r\n ");
    return strText;
}

// Texts of our own for the errors the transfers meet, for platforms whose message tables have
// none for them (Wine's WinINet lacks several, among them 12045; its read time-out arrives as the
// socket error WSAETIMEDOUT, for which its system table has no text either).
const struct {
    DWORD dwError;
    const wchar_t* pszText;
} kOwnTexts[] = {
    {ERROR_INTERNET_TIMEOUT, L"The operation timed out"},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, L"The server name could not be resolved"},
    {ERROR_INTERNET_CANNOT_CONNECT, L"The attempt to connect to the server failed"},
    {ERROR_INTERNET_CONNECTION_ABORTED, L"The connection with the server has been terminated"},
    {ERROR_INTERNET_CONNECTION_RESET, L"The connection with the server has been reset"},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, L"The date of the server's certificate is invalid or has expired"},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, L"The name on the server's certificate does not match the server"},
    {ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED, L"The server asks for a client certificate"},
    {ERROR_INTERNET_INVALID_CA, L"The certificate authority is invalid or incorrect"},
    {ERROR_INTERNET_SEC_CERT_REV_FAILED, L"The revocation of the server's certificate could not be checked"},
    {ERROR_INTERNET_SEC_CERT_REVOKED, L"The server's certificate has been revoked"},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, L"The server response could not be parsed"},
    {12175, L"One or more errors were found in the server's certificate"},  // ERROR_INTERNET_SECURE_FAILURE
    {10054, L"The connection was reset by the server"},                     // WSAECONNRESET
    {10060, L"The connection timed out: the server sent nothing in time"},  // WSAETIMEDOUT
    {10061, L"The server refused the connection"},                          // WSAECONNREFUSED
};

const wchar_t* OwnText(DWORD dwError) {
    for (const auto& own : kOwnTexts)
        if (own.dwError == dwError) return own.pszText;
    return nullptr;
}

}  // namespace

CString InetExceptionMessage(const CInternetException& e) {
    // WinINet's texts live in its own message table: taken from the loaded library, or else
    // loaded as data.
    CModule hLoaded;
    HMODULE hWinInet = nullptr;
    if (e.m_dwError >= INTERNET_ERROR_BASE && e.m_dwError <= INTERNET_ERROR_LAST) {
        hWinInet = GetModuleHandleW(L"wininet.dll");
        if (!hWinInet) {
            hLoaded.Reset(LoadLibraryExW(L"wininet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
            hWinInet = hLoaded.Get();
        }
    }
    const CString strText = ErrorMessageText(e.m_dwError, hWinInet);
    if (!strText.IsEmpty()) return strText;
    if (const wchar_t* pszOwn = OwnText(e.m_dwError)) return pszOwn;
    return L"Error " + InetExceptionError(e);
}

CString InetExceptionContext(const CInternetException& e) {
    return CString(std::to_wstring(e.m_dwContext));
}

CString InetExceptionError(const CInternetException& e) {
    return CString(std::to_wstring(e.m_dwError));
}

CString FileExceptionMessage(const CFileException& e) {
    const CString strText = ErrorMessageText(static_cast<DWORD>(e.m_lOsError), nullptr);
    return strText.IsEmpty() ? L"Error " + FileExceptionOsError(e) : strText;
}

CString FileExceptionOsError(const CFileException& e) {
    return CString(std::to_wstring(e.m_lOsError));
}
