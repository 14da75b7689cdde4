#pragma once
// A container of radio buttons (CxButton of the radio kind, among its
// children) that keeps at most one of them checked: when one becomes
// checked, every other one that is not disabled is set back to state 0.
// Every notification then goes on to the parent.

#include "graphics/CxSprite.h"

class CxRadioGroup : public CxSprite {
public:
  /// Applied to every radio button among the children as well.
  void Enable() override;
  void Disable() override;
  void OnNotify(int a, int b, int c, int d) override;
};
