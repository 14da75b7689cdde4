#pragma once
// The one timer manager: exists exactly while at least one timer callback
// exists, and polls them all once per frame as a main-loop hook.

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
  CxDynamicArray<CxTimerCallBack*> m_timers;  // borrowed: each timer removes itself
  bool m_inPass = false;
  bool m_deletePending = false;
};
