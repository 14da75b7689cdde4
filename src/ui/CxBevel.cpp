/*
 * Draws bevels as filled one-pixel-thick rectangles through the render target, clipping each piece
 * to the optional clip rectangle.
 */
#include "ui/CxBevel.h"

#include "graphics/CxRenderTarget.h"

namespace {

uint32_t Raw(CxRenderTarget* target, uint32_t argb) {
  // Takes the three low bytes of the ARGB value, from high to low; alpha is dropped.
  return target->MakeColor(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                           static_cast<int>(argb & 0xFF));
}

void Fill(CxRenderTarget* target, const CxRect& rect, uint32_t argb, const CxRect* clip) {
  CxRect part = rect;
  if (rect.IsEmpty()) return;
  // Without a clip the whole rect is filled.
  if (clip && !CxRect::Intersect(rect, *clip, &part)) return;
  target->FillRect(&part, Raw(target, argb));
}

void Frame(CxRenderTarget* target, const CxRect& r, uint32_t topLeft, uint32_t bottomRight, const CxRect* clip) {
  if (r.IsEmpty()) return;
  Fill(target, CxRect{r.left, r.top, r.right, r.top}, topLeft, clip);
  Fill(target, CxRect{r.left, r.top, r.left, r.bottom}, topLeft, clip);
  Fill(target, CxRect{r.left, r.bottom, r.right, r.bottom}, bottomRight, clip);
  // Bottom and right are drawn last, so the top-right and bottom-left corners take the
  // bottom-right colour.
  Fill(target, CxRect{r.right, r.top, r.right, r.bottom}, bottomRight, clip);
}

}  // namespace

void ElkDrawBevel(CxRenderTarget* target, const CxRect& rect, const CxBevel& bevel, const CxRect* clip) {
  if (!target || rect.IsEmpty()) return;
  if (bevel.filled) Fill(target, rect, bevel.fill, clip);
  Frame(target, rect, bevel.outerTopLeft, bevel.outerBottomRight, clip);
  const CxRect inner{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
  Frame(target, inner, bevel.innerTopLeft, bevel.innerBottomRight, clip);
}
