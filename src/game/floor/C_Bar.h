#pragma once
// A counter where items wait for the host: the bar (drinks and food) and
// the shop (gifts). Empty until the service is written.

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class C_Bar : public CxPauseResume, public C_ControlID {
public:
  /// controlId: 4 for the bar, 5 for the shop.
  explicit C_Bar(int controlId) : C_ControlID(controlId) {}
  /// Removes every item on the counter.
  void Empty() {}
  void Clear() {}
};
