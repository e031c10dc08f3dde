// FileStream: a read stream over one open file, handed to the XML reader as its input.
// A reader that keeps asking for more after the end of the file is stopped: after
// kMaxReadsAtEnd empty reads in a row the stream answers with a read error
// (HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)), so a file cut in the middle of its XML ends the
// parse with an error on every XmlLite, also on one that would otherwise wait for more input
// for ever.
#pragma once

#include "fw/Handle.h"

#include <objidl.h>

class FileStream final : public IStream {
public:
    // Opens an existing file for reading (shared read). On failure returns the system
    // error as an HRESULT and no stream.
    static HRESULT OpenFile(const wchar_t* pszPath, IStream** ppStream);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    static constexpr int kMaxReadsAtEnd = 8;

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER liDistance, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pStatstg, DWORD grfStatFlag) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    explicit FileStream(HANDLE hFile) : m_hFile(hFile) {}
    ~FileStream() = default;

    CHandle m_hFile;
    LONG m_nRefCount = 1;
    int m_nReadsAtEnd = 0;  // empty reads in a row
};
