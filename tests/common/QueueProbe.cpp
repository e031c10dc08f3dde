#include "tests/common/QueueProbe.h"

#include "tests/common/Wait.h"

#include <atomic>

namespace {

// Counted on the watched thread, read on the test's. One probe at a time watches a thread.
std::atomic<int> g_nButtonReleases{0};
std::atomic<int> g_nMarks{0};

UINT MarkMessage() {
    static const UINT s_nMessage = RegisterWindowMessageW(L"DlvTestQueueMark");
    return s_nMessage;
}

LRESULT CALLBACK GetMessageProc(int nCode, WPARAM wParam, LPARAM lParam) {
    if (nCode == HC_ACTION && wParam == PM_REMOVE) {
        const auto* pMsg = reinterpret_cast<const MSG*>(lParam);
        if (pMsg->message == WM_LBUTTONUP) ++g_nButtonReleases;
        if (pMsg->message == MarkMessage()) ++g_nMarks;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

}  // namespace

CQueueProbe::CQueueProbe(HWND hWnd)
    : m_hWnd(hWnd),
      m_hHook(SetWindowsHookExW(WH_GETMESSAGE, GetMessageProc, nullptr, GetWindowThreadProcessId(hWnd, nullptr))) {}

CQueueProbe::~CQueueProbe() {
    if (m_hHook) UnhookWindowsHookEx(m_hHook);
}

int CQueueProbe::PostMark() {
    const int nBefore = g_nMarks;
    return m_hHook && PostMessageW(m_hWnd, MarkMessage(), 0, 0) ? nBefore : -1;
}

bool CQueueProbe::MarkTaken(int nMark) {
    return nMark >= 0 && g_nMarks > nMark;
}

bool CQueueProbe::PostMarkAndWait() {
    const int nMark = PostMark();
    return nMark >= 0 && WaitUntil([nMark] { return MarkTaken(nMark); });
}

bool CQueueProbe::Settle() {
    // The first mark is taken once what was posted before it was handled; the second once
    // what that handling posted (it queued before the second mark) was handled too.
    return m_hHook && PostMarkAndWait() && PostMarkAndWait();
}

bool CQueueProbe::Click(POINT ptScreen) {
    if (!m_hHook) return false;
    SetCursorPos(ptScreen.x, ptScreen.y);
    if (!WaitUntil([ptScreen] {
            POINT pt = {};
            return GetCursorPos(&pt) && pt.x == ptScreen.x && pt.y == ptScreen.y;
        }))
        return false;
    const int nBefore = g_nButtonReleases;
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    if (SendInput(2, inputs, sizeof(INPUT)) != 2) return false;
    // Input comes after posted messages: the marks are posted only once the release was taken.
    return WaitUntil([nBefore] { return g_nButtonReleases > nBefore; }) && Settle();
}

bool SettleThreadOf(HWND hWnd) {
    CQueueProbe probe(hWnd);
    return probe.Settle();
}
