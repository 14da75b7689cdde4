/*
 * Owns a room's timers: each active timer lives in m_timers, and a timer that is killed or
 * unloaded is handed to m_cleaner rather than deleted on the spot. m_cleaner's Clean runs on each
 * RoomUpdate and on unload.
 */
#include "app/CxGameWindow.h"

#include <algorithm>
#include <new>

CxGameWindow::~CxGameWindow() = default;

int CxGameWindow::OnRoomUnload() {
  for (std::unique_ptr<CxTimerCallBack>& timer : m_timers) m_cleaner.Add(std::move(timer));
  m_timers.clear();
  m_cleaner.Clean();
  return m_error;
}

void CxGameWindow::RoomUpdate() { m_cleaner.Clean(); }

int CxGameWindow::SetTimer(uint32_t id, uint32_t interval, uint32_t parameter) {
  // Setting an id already in use replaces that timer, so each id appears at most once in m_timers.
  KillTimer(id);
  std::unique_ptr<CxTimerCallBack> timer(new (std::nothrow) CxTimerCallBack(this, interval, parameter, id));
  if (!timer) return ReportError(kErrOutOfMemory, "Could not create a timer for room %s", GetName().c_str());
  timer->Start(CxTimer::kNoEnd);
  m_timers.push_back(std::move(timer));
  return 0;
}

void CxGameWindow::KillTimer(uint32_t id) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(),
                         [id](const std::unique_ptr<CxTimerCallBack>& t) { return t->GetId() == id; });
  if (it == m_timers.end()) return;
  std::unique_ptr<CxTimerCallBack> timer = std::move(*it);
  m_timers.erase(it);
  // Stopped now so it cannot fire again; deleted once no call can be inside it.
  timer->Stop();
  m_cleaner.Add(std::move(timer));
}

// Only active timers are searched, so pausing or resuming a killed id does nothing.
CxTimerCallBack* CxGameWindow::FindTimer(uint32_t id) const {
  for (const std::unique_ptr<CxTimerCallBack>& timer : m_timers)
    if (timer->GetId() == id) return timer.get();
  return nullptr;
}

void CxGameWindow::PauseTimer(uint32_t id) {
  if (CxTimerCallBack* timer = FindTimer(id)) timer->Pause();
}

void CxGameWindow::ResumeTimer(uint32_t id) {
  if (CxTimerCallBack* timer = FindTimer(id)) timer->Resume();
}
