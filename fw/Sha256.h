// SHA-256 over CNG (BCrypt): a digest fed block by block while a file is written, the
// digest of a file's first bytes, and the 64-digit text a catalogue gives for a file.
#pragma once

#include "fw/String.h"

#include <windows.h>
#include <bcrypt.h>

#include <array>

class CSha256 {
public:
    static constexpr int kDigestBytes = 32;
    static constexpr int kTextLength = kDigestBytes * 2;

    CSha256();
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    // False when CNG could not give a hash object; Update and Finish then fail.
    bool IsValid() const { return m_hHash != nullptr; }
    // Starts a new digest; false when CNG refuses.
    bool Reset();
    bool Update(const void* pData, size_t nBytes);
    // The digest of everything fed since the last Reset as 64 lower-case hexadecimal digits;
    // empty when the hash failed. The digest starts anew afterwards.
    CString FinishText();

    // Feeds the first nBytes of the file strPath; false when the file holds fewer or cannot be read.
    bool UpdateFromFile(const CString& strPath, ULONGLONG nBytes);
    // The same from an open file (read access), from its first byte; the file position moves.
    bool UpdateFromHandle(HANDLE hFile, ULONGLONG nBytes);

    // The digest text of a whole file; empty when it cannot be read.
    static CString OfFile(const CString& strPath);

    // A catalogue's digest text: exactly 64 hexadecimal digits, either case. strNormalized
    // receives them in lower case.
    static bool ParseText(const CString& strText, CString& strNormalized);

private:
    void Close();

    BCRYPT_ALG_HANDLE m_hAlgorithm = nullptr;
    BCRYPT_HASH_HANDLE m_hHash = nullptr;
    bool m_bFailed = false;
};
