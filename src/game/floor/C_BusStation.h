#pragma once
// Where the host leaves dirty dishes. Empty until the service is written.

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class C_BusStation : public CxPauseResume, public C_ControlID {
public:
  C_BusStation() : C_ControlID(7) {}
  void Clear() {}
};
