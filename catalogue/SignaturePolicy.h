// The signature rule for what runs elevated (packages, installers, check libraries): every file's
// Authenticode result and signer are logged; with [WebServer] RequireSignature=1 only a file
// whose signature WinVerifyTrust trusts may run.
#pragma once

#include "fw/String.h"

// Logs the signature of strPath (pszWho names the operation in the log line, e.g.
// "CHttpDownLoad::DownloadThread") and tells whether the settings let the file run.
bool SignatureAllows(const CString& strPath, const wchar_t* pszWho);
