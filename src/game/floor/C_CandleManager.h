#pragma once
// The venue's candles, lit by the host for a mood bonus. Empty until the
// candles are written.

#include "game/C_HeartlineControl.h"

class C_CandleManager : public C_ControlID {
public:
  C_CandleManager() : C_ControlID(11) {}
  /// Adds a candle at (x, y) burning for durationMs once lit.
  void AddCandle(int x, int y, int durationMs) {
    (void)x;
    (void)y;
    (void)durationMs;
  }
  void Update(int elapsedMs) { (void)elapsedMs; }
  void Clear() {}
};
