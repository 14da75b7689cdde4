#pragma once
// Numbered repeating timers a room may start and cancel: each firing
// notifies the timer service's target with (event id, event).

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxPauseResume.h"
#include "base/CxTimer.h"
#include "game/C_HeartlineControl.h"

/// One numbered timer: fires every period ms until it has fired its limit
/// of times (−1: forever). −2 marks it finished; it is deleted at its next
/// firing.
class C_TimerEvent : public CxTimerCallBack {
public:
  static constexpr int kForever = -1;
  static constexpr int kFinished = -2;
  C_TimerEvent(CxTimerListener* listener, int id, uint32_t period, int limit)
      : CxTimerCallBack(listener, period), m_eventId(id), m_limit(limit) {}
  int GetEventId() const { return m_eventId; }
  int GetLimit() const { return m_limit; }
  int GetTimesFired() const { return m_fired; }
  bool IsFinished() const { return m_limit == kFinished; }
  void Finish() { m_limit = kFinished; }
  /// Counts a firing; finished when the limit is reached.
  void CountFiring() {
    if (m_limit == kForever || m_limit == kFinished) return;
    if (++m_fired >= m_limit) m_limit = kFinished;
  }

private:
  int m_eventId;
  int m_limit;
  int m_fired = 0;
};

/// The timer service: owns its events.
class C_EventTimer : public C_ControlID, public CxTimerListener, public CxPauseResume {
public:
  C_EventTimer() = default;
  ~C_EventTimer() override;
  /// Adds an event and starts it at once; the event is owned here.
  C_TimerEvent* Add(int id, uint32_t periodMs, int limit);
  /// Marks the first event with id finished: it never notifies again.
  void Cancel(int id);
  /// Stops and deletes every event.
  void Clear();
  void StopAll();
  int Count() const { return static_cast<int>(m_events.size()); }
  void OnTimer(CxTimerCallBack* timer) override;
  void OnPause() override;
  void OnResume() override;

private:
  std::vector<std::unique_ptr<C_TimerEvent>> m_events;
};

class C_EventTimerOwner {
public:
  virtual ~C_EventTimerOwner() = default;
  virtual C_TimerEvent* AddTimerEvent(int id, uint32_t periodMs, int limit) { return m_eventTimer.Add(id, periodMs, limit); }
  virtual void CancelTimerEvent(int id) { m_eventTimer.Cancel(id); }
  virtual void ClearTimerEvents() { m_eventTimer.Clear(); }
  virtual void StopTimerEvents() { m_eventTimer.StopAll(); }
  virtual void PauseTimerEvents() { m_eventTimer.Pause(); }
  virtual void ResumeTimerEvents() { m_eventTimer.Resume(); }
  C_EventTimer& GetEventTimer() { return m_eventTimer; }

private:
  C_EventTimer m_eventTimer;
};
