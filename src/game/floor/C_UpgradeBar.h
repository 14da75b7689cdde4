#pragma once
// The floor-upgrade meter and its choices. Inactive (state 0) until the
// upgrades are written.

#include "game/C_HeartlineControl.h"

class C_UpgradeBar : public C_ControlID {
public:
  static constexpr int kFullMeter = 465;
  C_UpgradeBar() : C_ControlID(12) {}
  bool IsInactive() const { return m_state == 0; }
  int GetState() const { return m_state; }
  /// Sets the meter value unless the bar is inactive.
  void SetMeter(int value) {
    if (!IsInactive()) m_meter = value;
  }
  int GetMeter() const { return m_meter; }
  void Update(int elapsedMs) { (void)elapsedMs; }
  void Clear() {}

private:
  int m_state = 0;
  int m_meter = 0;
};
