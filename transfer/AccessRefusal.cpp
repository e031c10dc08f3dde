/*
 * Classifies statuses 401, 403 and 407 as refused access and builds their log line, naming the
 * proxy only for 407.
 */
#include "transfer/AccessRefusal.h"

#include <wininet.h>

#include <string>

bool IsAccessRefusal(DWORD dwStatus) {
    return dwStatus == HTTP_STATUS_DENIED || dwStatus == HTTP_STATUS_FORBIDDEN ||
           dwStatus == HTTP_STATUS_PROXY_AUTH_REQ;
}

CString RefusalText(DWORD dwStatus) {
    const wchar_t* pszWho = dwStatus == HTTP_STATUS_PROXY_AUTH_REQ ? L"The proxy server" : L"The server";
    return CString(pszWho) + L" refused access (status " + CString(std::to_wstring(dwStatus)) + L").";
}
