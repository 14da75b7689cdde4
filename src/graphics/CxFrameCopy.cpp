#include "graphics/CxFrameCopy.h"

#include "graphics/CxDrawSurface.h"

void CxFrameCopy::Reset(int width, int height) {
  m_width = width;
  m_height = height;
  m_pixels.assign(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0), 0u);
}

void CxFrameCopy::Copy(CxDrawSurface& back, const CxRect* rects, int count) {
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
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : m_pixels) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (pixel >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}
