#pragma once
// The room's movie slot: a movie that reports as control −7 and may name the
// room state to enter once it ends.

#include "game/C_HeartlineControl.h"
#include "media/CxMovie.h"

class C_StateMovie : public CxMovie, public C_ControlID {
public:
  static constexpr int kNoState = 0xEEEE;
  static constexpr int kControlId = -7;
  C_StateMovie() : C_ControlID(kControlId) {}
  void SetStateAfter(int state) { m_stateAfter = state; }
  int GetStateAfter() const { return m_stateAfter; }

private:
  int m_stateAfter = kNoState;
};
