/*
 * Holds the per-pixel work on movie frames: sizing a frame buffer, telling whether it has any
 * translucent pixel, finding the tiles that changed between two frames, and writing chosen
 * rectangles into a locked surface of any depth. ElkMovieChangedRects gives rectangles in frame
 * coordinates, and ElkWriteMoviePicture clips them to the frame and then to the surface. Both read
 * the same layout: one byte per pixel with a 256-entry palette, or four bytes per pixel holding
 * 0xAARRGGBB.
 */
#include "platform/ffmpeg/MoviePicture.h"

#include <algorithm>
#include <cstring>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"

void MoviePicture::Reset(int w, int h, bool isIndexed) {
  width = w;
  height = h;
  indexed = isIndexed;
  pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * (isIndexed ? 1 : 4));
}

bool MoviePicture::HasTranslucency() const {
  if (indexed) {
    // Only palette entries that some pixel uses count, so an unused entry with alpha below 255
    // leaves the picture opaque.
    bool used[256] = {};
    for (uint8_t index : pixels) used[index] = true;
    for (int i = 0; i < 256; ++i)
      if (used[i] && (palette[i] >> 24) != 0xFF) return true;
    return false;
  }
  for (size_t i = 3; i < pixels.size(); i += 4)
    if (pixels[i] != 0xFF) return true;
  return false;
}

std::vector<CxRect> ElkMovieChangedRects(const MoviePicture& before, const MoviePicture& now) {
  const CxRect whole{0, 0, now.width - 1, now.height - 1};
  // A different shape makes tile comparison meaningless, so the whole frame is reported; equal
  // sizes also keep the memcmp offsets below inside both buffers.
  if (before.width != now.width || before.height != now.height || before.indexed != now.indexed ||
      before.pixels.size() != now.pixels.size())
    return {whole};
  // A palette change can recolour every pixel without changing any index, so it redraws the whole
  // frame.
  if (now.indexed && std::memcmp(before.palette, now.palette, sizeof now.palette) != 0) return {whole};
  std::vector<CxRect> rects;
  const int bpp = now.BytesPerPixel();
  const size_t pitch = static_cast<size_t>(now.Pitch());
  for (int ty = 0; ty < now.height; ty += kMovieTileSize) {
    const int rows = std::min(kMovieTileSize, now.height - ty);
    int runStart = -1;
    // One step past the last tile closes a run that reaches the right edge,
    // whether or not the width is a multiple of the tile size.
    for (int tx = 0; tx < now.width + kMovieTileSize; tx += kMovieTileSize) {
      bool changed = false;
      if (tx < now.width) {
        const size_t bytes = static_cast<size_t>(std::min(kMovieTileSize, now.width - tx)) * bpp;
        for (int row = 0; row < rows && !changed; ++row) {
          const size_t offset = static_cast<size_t>(ty + row) * pitch + static_cast<size_t>(tx) * bpp;
          changed = std::memcmp(&before.pixels[offset], &now.pixels[offset], bytes) != 0;
        }
      }
      // Neighbouring changed tiles merge into one run. For a 40-wide frame whose tiles at 16 and
      // 32 changed, the run opens at tx 16, tx 48 lies past the width and counts as unchanged, and
      // min(48, 40) - 1 gives the rectangle {16, ty, 39, ty + rows - 1}.
      if (changed && runStart < 0) runStart = tx;
      if (!changed && runStart >= 0) {
        rects.push_back(CxRect{runStart, ty, std::min(tx, now.width) - 1, ty + rows - 1});
        runStart = -1;
      }
    }
  }
  return rects;
}

namespace {

// Keeps the top bits of each 8-bit channel: for a 5-bit field, 0xFF shifts right by 3 to 0x1F
// before moving to its place. Alpha is packed only when the layout has alpha bits.
inline uint32_t Pack16(uint32_t argb, const CxLayout16& l) {
  const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  uint32_t v = ((r >> (8 - l.rBits)) << l.rShift) | ((g >> (8 - l.gBits)) << l.gShift) |
               ((b >> (8 - l.bBits)) << l.bShift);
  if (l.aBits) v |= (a >> (8 - l.aBits)) << l.aShift;
  return v;
}

inline uint32_t SourcePixel(const MoviePicture& p, const uint8_t* at) {
  if (p.indexed) return p.palette[*at];
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

// The raw value of a colour in any surface layout, through the pixel
// routines: the slow, general path for the rarely used layouts.
uint32_t EncodeGeneral(const CxPixelView& view, uint32_t argb) {
  CxArgb colour;
  colour.a = static_cast<int>(argb >> 24);
  colour.r = static_cast<int>((argb >> 16) & 0xFF);
  colour.g = static_cast<int>((argb >> 8) & 0xFF);
  colour.b = static_cast<int>(argb & 0xFF);
  return ElkEncode(view, colour);
}

}  // namespace

bool ElkWriteMoviePicture(const MoviePicture& picture, CxDrawSurface* surface, int x, int y,
                          const std::vector<CxRect>& rects) {
  if (!surface) return false;
  CxSurfaceLock lock(surface);
  if (!lock.ok()) return false;
  const int bpp = surface->GetBitsPerPixel();
  // An 8-bit surface takes the palette as 256 red, green, blue triples with alpha dropped, and the
  // indices are then copied unchanged further down.
  if (bpp == 8 && picture.indexed) {
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = static_cast<uint8_t>(picture.palette[i] >> 16);
      rgb[3 * i + 1] = static_cast<uint8_t>(picture.palette[i] >> 8);
      rgb[3 * i + 2] = static_cast<uint8_t>(picture.palette[i]);
    }
    surface->SetPalette(rgb, 768);
  }
  const CxPixelView view = surface->View();
  const int format = surface->GetPixelFormat();
  const bool fast16 = bpp == 16 && (format == kPixel555 || format == kPixel565);
  const CxLayout16 layout = ElkLayout16(format);
  // Indexed pictures convert each palette entry once.
  uint32_t table[256];
  // 32 bits use the entry as it is, 24 drop its alpha byte, 555 and 565 pack by shifts, and other
  // layouts go through the general encoder, so each pixel then costs one table lookup.
  if (picture.indexed && !(bpp == 8)) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t argb = picture.palette[i];
      if (bpp == 32) table[i] = argb;
      else if (bpp == 24) table[i] = argb & 0xFFFFFF;
      else if (fast16) table[i] = Pack16(argb, layout);
      else table[i] = EncodeGeneral(view, argb);
    }
  }
  const int srcBpp = picture.BytesPerPixel();
  const CxRect frame{0, 0, picture.width - 1, picture.height - 1};
  const CxRect target{0, 0, surface->GetWidth() - 1, surface->GetHeight() - 1};
  for (const CxRect& wanted : rects) {
    CxRect part;
    // Each rectangle is cut to the frame, moved to (x, y) and cut to the surface; sx0 and sy map a
    // surface pixel back into the picture, e.g. x = 10 and clipped.left = 12 give sx0 = 2.
    if (!CxRect::Intersect(wanted, frame, &part)) continue;
    CxRect placed = part;
    placed.Offset(x, y);
    CxRect clipped;
    if (!CxRect::Intersect(placed, target, &clipped)) continue;
    const int sx0 = clipped.left - x;
    const int width = clipped.right - clipped.left + 1;
    for (int dy = clipped.top; dy <= clipped.bottom; ++dy) {
      const int sy = dy - y;
      const uint8_t* src =
          picture.pixels.data() + static_cast<size_t>(sy) * picture.Pitch() + static_cast<size_t>(sx0) * srcBpp;
      uint8_t* dst = surface->GetPixelAddress(clipped.left, dy);
      if (bpp == 32) {
        if (!picture.indexed) {
          std::memcpy(dst, src, static_cast<size_t>(width) * 4);
        } else {
          for (int i = 0; i < width; ++i) std::memcpy(dst + 4 * i, &table[src[i]], 4);
        }
      } else if (bpp == 24) {
        for (int i = 0; i < width; ++i) {
          const uint32_t v = picture.indexed ? table[src[i]] : SourcePixel(picture, src + 4 * i);
          dst[3 * i] = static_cast<uint8_t>(v);
          dst[3 * i + 1] = static_cast<uint8_t>(v >> 8);
          dst[3 * i + 2] = static_cast<uint8_t>(v >> 16);
        }
      } else if (bpp == 16) {
        for (int i = 0; i < width; ++i) {
          const uint32_t raw = picture.indexed ? table[src[i]]
                               : fast16        ? Pack16(SourcePixel(picture, src + 4 * i), layout)
                                               : EncodeGeneral(view, SourcePixel(picture, src + 4 * i));
          const uint16_t v = static_cast<uint16_t>(raw);
          std::memcpy(dst + 2 * i, &v, 2);
        }
      } else if (bpp == 8 && picture.indexed) {
        std::memcpy(dst, src, static_cast<size_t>(width));
      } else {
        // Other depths, and a direct picture on an 8-bit surface, go pixel by pixel through
        // ElkWriteRaw with the general encoding.
        for (int i = 0; i < width; ++i) {
          const uint32_t argb = SourcePixel(picture, src + static_cast<size_t>(i) * srcBpp);
          ElkWriteRaw(view, clipped.left + i, dy, picture.indexed ? table[src[i]] : EncodeGeneral(view, argb));
        }
      }
    }
  }
  return true;
}
