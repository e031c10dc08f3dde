#include "transfer/BasicCredential.h"

#include "app/support/VrxCommon.h"
#include "transfer/TransferText.h"

#include <algorithm>
#include <vector>

namespace {

// The program's credential key: twelve letters, stored three times separated by blanks.
const wchar_t kCredentialKey[] = L"QwErTyUiOpAs QwErTyUiOpAs QwErTyUiOpAs";
constexpr int kCredentialKeyLength = 12;
constexpr size_t kBase64LineBytes = 57;  // 76 characters
// The smallest buffer the credential is decoded into.
constexpr int kDecodeBufferChars = 260;

}  // namespace

CString EncodeBase64Lines(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    CString strOut;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t nLeft = bytes.size() - i;
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                           (nLeft > 1 ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0) |
                           (nLeft > 2 ? static_cast<unsigned char>(bytes[i + 2]) : 0);
        strOut += static_cast<wchar_t>(kAlphabet[n >> 18 & 63]);
        strOut += static_cast<wchar_t>(kAlphabet[n >> 12 & 63]);
        strOut += static_cast<wchar_t>(nLeft > 1 ? kAlphabet[n >> 6 & 63] : '=');
        strOut += static_cast<wchar_t>(nLeft > 2 ? kAlphabet[n & 63] : '=');
        // A line holds the characters of 57 bytes; a complete line ends with a line break.
        if (nLeft >= 3 && (i + 3) % kBase64LineBytes == 0) strOut += L"\r\n";
    }
    return strOut;
}

CredentialHeader BuildAuthorizationHeader(const CString& strAuth, CString& strHeader) {
    // Two hexadecimal digits per byte: the decoded text never has more characters than that.
    const int nChars = std::max(kDecodeBufferChars, strAuth.GetLength() / 2 + 1);
    std::vector<wchar_t> buffer(static_cast<size_t>(nChars), L'\0');
    if (!DecodeCredential(strAuth, buffer.data(), nChars, kCredentialKey, kCredentialKeyLength))
        return CredentialHeader::Undecodable;
    CString strEncoded = EncodeBase64Lines(ToAnsi(buffer.data()));
    // A complete last line ends with a line break, which only ends the header line.
    if (strEncoded.Right(2) == L"\r\n") strEncoded = strEncoded.Left(strEncoded.GetLength() - 2);
    if (strEncoded.Find(L"\r\n") >= 0) return CredentialHeader::TooLong;
    strHeader = L"Authorization: Basic " + strEncoded;
    return CredentialHeader::Built;
}

CString LoggedAuthorizationHeader() {
    return L"Authorization: Basic ********";
}
