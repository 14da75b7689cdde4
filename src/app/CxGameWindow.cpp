#include "app/CxGameWindow.h"

#include <algorithm>
#include <new>

CxGameWindow::~CxGameWindow() {
  for (CxTimerCallBack* timer : m_timers) delete timer;
}

int CxGameWindow::OnRoomUnload() {
  for (CxTimerCallBack* timer : m_timers) m_cleaner.Add(timer);
  m_timers.clear();
  m_cleaner.Clean();
  return m_error;
}

void CxGameWindow::RoomUpdate() { m_cleaner.Clean(); }

int CxGameWindow::SetTimer(uint32_t id, uint32_t interval, uint32_t parameter) {
  KillTimer(id);
  auto* timer = new (std::nothrow) CxTimerCallBack(this, interval, parameter, id);
  if (!timer) return ReportError(kErrOutOfMemory, "Could not create a timer for room %s", GetName().c_str());
  timer->Start(CxTimer::kNoEnd);
  m_timers.push_back(timer);
  return 0;
}

void CxGameWindow::KillTimer(uint32_t id) {
  auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](CxTimerCallBack* t) { return t->GetId() == id; });
  if (it == m_timers.end()) return;
  CxTimerCallBack* timer = *it;
  m_timers.erase(it);
  // Stopped now so it cannot fire again; deleted once no call can be inside it.
  timer->Stop();
  m_cleaner.Add(timer);
}

CxTimerCallBack* CxGameWindow::FindTimer(uint32_t id) const {
  for (CxTimerCallBack* timer : m_timers)
    if (timer->GetId() == id) return timer;
  return nullptr;
}

void CxGameWindow::PauseTimer(uint32_t id) {
  if (CxTimerCallBack* timer = FindTimer(id)) timer->Pause();
}

void CxGameWindow::ResumeTimer(uint32_t id) {
  if (CxTimerCallBack* timer = FindTimer(id)) timer->Resume();
}
