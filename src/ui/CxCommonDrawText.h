#pragma once
// A text of the engine's own look: the default font at its own size (12).

#include "graphics/CxDrawText.h"

class CxCommonDrawText : public CxDrawText {
public:
  static constexpr int kSize = 12;

  CxCommonDrawText() {
    SetFont(kDefaultFontHandle);
    SetPointSize(kSize);
  }
};
