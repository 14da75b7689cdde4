// TrueType and OpenType fonts from arbitrary bytes: a file that loads must
// measure and draw a short string at a few sizes, on both pixel depths,
// without touching memory outside the target; one that does not load draws
// nothing and measures nothing.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFreeTypeFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::Quiet(), true);
  (void)quiet;

  const std::string path = fuzz::WriteScratchFile("font.ttf", data, size);
  CxFreeTypeFont font;
  if (font.Load(path.c_str()) != 0) {
    FUZZ_CHECK(!font.IsLoaded());
    FUZZ_CHECK(font.CharWidth('A', 12) == 0);
    return 0;
  }
  FUZZ_CHECK(font.IsLoaded());

  // Latin with a descender, an accent, a CJK ideograph, an emoji and a
  // character no font maps.
  const uint32_t text[] = {'A', 'g', 0xE9, 0x4E2D, 0x1F600, 0x10FFFD};
  const int sizes[] = {0, 1, 9, 24, 97};
  CxDrawSurface targets[2];
  targets[0].Create(48, 32, 32);
  targets[1].Create(48, 32, 16);
  for (int s : sizes) {
    font.LineHeight(s);
    int x = -5;
    for (uint32_t c : text) {
      const int width = font.CharWidth(c, s);
      for (CxDrawSurface& target : targets) {
        const uint32_t flags = target.GetBitsPerPixel() == 32 ? uint32_t{kGlyphWriteAlpha} : 0u;
        font.DrawGlyph(&target, x, s % 7 - 3, c, 0xFFFFFFFF, s, flags);
      }
      x += width > 0 && width < 64 ? width : 8;
    }
  }
  FUZZ_CHECK(font.GetCache().size() <= static_cast<size_t>(CxFreeTypeFont::kCacheCapacity));
  return 0;
}
