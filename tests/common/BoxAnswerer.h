// CBoxAnswerer: answers the message boxes this process shows, in turn, from a thread of
// its own while the code under test waits in the box; records the texts they showed.
#pragma once

#include "fw/String.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class CBoxAnswerer {
public:
    // arrAnswers: the button pressed in each box in turn; IDOK once they are used up.
    explicit CBoxAnswerer(std::vector<int> arrAnswers);
    ~CBoxAnswerer();
    CBoxAnswerer(const CBoxAnswerer&) = delete;
    CBoxAnswerer& operator=(const CBoxAnswerer&) = delete;

    // The static texts of every box answered so far.
    std::vector<CString> Texts();
    bool Has(const wchar_t* pszText);
    size_t Answered() const { return m_nAnswered; }

private:
    void Run();

    std::vector<int> m_arrAnswers;
    std::vector<CString> m_arrTexts;
    std::mutex m_mutex;
    std::atomic<bool> m_bStop{false};
    std::atomic<size_t> m_nAnswered{0};
    std::thread m_thread;
};
