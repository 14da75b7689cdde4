#include "platform/null/NullClock.h"

// 2008-03-17 10:39:11 UTC: any fixed moment will do.
NullClock::NullClock(uint32_t start, uint32_t frameStep)
    : m_ticks(start), m_frameStep(frameStep), m_wallTime(1205750351) {}
