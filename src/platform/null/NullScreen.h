#pragma once
// A screen that only remembers what it was asked to show: how often, which
// rectangles, and a copy of the presented pixels for frame hashes.

#include <cstdint>
#include <vector>

#include "graphics/CxFrameCopy.h"
#include "graphics/CxScreenPort.h"

class NullScreen final : public CxScreenPort {
public:
  bool Open(int width, int height, int depth, bool fullScreen) override;
  void Close() override { m_open = false; }
  void Present(CxDrawSurface& back, const CxRect* rects, int count) override;
  /// Only once SetColorCursorsAvailable: keeps a copy of the pointer's picture.
  bool SetColorCursor(const CxDrawSurface* picture, const CxPoint& hotSpot) override;

  bool IsOpen() const { return m_open; }
  bool IsFullScreen() const { return m_fullScreen; }
  int PresentCount() const { return m_presents; }
  const std::vector<CxRect>& LastRects() const { return m_lastRects; }
  /// 64-bit FNV-1a hash of the presented picture (32-bit ARGB rows).
  uint64_t FrameHash() const { return m_frame.Hash(); }
  /// The presented picture as 0xAARRGGBB values, row by row.
  const std::vector<uint32_t>& Frame() const { return m_frame.Pixels(); }
  int Width() const { return m_frame.Width(); }
  int Height() const { return m_frame.Height(); }

  /// Headless screens have no platform pointer unless a test gives them one.
  void SetColorCursorsAvailable(bool available) { m_colorCursors = available; }
  /// The platform pointer's picture as 0xAARRGGBB rows (empty: hidden).
  const std::vector<uint32_t>& ColorCursor() const { return m_cursor; }
  CxSize ColorCursorSize() const { return m_cursorSize; }
  CxPoint ColorCursorHotSpot() const { return m_cursorHotSpot; }
  int ColorCursorChanges() const { return m_cursorChanges; }

private:
  bool m_open = false;
  bool m_fullScreen = false;
  int m_presents = 0;
  std::vector<CxRect> m_lastRects;
  CxFrameCopy m_frame;
  bool m_colorCursors = false;
  std::vector<uint32_t> m_cursor;
  CxSize m_cursorSize;
  CxPoint m_cursorHotSpot;
  int m_cursorChanges = 0;
};
