#pragma once
// The tutorial's text box: the picture "tutorial_bg.png" with a black
// status text at (12, 12), 198 × 130, in the shared status-text font.

#include "game/CStatusText.h"
#include "graphics/CxSprite.h"

class C_HintBox : public CxSprite {
public:
  static constexpr const char* kPicture = "tutorial_bg.png";
  C_HintBox();
  ~C_HintBox() override;
  /// Replaces the box's text.
  void SetHintText(const char* text) { m_text.SetText(text); }
  CStatusText& GetText() { return m_text; }

private:
  CStatusText m_text;
};
