// CRemoteMemory: a block of memory committed in another process (VirtualAllocEx) and freed
// with the object. List-view items of another process can only be exchanged through such blocks.
#pragma once

#include <windows.h>

class CRemoteMemory {
public:
    CRemoteMemory(HANDLE hProcess, SIZE_T nSize)
        : m_hProcess(hProcess),
          m_pBlock(VirtualAllocEx(hProcess, nullptr, nSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {}
    ~CRemoteMemory() {
        if (m_pBlock) VirtualFreeEx(m_hProcess, m_pBlock, 0, MEM_RELEASE);
    }
    CRemoteMemory(const CRemoteMemory&) = delete;
    CRemoteMemory& operator=(const CRemoteMemory&) = delete;

    explicit operator bool() const { return m_pBlock != nullptr; }
    void* Get() const { return m_pBlock; }
    BOOL Write(const void* pData, SIZE_T nSize) const {
        return WriteProcessMemory(m_hProcess, m_pBlock, pData, nSize, nullptr);
    }
    BOOL Read(void* pData, SIZE_T nSize) const {
        return ReadProcessMemory(m_hProcess, m_pBlock, pData, nSize, nullptr);
    }

private:
    HANDLE m_hProcess;
    void* m_pBlock;
};
