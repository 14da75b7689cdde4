#pragma once
// A copy of the pixels a screen was asked to present, kept as 0xAARRGGBB
// values row by row, with a hash of the whole picture. Screens that must
// remember what they showed (the null screen, the game's frame capture)
// keep one.

#include <cstdint>
#include <vector>

#include "core/CxRect.h"

class CxDrawSurface;

class CxFrameCopy {
public:
  /// A black picture of width × height (empty unless both are positive).
  void Reset(int width, int height);
  /// Copies the rectangles (clipped to the picture) from back.
  void Copy(CxDrawSurface& back, const CxRect* rects, int count);
  /// 64-bit FNV-1a hash of the picture (its 0xAARRGGBB values, low byte first).
  uint64_t Hash() const;
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;
};
