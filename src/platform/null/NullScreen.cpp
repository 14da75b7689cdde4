/*
 * Records screen calls instead of drawing: it counts presents, keeps the last rectangles, copies
 * their pixels into the frame copy and keeps a color copy of the cursor picture.
 */
#include "platform/null/NullScreen.h"

#include "graphics/CxDrawSurface.h"

bool NullScreen::Open(int width, int height, int depth, bool fullScreen) {
  m_open = width > 0 && height > 0;
  m_fullScreen = fullScreen;
  m_frame.Reset(width, height);
  return m_open;
}

void NullScreen::Present(CxDrawSurface& back, const CxRect* rects, int count) {
  ++m_presents;
  // Only the rectangles of the latest Present are kept.
  m_lastRects.assign(rects, rects + count);
  m_frame.Copy(back, rects, count);
}

bool NullScreen::SetColorCursor(const CxDrawSurface* picture, const CxPoint& hotSpot) {
  if (!m_colorCursors) return false;
  ++m_cursorChanges;
  m_cursor.clear();
  m_cursorSize = CxSize{};
  m_cursorHotSpot = hotSpot;
  // A null picture counts as a change and leaves the kept picture empty, meaning hidden.
  if (!picture) return true;
  auto* source = const_cast<CxDrawSurface*>(picture);
  m_cursorSize = source->GetSize();
  // Pixels are stored row by row, each converted through GetColor.
  for (int y = 0; y < m_cursorSize.height; ++y)
    for (int x = 0; x < m_cursorSize.width; ++x) m_cursor.push_back(source->GetColor(source->GetPixel(x, y)));
  return true;
}
