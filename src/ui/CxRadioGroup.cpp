/*
 * Treats the CxButton children of radio kind as one set: Enable and Disable pass on to each of
 * them, and when a button notification reports a press, every other radio that is not disabled and
 * not already up is set up.
 */
#include "ui/CxRadioGroup.h"

#include <vector>

#include "ui/CxButton.h"

namespace {

std::vector<CxButton*> RadioChildren(const CxDisplayObject& group) {
  std::vector<CxButton*> radios;
  for (CxDisplayObject* child : group.GetChildren()) {
    auto* button = dynamic_cast<CxButton*>(child);
    if (button && button->GetKind() == CxButton::kRadioButton) radios.push_back(button);
  }
  return radios;
}

}  // namespace

void CxRadioGroup::Enable() {
  CxSprite::Enable();
  for (CxButton* radio : RadioChildren(*this)) radio->Enable();
}

void CxRadioGroup::Disable() {
  CxSprite::Disable();
  for (CxButton* radio : RadioChildren(*this)) radio->Disable();
}

void CxRadioGroup::OnNotify(int a, int b, int c, int d) {
  if (a == CxButton::kNotifyCode && c == CxButton::kEventDown) {
    // The notifying button is found from the handle carried in b.
    CxSprite* checked = CxSprite::FromHandle(static_cast<uint32_t>(b));
    // Collected first: unchecking one reports back here while the walk runs.
    for (CxButton* radio : RadioChildren(*this)) {
      // Disabled radios keep whatever state they have.
      if (radio == checked || radio->GetButtonState() == CxButton::kStateDisabled) continue;
      if (radio->GetButtonState() != CxButton::kStateUp) radio->SetButtonState(CxButton::kStateUp);
    }
  }
  CxSprite::OnNotify(a, b, c, d);
}
