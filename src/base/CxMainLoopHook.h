#pragma once
// Services that want a turn every frame (the timer manager among them)
// derive from this: construction registers the hook, destruction removes
// it. While any hook exists one idle function runs them all in order.

class CxMainLoopHook {
public:
  CxMainLoopHook();
  virtual ~CxMainLoopHook();
  CxMainLoopHook(const CxMainLoopHook&) = delete;
  CxMainLoopHook& operator=(const CxMainLoopHook&) = delete;

  virtual void OnMainLoop() = 0;

  static int HookCount();
};
