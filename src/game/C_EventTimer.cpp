/*
 * Holds the owned timer events; each firing reaches OnTimer, which deletes a finished event or
 * notifies the target and counts the firing. Cancel only marks an event, so it is removed at its
 * next firing.
 */
#include "game/C_EventTimer.h"

#include <algorithm>

#include "base/CxClock.h"

C_EventTimer::~C_EventTimer() = default;

C_TimerEvent* C_EventTimer::Add(int id, uint32_t periodMs, int limit) {
  auto event = std::make_unique<C_TimerEvent>(this, id, periodMs, limit);
  event->Start(CxTimer::kNoEnd);
  event->SetLastFire(ElkClock().Ticks());
  // An event added while the service is paused starts paused, like the others.
  if (IsPaused()) event->Pause();
  m_events.push_back(std::move(event));
  return m_events.back().get();
}

void C_EventTimer::Cancel(int id) {
  // Only the first unfinished event with the id is marked; duplicates stay live.
  for (auto& event : m_events)
    if (event->GetEventId() == id && !event->IsFinished()) {
      event->Finish();
      return;
    }
}

void C_EventTimer::Clear() {
  for (auto& event : m_events) event->Stop();
  m_events.clear();
}

void C_EventTimer::StopAll() {
  for (auto& event : m_events) event->Stop();
}

void C_EventTimer::OnTimer(CxTimerCallBack* timer) {
  auto it = std::find_if(m_events.begin(), m_events.end(), [timer](const auto& e) { return e.get() == timer; });
  // A callback from a timer this service no longer holds is ignored.
  if (it == m_events.end()) return;
  C_TimerEvent* event = it->get();
  if (event->IsFinished()) {
    // Safe here: the timer touches nothing of itself after telling its listener.
    event->Stop();
    m_events.erase(it);
    return;
  }
  // The event's pointer travels as the data argument.
  Notify(event->GetEventId(), reinterpret_cast<intptr_t>(event));
  // The target may have cleared or cancelled events meanwhile.
  for (auto& live : m_events)
    if (live.get() == event) event->CountFiring();
}

void C_EventTimer::OnPause() {
  for (auto& event : m_events) event->Pause();
}

void C_EventTimer::OnResume() {
  for (auto& event : m_events) event->Resume();
}
