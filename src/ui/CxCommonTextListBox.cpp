/*
 * When the box has no surface, draws a text-field bevel over its area, clipped to clip, then lets
 * the list draw its rows.
 */
#include "ui/CxCommonTextListBox.h"

#include "ui/CxBevel.h"

int CxCommonTextListBox::Draw(CxRenderTarget* target, const CxRect& clip) {
  if (!GetSurface() && target && !clip.IsEmpty()) {
    const CxRect limit = LocalToScreen(clip);
    ElkDrawBevel(target, LocalToScreen(CxRect::FromSize(0, 0, GetWidth(), GetHeight())), kBevelTextField, &limit);
  }
  return CxTextListBox::Draw(target, clip);
}
