#pragma once
// The dater card in the floor's corner, with the small map of the tables.
// Empty until the board and survey are written.

#include "base/CxPauseResume.h"
#include "game/C_HeartlineControl.h"

class C_Single;

class C_Survey : public CxPauseResume, public C_ControlID {
public:
  C_Survey() : C_ControlID(9) {}
  void RevealOneInterest(C_Single* dater) { (void)dater; }
  void RevealAllInterests(C_Single* dater) { (void)dater; }
  /// Every mini table recounts; the table of highlight (when any) stands out.
  void RefreshMiniTables(C_Single* highlight) { (void)highlight; }
  void Update() {}
  void Close() {}
  void Clear() {}
};
