#include "base/CxClock.h"

#include <chrono>
#include <thread>

namespace {

// Used until a platform installs its own: portable, real time.
class SteadyClock final : public CxClock {
public:
  uint32_t Ticks() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Offset so the counter is never 0 near start: tick 0 means "not running".
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + 1000u;
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  std::time_t WallTime() override { return std::time(nullptr); }
};

SteadyClock g_steadyClock;
CxClock* g_clock = &g_steadyClock;

}  // namespace

CxClock& ElkClock() { return *g_clock; }

void ElkSetClock(CxClock* clock) { g_clock = clock ? clock : &g_steadyClock; }

CxClockMeasurement::CxClockMeasurement() { ElkClock().BeginMeasurement(); }
CxClockMeasurement::~CxClockMeasurement() { ElkClock().EndMeasurement(); }
