#pragma once
// The host's podium, on levels that use one. Empty until the service is written.

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class C_HostStation : public CxPauseResume, public C_ControlID {
public:
  C_HostStation() : C_ControlID(6) {}
  void Clear() {}
};
