#pragma once
// One decoded movie frame in a form independent of any surface (8-bit
// indices with their palette, or 32-bit BGRA), written into surfaces of
// every depth and layout, and compared tile by tile with the frame before it
// so that only the changed parts of a surface are rewritten and redrawn.

#include <cstdint>
#include <vector>

#include "core/CxRect.h"

class CxDrawSurface;

struct MoviePicture {
  int width = 0;
  int height = 0;
  bool indexed = false;          // pixels are palette indices, else 0xAARRGGBB values
  std::vector<uint8_t> pixels;   // indexed: width × height bytes; else width × height × 4
  uint32_t palette[256] = {};    // 0xAARRGGBB, indexed pictures only

  int BytesPerPixel() const { return indexed ? 1 : 4; }
  int Pitch() const { return width * BytesPerPixel(); }
  /// Sizes the buffer for width × height of the kind given.
  void Reset(int w, int h, bool isIndexed);
  /// Whether any pixel has alpha below 255.
  bool HasTranslucency() const;
};

/// Side of the square tiles compared between frames.
constexpr int kMovieTileSize = 16;

/// The rectangles (frame coordinates, inclusive) where now differs from
/// before: runs of changed tiles along each tile row. A different size or
/// kind, or a changed palette, gives the whole frame.
std::vector<CxRect> ElkMovieChangedRects(const MoviePicture& before, const MoviePicture& now);

/// Writes the parts rects (frame coordinates) of picture into surface at
/// (x, y), converting to the surface's depth and layout; an 8-bit surface
/// takes an indexed picture's indices and palette as they are. False when
/// the surface's pixels cannot be had.
bool ElkWriteMoviePicture(const MoviePicture& picture, CxDrawSurface* surface, int x, int y,
                          const std::vector<CxRect>& rects);
