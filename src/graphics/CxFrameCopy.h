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
  /// Copies the rectangles (clipped to the picture) from back: whole rows
  /// at 32 bits, through a table of the 16-bit layout's colours at 16.
  void Copy(CxDrawSurface& back, const CxRect* rects, int count);
  /// The same, pixel by pixel through the surface's GetPixel and GetColor:
  /// the obviously right routine the tests hold Copy to.
  void CopyReference(CxDrawSurface& back, const CxRect* rects, int count);
  /// 64-bit FNV-1a hash of the picture (its 0xAARRGGBB values, low byte first).
  uint64_t Hash() const;
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;
  // Colours of every 16-bit value of one layout, made on first use.
  std::vector<uint32_t> m_table16;
  int m_table16Format = -1;
};
