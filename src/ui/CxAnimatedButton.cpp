/*
 * Restarts the button's own animation at the action matching each state the button is set to.
 */
#include "ui/CxAnimatedButton.h"

CxAnimatedButton::CxAnimatedButton() { m_animation.SetDisplayObject(this); }

CxAnimatedButton::~CxAnimatedButton() { m_animation.Stop(); }

int CxAnimatedButton::SetButtonState(int state) {
  if (state < 0 || state >= kStateCount) return CxButton::SetButtonState(state);
  const std::shared_ptr<const bool> alive = AliveToken();
  const int result = CxButton::SetButtonState(state);
  // The base call may notify a listener that deletes the button.
  if (!*alive) return result;
  m_animation.Stop();
  m_animation.Start(state);
  return result;
}
