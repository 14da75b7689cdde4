/*
 * Sets up the edit field's font, colours and caret, and draws an unfilled text-field bevel over
 * the field after its text.
 */
#include "ui/CxCommonEdit.h"

#include "ui/CxBevel.h"

CxCommonEdit::CxCommonEdit() {
  SetFont(kDefaultFontHandle);
  SetPointSize(kSize);
  SetBackgroundColor(kBevelTextField.fill);
  SetHighlightColors(0xFFFFFFFFu, 0xFF000080u);
}

int CxCommonEdit::Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) {
  CxEditText::Create(x, y, width, height, parent, userValue);
  // A field taller than 8 gets a caret 6 pixels shorter, so 24 gives 18; a shorter field gets a
  // caret of its full height.
  return MakeCaret(height > 8 ? height - 6 : height, 0xFF000000u);
}

int CxCommonEdit::Draw(CxRenderTarget* target, const CxRect& clip) {
  const int result = CxEditText::Draw(target, clip);
  // Hidden fields get no frame.
  if (target && !clip.IsEmpty() && IsVisible()) {
    // The frame goes over the edges of the rendered text (the well is its background).
    CxBevel frame = kBevelTextField;
    frame.filled = false;
    const CxRect limit = LocalToScreen(clip);
    ElkDrawBevel(target, LocalToScreen(CxRect::FromSize(0, 0, GetWidth(), GetHeight())), frame, &limit);
  }
  return result;
}
