#include "base/CxTimerManager.h"

#include "base/CxClock.h"
#include "base/CxTimer.h"

namespace {
CxTimerManager* g_manager = nullptr;  // owns itself; see Destroy
}

CxTimerManager* CxTimerManager::Get() { return g_manager; }

void CxTimerManager::Add(CxTimerCallBack* timer) {
  if (!g_manager) g_manager = new CxTimerManager;
  g_manager->m_deletePending = false;
  g_manager->m_timers.Add(timer);
}

void CxTimerManager::Remove(CxTimerCallBack* timer) {
  if (!g_manager) return;
  g_manager->m_timers.Remove(timer);
  if (g_manager->m_timers.Count() > 0) return;
  // The last timer may go from inside a firing: the manager then leaves at
  // the end of its own pass instead of deleting itself mid-walk.
  if (g_manager->m_inPass) {
    g_manager->m_deletePending = true;
    return;
  }
  g_manager->Destroy();
}

void CxTimerManager::Destroy() {
  g_manager = nullptr;
  delete this;  // the manager's one owner is itself
}

void CxTimerManager::OnMainLoop() {
  m_inPass = true;
  CxDynamicArrayIterator<CxTimerCallBack*> walk(m_timers);
  for (walk.First(); walk.Valid(); walk.Next()) walk.Current()->Poll(ElkClock().Ticks());
  m_inPass = false;
  if (m_deletePending && m_timers.Count() == 0) Destroy();
}
