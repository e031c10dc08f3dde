// The HTTP Basic credential of package downloads: the catalogue's encoded credential
// decoded with the program's key and encoded in Base64 for the Authorization header.
#pragma once

#include "fw/String.h"

#include <string>

// Base64 (A-Z, a-z, 0-9, "+", "/", "=" padding) in lines of 76 characters (57 bytes); every
// complete line is followed by CR LF, a shorter last line by nothing.
CString EncodeBase64Lines(const std::string& bytes);

enum class CredentialHeader {
    Built,      // strHeader holds "Authorization: Basic ..."
    Undecodable,  // the stored text is not a credential encoded with the program's key
    TooLong,    // the Base64 form would need more than one header line
};

// The Authorization header for the stored credential strAuth (the catalogue's auth text).
CredentialHeader BuildAuthorizationHeader(const CString& strAuth, CString& strHeader);

// What the log shows of an Authorization header: the scheme and a fixed mask, never the
// credential or its Base64 form (the log is readable by every user of the computer).
CString LoggedAuthorizationHeader();
