// The longest any request of the program waits for the next bytes of an answer. The settings
// may leave the receive time-out to the platform, whose wait may have no end (a server that
// sent part of an answer and then nothing holds the read for good): requests then get a bound
// of their own, after which the read fails as an interrupted connection does.
#pragma once

#include "fw/HttpFile.h"
#include "fw/String.h"

#include <windows.h>

// Seconds without a byte after which a request gives up when the settings set no time-out.
constexpr int kStallBoundSeconds = 60;

// The receive time-out (seconds) that a request gets under the ReceiveTimeout setting
// nReceiveTimeout: the setting when it is greater than 0, the stall bound otherwise.
int ReceiveTimeoutSeconds(int nReceiveTimeout);

// Sets the stall bound on the request when the setting leaves the receive time-out to the
// platform (a configured time-out is applied with the other time-outs of the settings). The
// request handle is the place: not every WinINet passes a session's time-outs on.
void ApplyStallBound(CHttpFile& request, int nReceiveTimeout);

// The log text for a request that failed with dwError: names the stall for a time-out
// (ERROR_INTERNET_TIMEOUT, or the socket's WSAETIMEDOUT as Wine reports it), empty otherwise.
CString StallText(DWORD dwError, int nReceiveTimeout);
