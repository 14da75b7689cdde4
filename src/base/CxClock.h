#pragma once
// Port: the platform's millisecond tick counter, sleep and wall clock.
// Backends: posix (CLOCK_MONOTONIC) and null (a clock that moves only when
// told, so tests and fixed-step runs are deterministic).

#include <cstdint>
#include <ctime>

class CxClock {
public:
  virtual ~CxClock() = default;
  /// Milliseconds since an arbitrary start, wrapping at 2^32. Never 0 in
  /// practice: the engine reads tick 0 as "not running".
  virtual uint32_t Ticks() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  /// Seconds since the epoch: the default random seed, screenshot names.
  virtual std::time_t WallTime() = 0;
  /// Called once per main-loop iteration; a fixed-step clock advances here.
  virtual void OnFrame() {}
  /// A measurement ("how much work fits in N ms") starts or ends. A clock
  /// that only moves between frames would never end one: such clocks let
  /// each read inside it cost 1 ms, so the result is the same every run.
  /// Real clocks ignore it. Measurements nest.
  virtual void BeginMeasurement() {}
  virtual void EndMeasurement() {}
};

/// A measurement on the clock in use for the scope's life.
class CxClockMeasurement {
public:
  CxClockMeasurement();
  ~CxClockMeasurement();
  CxClockMeasurement(const CxClockMeasurement&) = delete;
  CxClockMeasurement& operator=(const CxClockMeasurement&) = delete;
};

/// The clock in use; main() or a test installs it before the entry function.
CxClock& ElkClock();
/// Borrows clock (the installer owns it); nullptr restores the built-in real clock.
void ElkSetClock(CxClock* clock);
