// The answering thread: waits for a dialog of this process, reads it, presses the next button.
#include "tests/common/BoxAnswerer.h"

#include "tests/common/DialogProbe.h"

BoxAnswerer::BoxAnswerer(std::vector<int> arrAnswers) : m_arrAnswers(std::move(arrAnswers)) {
    m_thread = std::thread([this] { Run(); });
}

BoxAnswerer::~BoxAnswerer() {
    m_bStop = true;
    m_thread.join();
}

std::vector<CString> BoxAnswerer::Texts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrTexts;
}

void BoxAnswerer::Run() {
    while (!m_bStop) {
        const HWND hBox = WaitForDialog(GetCurrentProcessId(), L"#32770", 50);
        if (!hBox) continue;
        const DialogTexts texts = ReadDialog(hBox);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const CString& strText : texts.arrTexts) m_arrTexts.push_back(strText);
        }
        const size_t nIndex = m_nAnswered;
        PressButton(hBox, nIndex < m_arrAnswers.size() ? m_arrAnswers[nIndex] : IDOK);
        ++m_nAnswered;
        while (!m_bStop && IsWindow(hBox)) Sleep(20);
    }
}
