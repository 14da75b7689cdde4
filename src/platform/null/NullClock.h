#pragma once
// A clock that moves only when told: by Advance, by Sleep, and by the fixed
// step at every main-loop iteration. Wall time is fixed, so default seeds,
// screenshot names and file dates repeat from run to run.

#include "base/CxClock.h"

class NullClock final : public CxClock {
public:
  /// Starts away from 0, which the engine reads as "timer not running".
  explicit NullClock(uint32_t start = 0x00100000u, uint32_t frameStep = 0);

  /// Inside a measurement each read moves the clock 1 ms.
  uint32_t Ticks() override { return m_measuring > 0 ? m_ticks++ : m_ticks; }
  void Sleep(uint32_t ms) override { m_ticks += ms; }
  std::time_t WallTime() override { return m_wallTime; }
  void OnFrame() override { m_ticks += m_frameStep; }
  void BeginMeasurement() override { ++m_measuring; }
  void EndMeasurement() override {
    if (m_measuring > 0) --m_measuring;
  }

  void Advance(uint32_t ms) { m_ticks += ms; }
  void SetTicks(uint32_t ticks) { m_ticks = ticks; }
  void SetFrameStep(uint32_t ms) { m_frameStep = ms; }
  void SetWallTime(std::time_t time) { m_wallTime = time; }

private:
  uint32_t m_ticks;
  uint32_t m_frameStep;
  std::time_t m_wallTime;
  int m_measuring = 0;
};
