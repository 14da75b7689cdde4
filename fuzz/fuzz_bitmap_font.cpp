// Bitmap fonts from arbitrary TGA strips: whatever decodes must yield cells
// inside the picture, widths that are never negative, and glyphs that draw
// at any size without touching memory outside the target.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxTgaCodec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    return true;
  }();
  (void)quiet;

  auto owned = std::make_unique<CxDrawSurface>();
  if (CxTgaCodec::Decode(owned.get(), data, size) != 0 || owned->GetWidth() > 2048) return 0;
  CxDrawSurface* picture = owned.get();  // the font's from here
  CxBitmapFont font;
  if (font.Create(std::move(owned)) != 0) return 0;
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  Check(font.DefaultSize() == height);
  for (const CxBitmapFont::Cell& cell : font.GetCells()) {
    Check(cell.rect.left >= 1 && cell.rect.right <= width - 1);
    Check(cell.rect.top == 0 && cell.rect.bottom == height - 1);
  }

  CxDrawSurface target;
  target.Create(40, 24, size & 1 ? 16 : 32);
  const uint32_t count = static_cast<uint32_t>(font.GetCells().size());
  const int sizes[] = {0, 1, height, height * 2 + 1, 300};
  int x = -3;
  for (uint32_t c = 0; c <= count && c < 64; ++c) {
    for (int s : sizes) {
      Check(font.CharWidth(c, s) >= 0);
      const uint32_t flags = (c & 1) ? uint32_t{kGlyphOwnColors} : 0u;
      const int advance = font.DrawGlyph(&target, x, static_cast<int>(c % 5) - 2, c, 0xFFFFFFFF, s, flags);
      Check(advance == (c < count ? font.CharWidth(c, s) : 0));
    }
    x = x > 40 ? -3 : x + 4;
  }
  return 0;
}
