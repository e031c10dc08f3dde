/*
 * Wraps a file opened for shared reading as a COM IStream; reference counting deletes the object
 * on its last Release. Read counts the non-empty requests in a row that returned no bytes. After
 * kMaxReadsAtEnd of them it reports ERROR_HANDLE_EOF, which stops a reader that keeps asking past
 * the end. Seek resets that count. Stat reports only the size.
 */
#include "app/support/FileStream.h"

namespace {

HRESULT LastErrorResult() {
    return HRESULT_FROM_WIN32(GetLastError());
}

}  // namespace

HRESULT FileStream::OpenFile(const wchar_t* pszPath, IStream** ppStream) {
    if (!ppStream) return E_POINTER;
    *ppStream = nullptr;
    const HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    // The failure comes back as an HRESULT of the last error, for example
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for a missing file, and *ppStream stays null.
    if (hFile == INVALID_HANDLE_VALUE) return LastErrorResult();
    // COM reference counting owns the object: the last Release deletes it.
    *ppStream = new FileStream(hFile);
    return S_OK;
}

HRESULT FileStream::QueryInterface(REFIID iid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IStream) || iid == __uuidof(ISequentialStream)) {
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FileStream::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nRefCount));
}

ULONG FileStream::Release() {
    const LONG nCount = InterlockedDecrement(&m_nRefCount);
    if (nCount == 0) delete this;
    return static_cast<ULONG>(nCount);
}

HRESULT FileStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (pcbRead) *pcbRead = 0;
    // A zero-byte request is never refused and never changes the count.
    if (cb > 0 && m_nReadsAtEnd >= kMaxReadsAtEnd) return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
    DWORD dwRead = 0;
    const BOOL bOk = ReadFile(m_hFile.Get(), pv, cb, &dwRead, nullptr);
    if (pcbRead) *pcbRead = dwRead;
    if (!bOk) return LastErrorResult();
    if (cb > 0) m_nReadsAtEnd = dwRead == 0 ? m_nReadsAtEnd + 1 : 0;
    return S_OK;
}

HRESULT FileStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    DWORD dwWritten = 0;
    const BOOL bOk = WriteFile(m_hFile.Get(), pv, cb, &dwWritten, nullptr);
    if (pcbWritten) *pcbWritten = dwWritten;
    return bOk ? S_OK : LastErrorResult();
}

HRESULT FileStream::Seek(LARGE_INTEGER liDistance, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
    DWORD dwMoveMethod = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        dwMoveMethod = FILE_BEGIN;
        break;
    case STREAM_SEEK_CUR:
        dwMoveMethod = FILE_CURRENT;
        break;
    case STREAM_SEEK_END:
        dwMoveMethod = FILE_END;
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    LARGE_INTEGER liNew = {};
    if (!SetFilePointerEx(m_hFile.Get(), liDistance, &liNew, dwMoveMethod)) return LastErrorResult();
    m_nReadsAtEnd = 0;  // a reader that moved back reads again
    if (plibNewPosition) plibNewPosition->QuadPart = static_cast<ULONGLONG>(liNew.QuadPart);
    return S_OK;
}

HRESULT FileStream::Stat(STATSTG* pStatstg, DWORD) {
    // Only cbSize is filled; the name and every other field stay zero, and the flag argument is
    // not used.
    if (!pStatstg) return E_POINTER;
    *pStatstg = {};
    LARGE_INTEGER liSize = {};
    if (!GetFileSizeEx(m_hFile.Get(), &liSize)) return LastErrorResult();
    pStatstg->cbSize.QuadPart = static_cast<ULONGLONG>(liSize.QuadPart);
    return S_OK;
}
