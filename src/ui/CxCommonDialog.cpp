/*
 * When the dialog has no picture surface, paints a raised bevel over the whole dialog in screen
 * coordinates, clipped to the screen form of clip, then leaves the rest to CxDialogBox::Draw.
 */
#include "ui/CxCommonDialog.h"

#include "ui/CxBevel.h"

int CxCommonDialog::Draw(CxRenderTarget* target, const CxRect& clip) {
  if (!GetSurface() && target && !clip.IsEmpty()) {
    const CxRect face = LocalToScreen(CxRect::FromSize(0, 0, GetWidth(), GetHeight()));
    const CxRect limit = LocalToScreen(clip);
    ElkDrawBevel(target, face, kBevelRaised, &limit);
  }
  return CxDialogBox::Draw(target, clip);
}
