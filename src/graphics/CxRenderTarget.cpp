/*
 * Default drawing of one surface onto another. DrawAt turns a top-left position into a destination
 * rectangle the size of the source and passes it to Draw. Draw needs both the source and this
 * target to be CxDrawSurface objects and leaves the copying to the source's BlitTo.
 */
#include "graphics/CxRenderTarget.h"

#include <algorithm>
#include <climits>

#include "graphics/CxDrawSurface.h"

int CxRenderTarget::DrawAt(CxSurfaceBase* source, int x, int y, const CxRect* sourceRect, int colorKey,
                           const CxBlitParams* params) {
  auto* surface = dynamic_cast<CxDrawSurface*>(source);
  if (!surface) return kErrInvalidArgument;
  // Rectangles include both edges, so a source rectangle from left 10 to right 19 is 10 pixels
  // wide. The 64-bit sums keep extreme edges from overflowing.
  const int64_t w = sourceRect ? int64_t{sourceRect->right} - sourceRect->left + 1 : surface->GetWidth();
  const int64_t h = sourceRect ? int64_t{sourceRect->bottom} - sourceRect->top + 1 : surface->GetHeight();
  // Far-off positions saturate instead of wrapping; they are clipped away anyway.
  auto edge = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const CxRect dest{x, y, edge(int64_t{x} + w - 1), edge(int64_t{y} + h - 1)};
  return Draw(source, &dest, sourceRect, colorKey, params);
}

int CxRenderTarget::Draw(CxSurfaceBase* source, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                         const CxBlitParams* params) {
  auto* surface = dynamic_cast<CxDrawSurface*>(source);
  auto* target = dynamic_cast<CxDrawSurface*>(this);
  if (!surface || !target) return kErrInvalidArgument;
  return surface->BlitTo(target, destRect, sourceRect, colorKey, params);
}
