#pragma once
// A button whose states are animations: action i of its animation plays
// while the button is in state i. Starting an action shows the button, so
// setting the state of a hidden animated button makes it visible.

#include "graphics/CxAnimation.h"
#include "ui/CxButton.h"

class CxAnimatedButton : public CxButton {
public:
  CxAnimatedButton();
  /// Stops the animation before the button goes.
  ~CxAnimatedButton() override;

  /// The button's work, then the animation restarts at action state.
  int SetButtonState(int state) override;
  CxAnimation* GetAnimation() { return &m_animation; }

private:
  CxAnimation m_animation;
};
