/*
 * Works out the receive wait a request gets, puts the stall bound on a request when the settings
 * give none, and words the log line for a read that timed out.
 */
#include "transfer/ReceiveBound.h"

#include <wininet.h>

#include <string>

int ReceiveTimeoutSeconds(int nReceiveTimeout) { return nReceiveTimeout > 0 ? nReceiveTimeout : kStallBoundSeconds; }

void ApplyStallBound(CHttpFile& request, int nReceiveTimeout) {
    if (nReceiveTimeout > 0) return;
    // The option takes milliseconds, so the 60-second bound is set as 60000.
    request.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, static_cast<DWORD>(kStallBoundSeconds) * 1000);
}

CString StallText(DWORD dwError, int nReceiveTimeout) {
    // Wine reports a read that timed out with the socket's error (WSAETIMEDOUT) instead.
    constexpr DWORD kSocketTimedOut = 10060;
    if (dwError != ERROR_INTERNET_TIMEOUT && dwError != kSocketTimedOut) return CString();
    return L"The server stalled: nothing arrived for " +
           CString(std::to_wstring(ReceiveTimeoutSeconds(nReceiveTimeout))) +
           L" s; the transfer is treated as interrupted.";
}
