/*
 * Keeps a 0xAARRGGBB copy of chosen rectangles of a drawing surface. Copy first checks that every
 * clipped rectangle lies wholly on the surface, that the surface reports no error and that it can
 * be locked. If any check fails, the whole request goes to CopyReference, which reads each pixel
 * through GetPixel and GetColor. On the fast path, 32-bit rows are copied as raw words, 16-bit
 * layouts other than PAL12 go through a 65536-entry table rebuilt when the layout changes, and
 * other depths are decoded pixel by pixel. The loops treat right and bottom edges as inclusive.
 */
#include "graphics/CxFrameCopy.h"

#include <cstring>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"

void CxFrameCopy::Reset(int width, int height) {
  m_width = width;
  m_height = height;
  // If either side is not positive the picture is empty, so every later rectangle clips to
  // nothing.
  m_pixels.assign(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0), 0u);
}

void CxFrameCopy::Copy(CxDrawSurface& back, const CxRect* rects, int count) {
  const CxRect bounds = CxRect::FromSize(0, 0, m_width, m_height);
  // Parts beyond the surface read as value 0; the reference says how.
  const CxRect surface = CxRect::FromSize(0, 0, back.GetWidth(), back.GetHeight());
  for (int i = 0; i < count; ++i) {
    CxRect r, inside;
    // A rectangle that is only partly on the surface sends the entire call to the reference path.
    if (CxRect::Intersect(rects[i], bounds, &r) && (!CxRect::Intersect(r, surface, &inside) || inside != r))
      return CopyReference(back, rects, count);
  }
  if (back.GetError()) return CopyReference(back, rects, count);
  CxSurfaceLock lock(&back);
  if (!lock.ok()) return CopyReference(back, rects, count);
  const CxPixelView view = back.View();
  // Colours from a 12-bit palette table change with the table: no cache.
  const bool table16 = view.bpp == 16 && view.format != kPixelPal12;
  // m_table16Format starts at -1, so the first 16-bit copy always builds the table.
  if (table16 && m_table16Format != view.format) {
    m_table16.resize(65536);
    for (uint32_t raw = 0; raw < 65536; ++raw) {
      const CxArgb c = ElkDecode(view, raw);
      m_table16[raw] = (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
    }
    m_table16Format = view.format;
  }
  for (int i = 0; i < count; ++i) {
    CxRect r;
    if (!CxRect::Intersect(rects[i], bounds, &r)) continue;
    for (int y = r.top; y <= r.bottom; ++y) {
      uint32_t* out = m_pixels.data() + static_cast<size_t>(y) * m_width + r.left;
      const uint8_t* row = view.bits + static_cast<ptrdiff_t>(y) * view.pitch;
      if (view.bpp == 32) {
        std::memcpy(out, row + 4 * r.left, static_cast<size_t>(r.Width()) * 4);
      } else if (table16) {
        // Each 16-bit pixel is read as two bytes, low byte first, and used as the table index.
        for (int x = r.left; x <= r.right; ++x) *out++ = m_table16[row[2 * x] | (row[2 * x + 1] << 8)];
      } else {
        for (int x = r.left; x <= r.right; ++x) {
          const CxArgb c = ElkDecode(view, ElkReadRaw(view, x, y));
          *out++ = (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
        }
      }
    }
  }
}

void CxFrameCopy::CopyReference(CxDrawSurface& back, const CxRect* rects, int count) {
  const CxRect bounds = CxRect::FromSize(0, 0, m_width, m_height);
  for (int i = 0; i < count; ++i) {
    CxRect r;
    if (!CxRect::Intersect(rects[i], bounds, &r)) continue;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        m_pixels[static_cast<size_t>(y * m_width + x)] = back.GetColor(back.GetPixel(x, y));
  }
}

uint64_t CxFrameCopy::Hash() const {
  // Starts from the 64-bit FNV offset basis, so an empty picture hashes to this value.
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : m_pixels) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (pixel >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}
