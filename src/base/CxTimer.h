#pragma once
// Millisecond timers on the platform tick counter that can be paused and
// resumed without losing time, and timer callbacks fired once per frame by
// the timer manager.

#include <cstdint>

#include "base/CxPauseResume.h"

class CxTimerCallBack;

/// Told when a timer callback fires.
class CxTimerListener {
public:
  virtual ~CxTimerListener() = default;
  virtual void OnTimer(CxTimerCallBack* timer) = 0;
};

class CxTimer : public CxPauseResume {
public:
  static constexpr uint32_t kNoEnd = 0xFFFFFFFFu;

  /// Restarts the timer; duration kNoEnd runs without end.
  void Start(uint32_t duration);
  /// Stops the timer and returns the time it ran.
  uint32_t Stop();
  /// 0 when not running; time paused does not count.
  uint32_t Elapsed() const;
  /// Time left (negative once past the end); meaningless without an end.
  int32_t Remaining() const;
  bool IsRunning() const { return m_end != 0; }
  bool HasEnd() const { return m_end != kNoEnd; }

  void OnPause() override;
  void OnResume() override;

protected:
  uint32_t m_start = 0;
  uint32_t m_end = 0;  // 0: not running; kNoEnd: running without end
  uint32_t m_pauseTick = 0;
  uint32_t m_remainingAtPause = 0;
  bool m_pausedWhileRunning = false;  // the pause began on a running timer
};

/// A timer the timer manager watches: fires its listener every interval ms
/// (kNoEnd: only at its end) and once at its end. Joins the manager at
/// construction and leaves it at destruction.
class CxTimerCallBack : public CxTimer {
public:
  /// listener is borrowed; its owner outlives the timer or deletes it first.
  CxTimerCallBack(CxTimerListener* listener = nullptr, uint32_t interval = kNoEnd, uint32_t parameter = 0,
                  uint32_t id = 0);
  ~CxTimerCallBack() override;
  CxTimerCallBack(const CxTimerCallBack&) = delete;
  CxTimerCallBack& operator=(const CxTimerCallBack&) = delete;

  void OnPause() override;
  void OnResume() override;

  void SetListener(CxTimerListener* listener) { m_listener = listener; }
  CxTimerListener* GetListener() const { return m_listener; }
  void SetInterval(uint32_t interval) { m_interval = interval; }
  uint32_t GetInterval() const { return m_interval; }
  uint32_t GetParameter() const { return m_parameter; }
  uint32_t GetId() const { return m_id; }

  /// Counts the next interval from tick (a new timer would fire at once).
  void SetLastFire(uint32_t tick) { m_lastFire = tick; }

  /// One pass of the timer manager over this timer (at most one firing).
  void Poll(uint32_t now);

private:
  CxTimerListener* m_listener;
  uint32_t m_interval;
  uint32_t m_sinceLastFireAtPause = 0;
  uint32_t m_lastFire = 0;
  uint32_t m_parameter;
  uint32_t m_id;
};
