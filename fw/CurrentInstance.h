// CCurrentInstance<T>: remembers the last constructed object of type T until it is destroyed,
// for code that reaches a process-wide object through a function instead of a global
// variable (the run's contexts). Not thread-safe: objects are made and destroyed on one thread.
#pragma once

#include <cassert>

template <typename T>
class CCurrentInstance {
public:
    explicit CCurrentInstance(T* pInstance) : m_pInstance(pInstance) { s_pCurrent = pInstance; }
    ~CCurrentInstance() {
        if (s_pCurrent == m_pInstance) s_pCurrent = nullptr;
    }
    CCurrentInstance(const CCurrentInstance&) = delete;
    CCurrentInstance& operator=(const CCurrentInstance&) = delete;

    // Whether an object of type T exists now (code that also runs without one asks first).
    static bool Exists() { return s_pCurrent != nullptr; }
    static T& Get() {
        assert(s_pCurrent && "no instance was constructed");
        return *s_pCurrent;
    }

private:
    T* m_pInstance;
    static inline T* s_pCurrent = nullptr;
};
