#pragma once
// Fonts made by the font tests: bitmap-font strips drawn here, and the
// DejaVu TrueType font from Debian's fonts-dejavu-core package.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"

namespace fontkit {

constexpr uint8_t kMarker = 255;
constexpr uint8_t kInk = 7;
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kDejaVu = "<Fonts>DejaVuSans.ttf";

/// An 8-bit strip of count cells, each a marker column followed by
/// cellWidth columns; ink(character, x, y) tells which pixels are set.
/// Background 0, so the transparent value is 0.
inline std::unique_ptr<CxDrawSurface> MakeStrip(int count, int cellWidth, int height,
                                                const std::function<bool(int, int, int)>& ink) {
  auto strip = std::make_unique<CxDrawSurface>();
  strip->Create(count * (cellWidth + 1), height, 8);
  strip->FillRect(nullptr, 0);
  for (int c = 0; c < count; ++c) {
    const int left = c * (cellWidth + 1);
    strip->SetPixel(left, 0, kMarker);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < cellWidth; ++x)
        if (ink(c, x, y)) strip->SetPixel(left + 1 + x, y, kInk);
  }
  return strip;
}

/// 128 cells 6 wide and 8 high: every character but the space is a 4 × 6
/// block from (0, 1); widths are 6 whatever the character, which makes
/// layouts easy to predict.
inline std::unique_ptr<CxDrawSurface> BlockStrip() {
  return MakeStrip(128, 6, 8, [](int c, int x, int y) { return c != ' ' && x < 4 && y >= 1 && y <= 6; });
}

/// Mounts the DejaVu folder as "<Fonts>".
inline bool MountDejaVu() { return ElkNewFileSystem("<Fonts>", kDejaVuFolder) != nullptr; }

/// FNV-1a over every pixel's raw value: pins small renders.
inline uint64_t PixelHash(CxDrawSurface& surface) {
  uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < surface.GetHeight(); ++y)
    for (int x = 0; x < surface.GetWidth(); ++x) {
      uint32_t v = surface.GetPixel(x, y);
      for (int i = 0; i < 4; ++i, v >>= 8) hash = (hash ^ (v & 0xFF)) * 1099511628211ull;
    }
  return hash;
}

/// Pixels whose raw value is not background.
inline int CountNot(CxDrawSurface& surface, uint32_t background) {
  int count = 0;
  for (int y = 0; y < surface.GetHeight(); ++y)
    for (int x = 0; x < surface.GetWidth(); ++x) count += surface.GetPixel(x, y) != background;
  return count;
}

/// The bounding box of pixels that are not background (empty when none).
inline CxRect InkBox(CxDrawSurface& surface, uint32_t background) {
  CxRect box;
  for (int y = 0; y < surface.GetHeight(); ++y)
    for (int x = 0; x < surface.GetWidth(); ++x)
      if (surface.GetPixel(x, y) != background) box = CxRect::Bound(box, CxRect{x, y, x, y});
  return box;
}

}  // namespace fontkit
