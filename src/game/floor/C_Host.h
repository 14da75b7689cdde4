#pragma once
// Pippa, the host: walks a queue of destinations across the floor. Until
// her walking is written she stands still and takes no destination.

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class CxDisplayObject;

class C_Host : public CxPauseResume, public C_ControlID {
public:
  C_Host() : C_ControlID(2) {}
  /// Queues a destination (a table, an item, a station); false when refused.
  bool QueueTarget(CxDisplayObject* target) {
    (void)target;
    return false;
  }
  /// One room tick of walking.
  void Step(int elapsedMs) { (void)elapsedMs; }
  /// Between rounds: the queue goes, and every carried item but dirty dishes and gifts.
  void DropQueue() {}
  void Clear() {}
};
