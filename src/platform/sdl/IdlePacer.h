#pragma once
// How long the window may wait for input before the engine runs a frame
// that has nothing new to do. The engine's loop never sleeps while active
// and the window surface has no vertical sync, so without this an idle
// menu redraws as fast as the CPU allows. Waiting only when no input is
// pending keeps a stream of mouse moves flowing at full speed, and input
// that arrives during the wait ends it at once.

#include <cstdint>

class IdlePacer {
public:
  /// 0 turns pacing off.
  void SetInterval(uint32_t ms) { m_interval = ms; }
  uint32_t GetInterval() const { return m_interval; }

  /// Milliseconds to wait at tick now (wrapping arithmetic: the tick
  /// counter may roll over).
  uint32_t WaitAt(uint32_t now) const {
    if (m_interval == 0 || !m_started) return 0;
    const uint32_t since = now - m_lastIdle;
    return since < m_interval ? m_interval - since : 0;
  }

  /// An iteration found no input and went on to its frame at tick now.
  void MarkIdle(uint32_t now) {
    m_lastIdle = now;
    m_started = true;
  }

  /// The frame interval for a display refresh rate (60 Hz when unknown).
  static uint32_t IntervalForRefresh(int hertz) {
    if (hertz <= 0) hertz = 60;
    if (hertz > 1000) hertz = 1000;
    return static_cast<uint32_t>(1000 / hertz);
  }

private:
  uint32_t m_interval = 0;
  uint32_t m_lastIdle = 0;
  bool m_started = false;
};
