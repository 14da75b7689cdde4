#pragma once
// An edit field of the engine's own look: black text on a white well with
// a sunken frame, the selection white on navy, a black caret.

#include "ui/CxEditText.h"

class CxCommonEdit : public CxEditText {
public:
  static constexpr int kSize = 12;

  CxCommonEdit();
  /// Also makes the caret, as high as the field's text line.
  int Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) override;
  int Draw(CxRenderTarget* target, const CxRect& clip) override;
};
