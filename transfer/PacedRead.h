// Reads of a response body sized to the link, so that the transfer loops look at their cancel
// and pause flags and report progress about every quarter second at any speed, while a fast
// link still moves whole blocks per read (each read costs about the same whatever its size).
// A synchronous read returns only when its buffer is full: a read asks for what has arrived
// already or, when that is less, for about a quarter second's worth at the speed the previous
// read measured, never for more than the block.
#pragma once

#include "fw/HttpFile.h"

#include <chrono>

class CPacedRead {
public:
    explicit CPacedRead(UINT nBlock) : m_nBlock(nBlock) {}

    // Reads the next piece of the body into pBuf (room for the block); 0 at its end.
    // Throws CInternetException.
    UINT Next(CHttpFile& file, void* pBuf);

private:
    using Clock = std::chrono::steady_clock;

    UINT m_nBlock;
    bool m_bStarted = false;
    Clock::time_point m_tLastRead;
    // The speed from the end of one read to the end of the next (the caller's work between
    // included, so it errs on the slow side); 0 before the second read.
    double m_dBytesPerSecond = 0;
};
