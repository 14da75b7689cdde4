// The blitter's public entry: checks, clips in 64-bit arithmetic (so far-off
// rectangles cannot wrap), locks, then hands one resolved job to CxBlit.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/CxBlit.h"
#include "graphics/CxDrawSurface.h"

namespace {

// Rectangles here use inclusive edges held in 64 bits, so {0, 0, 9, 9} is 10 by 10 and a rectangle
// is empty once an edge pair crosses; 64 bits let edges far outside the int range be shifted and
// compared without wrapping.
struct Rect64 {
  int64_t left, top, right, bottom;
  int64_t Width() const { return right - left + 1; }
  int64_t Height() const { return bottom - top + 1; }
  bool IsEmpty() const { return right < left || bottom < top; }
};

Rect64 Widen(const CxRect& r) { return Rect64{r.left, r.top, r.right, r.bottom}; }

Rect64 Intersect(const Rect64& a, const Rect64& b) {
  return Rect64{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Only called on rectangles already clipped to a surface's bounds, so each edge fits in 32 bits.
CxRect Narrow(const Rect64& r) {
  return CxRect{static_cast<int32_t>(r.left), static_cast<int32_t>(r.top), static_cast<int32_t>(r.right),
                static_cast<int32_t>(r.bottom)};
}

// Clamps into the int32 range, so x = INT32_MAX with a width of 10 gives a right edge of INT32_MAX
// rather than a wrapped negative value.
int32_t Saturate(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int CxDrawSurface::DrawTo(CxRenderTarget* target, int x, int y, const CxRect* sourceRect, int colorKey,
                          const CxBlitParams* params) {
  // The size comes from the source rectangle when one is given, computed in 64 bits, else from the
  // whole surface; the destination keeps that size at (x, y).
  const int64_t w = sourceRect ? int64_t{sourceRect->right} - sourceRect->left + 1 : m_width;
  const int64_t h = sourceRect ? int64_t{sourceRect->bottom} - sourceRect->top + 1 : m_height;
  const CxRect dest{x, y, Saturate(x + w - 1), Saturate(y + h - 1)};
  return DrawTo(target, &dest, sourceRect, colorKey, params);
}

int CxDrawSurface::DrawTo(CxRenderTarget* target, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                          const CxBlitParams* params) {
  if (!target) return kErrInvalidArgument;
  return target->Draw(this, destRect, sourceRect, colorKey, params);
}

int CxDrawSurface::BlitTo(CxDrawSurface* dest, int x, int y, const CxRect* sourceRect, int colorKey,
                          const CxBlitParams* params) {
  const int64_t w = sourceRect ? int64_t{sourceRect->right} - sourceRect->left + 1 : m_width;
  const int64_t h = sourceRect ? int64_t{sourceRect->bottom} - sourceRect->top + 1 : m_height;
  return Blit(dest, true, x, y, x + w - 1, y + h - 1, sourceRect, colorKey, params);
}

int CxDrawSurface::BlitTo(CxDrawSurface* dest, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                          const CxBlitParams* params) {
  // Without a destination rectangle, Blit uses the source surface's bounds as the destination:
  // full size, at the origin.
  if (!destRect) return Blit(dest, false, 0, 0, 0, 0, sourceRect, colorKey, params);
  return Blit(dest, true, destRect->left, destRect->top, destRect->right, destRect->bottom, sourceRect, colorKey, params);
}

int CxDrawSurface::Blit(CxDrawSurface* dest, bool hasDest, int64_t dl, int64_t dt, int64_t dr, int64_t db,
                        const CxRect* sourceRect, int colorKey, const CxBlitParams* params) {
  const int mode = params ? params->mode : 0;
  // Each early exit returns the current error state, so a blit with nothing to do adds no error;
  // kBlitNothing does no work.
  if (!dest || m_error || dest->GetError() || mode == kBlitNothing) return m_error;
  if (!(m_flags & kCreated) || !(dest->m_flags & kCreated)) return m_error;
  // A key of -1 means use the surface's own key, and -1 there means no key at all. Other values
  // are zero-extended, so -2 becomes 4294967294 and cannot be mistaken for the -1 marker.
  const int64_t keyValue = colorKey == -1 ? m_colorKey : colorKey;
  const int64_t key = keyValue == -1 ? -1 : int64_t{static_cast<uint32_t>(keyValue)};

  const Rect64 sourceBounds{0, 0, m_width - 1, m_height - 1};
  const Rect64 destBounds{0, 0, int64_t{dest->m_width} - 1, int64_t{dest->m_height} - 1};
  Rect64 s = sourceRect ? Widen(*sourceRect) : sourceBounds;
  Rect64 d = hasDest ? Rect64{dl, dt, dr, db} : sourceBounds;
  if (s.IsEmpty() || d.IsEmpty()) return m_error;

  // Clip the destination, moving the source's edges along.
  const Rect64 dc = Intersect(d, destBounds);
  if (dc.IsEmpty()) return m_error;
  // Equal sizes map pixel for pixel: with a 10-wide destination, d = {-5 .. 14} clips to {0 .. 9},
  // and a source {0 .. 19} becomes {5 .. 14}.
  if (s.Width() == d.Width() && s.Height() == d.Height()) {
    s.left += dc.left - d.left, s.top += dc.top - d.top;
    s.right -= d.right - dc.right, s.bottom -= d.bottom - dc.bottom;
  } else {
    const double sw = static_cast<double>(s.Width()), sh = static_cast<double>(s.Height());
    const double dw = static_cast<double>(d.Width()), dh = static_cast<double>(d.Height());
    const Rect64 old = s;
    // Clip amounts are scaled by the source/destination ratio and rounded: a 10-wide source
    // stretched over d = {-10 .. 9} that loses 10 destination pixels gets s.left = 0 + 10/20*10 +
    // 0.5, which truncates to 5.
    s.left = static_cast<int64_t>(old.left + (dc.left - d.left) / dw * sw + 0.5);
    s.top = static_cast<int64_t>(old.top + (dc.top - d.top) / dh * sh + 0.5);
    // Right and bottom are measured from the far side of the last pixel, so
    // an edge that was not clipped stays where it was.
    s.right = static_cast<int64_t>(old.right + 1 - (d.right - dc.right) / dw * sw - 0.5);
    s.bottom = static_cast<int64_t>(old.bottom + 1 - (d.bottom - dc.bottom) / dh * sh - 0.5);
    if (s.IsEmpty()) return m_error;
  }
  d = dc;
  // Clip the source, moving the destination's edges by the same amounts.
  const Rect64 sc = Intersect(s, sourceBounds);
  if (sc.IsEmpty()) return m_error;
  // The destination moves by the same pixel counts the source was trimmed by, even for a scaled
  // blit.
  d.left += sc.left - s.left, d.top += sc.top - s.top;
  d.right -= s.right - sc.right, d.bottom -= s.bottom - sc.bottom;
  if (d.IsEmpty()) return m_error;
  s = sc;

  CxSurfaceLock sourceLock(this);
  CxSurfaceLock destLock(dest);
  if (!sourceLock.ok() || !destLock.ok()) return m_error;

  if (mode == kBlitCallback) {
    // Callback mode draws nothing itself; it passes the clipped rectangles and the resolved key,
    // and the int cast keeps a -1 key as -1.
    if (params->callback)
      params->callback(this, dest, Narrow(d), Narrow(s), static_cast<int>(key), params->value2, params->value3);
    return m_error;
  }

  CxBlitJob job;
  FillView(&job.src);
  dest->FillView(&job.dst);
  job.s = Narrow(s);
  job.d = Narrow(d);
  job.key = key;
  job.mode = mode;
  if (params) job.value = params->value, job.value2 = params->value2, job.value3 = params->value3;

  // Modes 17 and 18 read the mask surface; it stays locked for the blit.
  CxDrawSurface* mask = params && (mode == kBlitMask || mode == kBlitMaskedTint) ? params->mask : nullptr;
  // A mask that is absent, not created or in error becomes null here, so the unlock after the blit
  // happens only for a mask this call locked.
  if (mask && mask->IsCreated() && !mask->GetError()) mask->Lock();
  else mask = nullptr;
  // The mask's view is made only when a mask is used (blits are many and short).
  alignas(CxPixelView) unsigned char maskStorage[sizeof(CxPixelView)];
  if (mask && mask->IsLoaded() && mask->PixelsUsable()) job.mask = new (maskStorage) CxPixelView(mask->View());
  job.formula = ElkBlitFormula(job);

  if (m_bpp == 8 && dest->m_bpp == 16) {
    const int format = dest->m_pixelFormat;
    if (format == kPixel555 || format == kPixel565 || format == kPixel556 || format == kPixel655 ||
        format == kPixelBgr1555) {
      // The 8-to-16 table is cached on the source surface and rebuilt only when it is missing or
      // was built for a different 16-bit format.
      if (!m_table8to16 || m_table8to16Format != format) Build8To16Table(format);
      job.table8to16 = m_table8to16.get();
    }
  }

  // A blit within one buffer reads a copy of the source rows, so the result
  // is what the source held before the blit began.
  std::vector<uint8_t> snapshot;
  const uint8_t* srcBegin = m_pBits + static_cast<ptrdiff_t>(s.top) * m_pitch;
  const uint8_t* srcEnd = m_pBits + static_cast<ptrdiff_t>(s.bottom + 1) * m_pitch;
  const uint8_t* dstBegin = dest->m_pBits + static_cast<ptrdiff_t>(d.top) * dest->m_pitch;
  const uint8_t* dstEnd = dest->m_pBits + static_cast<ptrdiff_t>(d.bottom + 1) * dest->m_pitch;
  // The test compares byte spans of whole rows, so two rectangles in one buffer count as
  // overlapping when they share a row, even if their columns are disjoint.
  if (srcBegin < dstEnd && dstBegin < srcEnd) {
    snapshot.assign(srcBegin, srcEnd);
    // The copy holds only rows s.top to s.bottom, so the job's source is rebased to start at row
    // 0; columns are unchanged.
    job.src.bits = snapshot.data();
    job.src.height = static_cast<int>(s.Height());
    job.s.top = 0;
    job.s.bottom = static_cast<int32_t>(s.Height() - 1);
  }

  // Sizes that still match after clipping take the direct path; any difference goes through the
  // scaled blit.
  if (job.s.Width() == job.d.Width() && job.s.Height() == job.d.Height())
    ElkRunBlit(job);
  else
    ElkRunScaledBlit(job);
  if (mask) mask->Unlock();
  return m_error;
}
