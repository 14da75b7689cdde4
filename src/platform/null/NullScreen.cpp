#include "platform/null/NullScreen.h"

#include "graphics/CxDrawSurface.h"

bool NullScreen::Open(int width, int height, int depth, bool fullScreen) {
  m_open = width > 0 && height > 0;
  m_fullScreen = fullScreen;
  m_width = width;
  m_height = height;
  m_frame.assign(static_cast<size_t>(width > 0 && height > 0 ? width * height : 0), 0u);
  return m_open;
}

void NullScreen::Present(CxDrawSurface& back, const CxRect* rects, int count) {
  ++m_presents;
  m_lastRects.assign(rects, rects + count);
  const CxRect bounds = CxRect::FromSize(0, 0, m_width, m_height);
  for (int i = 0; i < count; ++i) {
    CxRect r;
    if (!CxRect::Intersect(rects[i], bounds, &r)) continue;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        m_frame[static_cast<size_t>(y * m_width + x)] = back.GetColor(back.GetPixel(x, y));
  }
}

uint64_t NullScreen::FrameHash() const {
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t pixel : m_frame) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (pixel >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}
