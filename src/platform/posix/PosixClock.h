#pragma once
// The real clock: CLOCK_MONOTONIC in milliseconds, cut to 32 bits like an
// uptime counter (it wraps after 49.7 days, as the engine expects).

#include "base/CxClock.h"

class PosixClock final : public CxClock {
public:
  uint32_t Ticks() override;
  void Sleep(uint32_t ms) override;
  std::time_t WallTime() override;
};
