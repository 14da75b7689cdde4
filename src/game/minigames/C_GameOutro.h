#pragma once
// The level's closing card: the score and what it missed or beat; its
// button hands the floor to the match phase. Empty until the outro is written.

#include "game/C_HeartlineControl.h"

class C_GameOutro : public C_ControlID {
public:
  C_GameOutro() : C_ControlID(13) {}
  /// shortfall: points missing to the pass score, or, once passed, to the
  /// expert score (never below 0).
  void Show(int score, int shortfall, bool passed) {
    m_shown = true;
    m_score = score;
    m_shortfall = shortfall;
    m_passed = passed;
  }
  void Close() { m_shown = false; }
  bool IsShown() const { return m_shown; }
  int GetShortfall() const { return m_shortfall; }

private:
  bool m_shown = false;
  int m_score = 0;
  int m_shortfall = 0;
  bool m_passed = false;
};
