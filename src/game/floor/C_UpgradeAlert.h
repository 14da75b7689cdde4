#pragma once
// The note that slides up when a floor upgrade is ready: a picture under
// the upgrade bar, shown for a while by its display timer.

#include "base/CxTimer.h"
#include "graphics/CxSprite.h"

class C_UpgradeAlert : public CxSprite {
public:
  static constexpr const char* kPicture = "upgrade_alert.png";
  CxTimer& GetDisplayTimer() { return m_displayTimer; }
  /// One tick of the slide between its shown and hidden places.
  void SlideStep() {}

private:
  CxTimer m_displayTimer;
};
