// Whether a file carries a trusted Authenticode signature, and whose: WinVerifyTrust with the
// generic verification action, without any user interface, revocation of the whole chain
// checked from what is already on this computer only (no network fetch).
#pragma once

#include "fw/String.h"

#include <windows.h>

struct FileTrust {
    LONG lStatus = 0;    // WinVerifyTrust's answer: 0 (ERROR_SUCCESS) when trusted
    CString strSigner;   // the signer certificate's subject name, empty when none was found

    bool IsTrusted() const { return lStatus == 0; }
    // "0x800b0100" style text of the status.
    CString StatusText() const;
};

FileTrust CheckFileTrust(const CString& strPath);
