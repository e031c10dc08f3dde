#include "transfer/PacedRead.h"

#include <algorithm>

namespace {

// What a read should take at most, waiting included.
constexpr double kReadSeconds = 0.25;

}  // namespace

UINT CPacedRead::Next(CHttpFile& file, void* pBuf) {
    const DWORD dwAvailable = file.QueryDataAvailable();
    // Nothing available means the end of the body; the read then confirms it without waiting.
    if (dwAvailable == 0) return file.Read(pBuf, m_nBlock);
    const double dPaced = m_dBytesPerSecond * kReadSeconds;
    const UINT nPaced = dPaced >= m_nBlock ? m_nBlock : static_cast<UINT>(dPaced);
    const UINT nWant = std::min(m_nBlock, std::max<UINT>(dwAvailable, nPaced));

    const UINT nRead = file.Read(pBuf, nWant);
    const Clock::time_point tNow = Clock::now();
    if (m_bStarted) {
        const double dSeconds = std::chrono::duration<double>(tNow - m_tLastRead).count();
        m_dBytesPerSecond = dSeconds > 0 ? nRead / dSeconds : static_cast<double>(m_nBlock) / kReadSeconds;
    }
    m_bStarted = true;
    m_tLastRead = tNow;
    return nRead;
}
