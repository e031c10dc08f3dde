// BoxAnswerer: answers the message boxes this process shows, in turn, while code under test
// runs, and keeps the texts they showed.
#pragma once

#include "fw/String.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class BoxAnswerer {
public:
    // The buttons to press (IDYES, IDNO, ...), one per box; boxes beyond the list get IDOK.
    explicit BoxAnswerer(std::vector<int> arrAnswers);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Every text of the boxes seen so far.
    std::vector<CString> Texts();
    // The number of boxes answered so far.
    size_t Answered() const { return m_nAnswered; }

private:
    void Run();

    std::vector<int> m_arrAnswers;
    std::vector<CString> m_arrTexts;
    std::mutex m_mutex;
    std::atomic<size_t> m_nAnswered{0};
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};
