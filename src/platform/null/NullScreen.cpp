#include "platform/null/NullScreen.h"

bool NullScreen::Open(int width, int height, int depth, bool fullScreen) {
  m_open = width > 0 && height > 0;
  m_fullScreen = fullScreen;
  m_frame.Reset(width, height);
  return m_open;
}

void NullScreen::Present(CxDrawSurface& back, const CxRect* rects, int count) {
  ++m_presents;
  m_lastRects.assign(rects, rects + count);
  m_frame.Copy(back, rects, count);
}
