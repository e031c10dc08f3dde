/*
 * Runs a polling thread that finds each message box of this process, copies its static texts into
 * m_arrTexts under the mutex and presses the next scripted answer. It then waits for that box to
 * close before polling again. The destructor sets m_bStop and joins, so the thread ends after its
 * current wait.
 */
#include "tests/common/BoxAnswerer.h"

#include "tests/common/DialogProbe.h"

CBoxAnswerer::CBoxAnswerer(std::vector<int> arrAnswers) : m_arrAnswers(std::move(arrAnswers)) {
    m_thread = std::thread([this] { Run(); });
}

CBoxAnswerer::~CBoxAnswerer() {
    m_bStop = true;
    m_thread.join();
}

std::vector<CString> CBoxAnswerer::Texts() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrTexts;
}

bool CBoxAnswerer::Has(const wchar_t* pszText) {
    for (const CString& strText : Texts()) {
        if (strText == pszText) return true;
    }
    return false;
}

void CBoxAnswerer::Run() {
    while (!m_bStop) {
        const HWND hBox = WaitForDialog(GetCurrentProcessId(), L"#32770", 50);
        if (!hBox) continue;
        const DialogTexts texts = ReadDialog(hBox);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const CString& strText : texts.arrTexts) m_arrTexts.push_back(strText);
        }
        // Counted before the press: the code under test may go on as soon as the box closes.
        const size_t nIndex = m_nAnswered++;
        // With answers {IDNO}, the first box gets IDNO and every later box gets IDOK.
        PressButton(hBox, nIndex < m_arrAnswers.size() ? m_arrAnswers[nIndex] : IDOK);
        // Waiting for the box to go keeps the next poll from answering the same box twice; m_bStop
        // cuts the wait short when the answerer is destroyed.
        WaitUntil([this, hBox] { return m_bStop || !IsWindow(hBox); });
    }
}
