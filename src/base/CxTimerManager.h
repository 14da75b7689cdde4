#pragma once
// The one timer manager: exists exactly while at least one timer callback
// exists, and polls them all once per frame as a main-loop hook. It owns
// itself: made by the first Add, deleted (by Destroy) when the last timer
// goes. Never a static object, so nothing of it runs at program exit.

#include "base/CxMainLoopHook.h"
#include "core/CxDynamicArray.h"

class CxTimerCallBack;

class CxTimerManager : public CxMainLoopHook {
public:
  static void Add(CxTimerCallBack* timer);
  static void Remove(CxTimerCallBack* timer);
  /// The manager, or nullptr while no timer callback exists.
  static CxTimerManager* Get();

  void OnMainLoop() override;
  int TimerCount() const { return m_timers.Count(); }

private:
  CxTimerManager() = default;
  /// Forgets the one manager and deletes it; nothing of it is touched after.
  void Destroy();
  CxDynamicArray<CxTimerCallBack*> m_timers;  // borrowed: each timer removes itself
  bool m_inPass = false;
  bool m_deletePending = false;
};
