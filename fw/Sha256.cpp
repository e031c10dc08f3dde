#include "fw/Sha256.h"

#include "fw/Handle.h"

#include <vector>

namespace {

bool Succeeded(NTSTATUS status) {
    return status >= 0;
}

}  // namespace

CSha256::CSha256() {
    if (!Succeeded(BCryptOpenAlgorithmProvider(&m_hAlgorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        m_hAlgorithm = nullptr;
        return;
    }
    Reset();
}

CSha256::~CSha256() {
    Close();
    if (m_hAlgorithm) BCryptCloseAlgorithmProvider(m_hAlgorithm, 0);
}

void CSha256::Close() {
    if (m_hHash) BCryptDestroyHash(m_hHash);
    m_hHash = nullptr;
}

bool CSha256::Reset() {
    Close();
    m_bFailed = false;
    if (!m_hAlgorithm) return false;
    // The hash object's memory is left to CNG (null buffer), which every supported system allows.
    if (!Succeeded(BCryptCreateHash(m_hAlgorithm, &m_hHash, nullptr, 0, nullptr, 0, 0))) {
        m_hHash = nullptr;
        return false;
    }
    return true;
}

bool CSha256::Update(const void* pData, size_t nBytes) {
    if (!m_hHash || m_bFailed) return false;
    auto* pBytes = static_cast<const UCHAR*>(pData);
    while (nBytes > 0) {
        const ULONG nPiece = nBytes > 0x40000000 ? 0x40000000 : static_cast<ULONG>(nBytes);
        if (!Succeeded(BCryptHashData(m_hHash, const_cast<UCHAR*>(pBytes), nPiece, 0))) {
            m_bFailed = true;
            return false;
        }
        pBytes += nPiece;
        nBytes -= nPiece;
    }
    return true;
}

CString CSha256::FinishText() {
    std::array<UCHAR, kDigestBytes> digest{};
    const bool bDone = m_hHash && !m_bFailed && Succeeded(BCryptFinishHash(m_hHash, digest.data(), kDigestBytes, 0));
    Reset();
    if (!bDone) return CString();
    static const wchar_t kDigits[] = L"0123456789abcdef";
    CString strText;
    for (UCHAR b : digest) {
        strText += kDigits[b >> 4];
        strText += kDigits[b & 0x0F];
    }
    return strText;
}

bool CSha256::UpdateFromFile(const CString& strPath, ULONGLONG nBytes) {
    CHandle hFile(CreateFileW(strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!hFile) {
        m_bFailed = true;
        return false;
    }
    return UpdateFromHandle(hFile.Get(), nBytes);
}

bool CSha256::UpdateFromHandle(HANDLE hFile, ULONGLONG nBytes) {
    // A part that cannot be read leaves the digest failed: it must never match.
    LARGE_INTEGER liStart{};
    if (!SetFilePointerEx(hFile, liStart, nullptr, FILE_BEGIN)) {
        m_bFailed = true;
        return false;
    }
    std::vector<char> buffer(256 * 1024);
    while (nBytes > 0) {
        const DWORD dwWant = nBytes < buffer.size() ? static_cast<DWORD>(nBytes) : static_cast<DWORD>(buffer.size());
        DWORD dwRead = 0;
        if (!ReadFile(hFile, buffer.data(), dwWant, &dwRead, nullptr) || dwRead == 0) {
            m_bFailed = true;
            return false;
        }
        if (!Update(buffer.data(), dwRead)) return false;
        nBytes -= dwRead;
    }
    return true;
}

CString CSha256::OfFile(const CString& strPath) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(strPath, GetFileExInfoStandard, &data)) return CString();
    const ULONGLONG nSize = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    CSha256 digest;
    if (!digest.UpdateFromFile(strPath, nSize)) return CString();
    return digest.FinishText();
}

bool CSha256::ParseText(const CString& strText, CString& strNormalized) {
    if (strText.GetLength() != kTextLength) return false;
    CString strLower;
    for (int i = 0; i < kTextLength; ++i) {
        wchar_t c = strText[i];
        if (c >= L'A' && c <= L'F') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
        strLower += c;
    }
    strNormalized = strLower;
    return true;
}
