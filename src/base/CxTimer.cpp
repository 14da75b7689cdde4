/*
 * Measures elapsed and remaining time against the clock's tick count, with m_end 0 meaning
 * stopped. The pause hooks freeze these readings and shift the timer forward on resume. Callbacks
 * register with the timer manager and are polled, firing once per interval until the end.
 */
#include "base/CxTimer.h"

#include "base/CxClock.h"
#include "base/CxTimerManager.h"

void CxTimer::Start(uint32_t duration) {
  Stop();
  const uint32_t now = ElkClock().Ticks();
  m_start = now;
  // Ticks are unsigned, so the sum wraps past the counter's limit.
  m_end = duration == kNoEnd ? kNoEnd : now + duration;
  if (m_end == 0) m_end = 1;  // 0 means "not running"; one millisecond early is harmless
}

uint32_t CxTimer::Stop() {
  const uint32_t elapsed = Elapsed();
  m_start = m_end = m_pauseTick = m_remainingAtPause = 0;
  m_pausedWhileRunning = false;
  return elapsed;
}

uint32_t CxTimer::Elapsed() const {
  if (!IsRunning()) return 0;
  // While paused, elapsed time stays frozen at the pause tick.
  if (m_pausedWhileRunning) return m_pauseTick - m_start;
  return ElkClock().Ticks() - m_start;
}

int32_t CxTimer::Remaining() const {
  if (m_pausedWhileRunning) return static_cast<int32_t>(m_remainingAtPause);
  return static_cast<int32_t>(m_end - ElkClock().Ticks());
}

void CxTimer::OnPause() {
  if (!IsRunning()) return;
  m_remainingAtPause = static_cast<uint32_t>(Remaining());
  m_pauseTick = ElkClock().Ticks();
  m_pausedWhileRunning = true;
}

void CxTimer::OnResume() {
  // A timer started while paused was never frozen: nothing to shift.
  if (!IsRunning() || !m_pausedWhileRunning) return;
  const uint32_t now = ElkClock().Ticks();
  // Example: start 1000, paused at 1500, resumed at 2000 gives start 1500, so elapsed resumes at
  // 500.
  m_start += now - m_pauseTick;
  if (m_end != kNoEnd) m_end = now + m_remainingAtPause;
  m_remainingAtPause = m_pauseTick = 0;
  m_pausedWhileRunning = false;
}

CxTimerCallBack::CxTimerCallBack(CxTimerListener* listener, uint32_t interval, uint32_t parameter, uint32_t id)
    : m_listener(listener), m_interval(interval), m_parameter(parameter), m_id(id) {
  CxTimerManager::Add(this);
}

CxTimerCallBack::~CxTimerCallBack() { CxTimerManager::Remove(this); }

void CxTimerCallBack::OnPause() {
  const bool wasRunning = IsRunning();
  CxTimer::OnPause();
  m_sinceLastFireAtPause = 0;
  // Stores the time since the last firing, so the interval phase survives the pause.
  if (wasRunning && m_interval != kNoEnd) m_sinceLastFireAtPause = m_pauseTick - m_lastFire;
}

void CxTimerCallBack::OnResume() {
  const bool wasFrozen = IsRunning() && m_pausedWhileRunning;
  CxTimer::OnResume();
  if (!wasFrozen) return;
  // Resume with the same fraction of the interval left as at the pause.
  m_lastFire = m_start;
  if (m_interval != kNoEnd) m_lastFire = ElkClock().Ticks() - m_sinceLastFireAtPause;
}

// Example: interval 100, last firing at 1000: now 1050 returns and now 1100 fires. At or past
// m_end the timer stops and fires one last time.
void CxTimerCallBack::Poll(uint32_t now) {
  if (!IsRunning() || IsPaused() || !m_listener) return;
  if (now < m_end) {
    if (now - m_lastFire < m_interval) return;
    m_lastFire = now;
  } else {
    Stop();
  }
  m_listener->OnTimer(this);
}
