#include "graphics/CxFreeTypeFont.h"

#include <gtest/gtest.h>

#include "CxFontTestKit.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFontUtf8.h"
#include "platform/null/NullClock.h"
#include "support/TestSupport.h"

namespace {

// DejaVu Sans from Debian's fonts-dejavu-core, read through the file system.
class FreeTypeFont : public testing::Test {
protected:
  void SetUp() override {
    ElkSetClock(&clock);
    ASSERT_TRUE(fontkit::MountDejaVu()) << "fonts-dejavu-core is missing (scripts/install-deps.sh installs it)";
    ASSERT_EQ(font.Load(fontkit::kDejaVu), 0);
  }
  void TearDown() override {
    font.Unload();
    ElkRemoveAllFileSystems();
    ElkSetClock(nullptr);
  }
  NullClock clock;
  CxFreeTypeFont font;
};

TEST_F(FreeTypeFont, SizeZeroIsTwelvePixels) {
  EXPECT_EQ(font.DefaultSize(), 12);
  EXPECT_EQ(font.SpareSlot(), 32);
  EXPECT_EQ(font.LineHeight(0), font.LineHeight(12));
  EXPECT_EQ(font.CharWidth('W', 0), font.CharWidth('W', 12));
  EXPECT_LT(font.CharWidth('W', 12), font.CharWidth('W', 24));
  EXPECT_GT(font.LineHeight(12), 12);  // DejaVu's line is taller than its size
  EXPECT_LT(font.LineHeight(12), 18);

  CxDrawSurface zero, twelve;
  zero.Create(32, 32, 32);
  twelve.Create(32, 32, 32);
  zero.FillRect(nullptr, 0xFFFFFFFF);
  twelve.FillRect(nullptr, 0xFFFFFFFF);
  EXPECT_EQ(font.DrawGlyph(&zero, 4, 4, 'g', 0xFF000000, 0, 0), font.CharWidth('g', 12));
  font.DrawGlyph(&twelve, 4, 4, 'g', 0xFF000000, 12, 0);
  EXPECT_GT(fontkit::CountNot(zero, 0xFFFFFFFF), 10);
  EXPECT_EQ(fontkit::PixelHash(zero), fontkit::PixelHash(twelve));
}

TEST_F(FreeTypeFont, TheHundredAndTwentyNinthGlyphReplacesTheFirst) {
  for (uint32_t c = 0x21; c < 0x21 + 128; ++c) {
    font.CharWidth(c, 12);
    clock.Advance(1);
  }
  ASSERT_EQ(font.GetCache().size(), 128u);
  EXPECT_EQ(font.GetCache().front().character, 0x21u);
  const int made = font.GetRasterCount();

  // Use does not re-stamp: asking for the first again is a hit…
  font.CharWidth(0x21, 12);
  EXPECT_EQ(font.GetRasterCount(), made);
  // …and the 129th distinct glyph still replaces it, the oldest.
  font.CharWidth(0x100, 12);
  EXPECT_EQ(font.GetRasterCount(), made + 1);
  ASSERT_EQ(font.GetCache().size(), 128u);
  for (const auto& entry : font.GetCache()) EXPECT_NE(entry.character, 0x21u);
  EXPECT_EQ(font.GetCache().back().character, 0x100u);
  font.CharWidth(0x22, 12);  // still cached
  EXPECT_EQ(font.GetRasterCount(), made + 1);
  font.CharWidth(0x21, 12);  // made again, replacing 0x22 now
  EXPECT_EQ(font.GetRasterCount(), made + 2);
  for (const auto& entry : font.GetCache()) EXPECT_NE(entry.character, 0x22u);

  // The same character at another size is another glyph.
  font.CharWidth(0x100, 20);
  EXPECT_EQ(font.GetRasterCount(), made + 3);
}

TEST_F(FreeTypeFont, GlyphsEvictInOrderEvenOnAStoppedClock) {
  for (uint32_t c = 0x21; c < 0x21 + 130; ++c) font.CharWidth(c, 12);
  ASSERT_EQ(font.GetCache().size(), 128u);
  EXPECT_EQ(font.GetCache().front().character, 0x23u);
}

TEST_F(FreeTypeFont, ThreeByteCharactersMeasureAsOne) {
  const char* text =
      "a\xE2\x82\xAC"
      "b";  // a€b
  const int euro = font.CharWidth(0x20AC, 12);
  EXPECT_GT(euro, 0);
  EXPECT_EQ(font.TextWidth(text, 12), font.CharWidth('a', 12) + euro + font.CharWidth('b', 12));
  EXPECT_EQ(font.TextWidth("\xE2\x82", 12), 0);  // ill-formed
  EXPECT_EQ(font.TextWidth(static_cast<const char*>(nullptr), 12), 0);
  EXPECT_EQ(font.TextWidth("a\tb\r\n", 12), font.CharWidth('a', 12) + font.CharWidth('b', 12));
}

TEST_F(FreeTypeFont, CoverageMixesTheColourIntoTheDestination) {
  CxDrawSurface surface;
  surface.Create(40, 30, 32);
  surface.FillRect(nullptr, 0x80FFFFFF);  // white, half alpha
  font.DrawGlyph(&surface, 2, 2, 'O', 0xFFFF0000, 24, 0);
  int red = 0, mixed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = surface.GetPixel(x, y);
      EXPECT_EQ(p >> 24, 0x80u) << "alpha written without the glyph flag";
      if ((p & 0xFFFFFF) == 0xFF0000)
        ++red;
      else if ((p & 0xFFFFFF) != 0xFFFFFF) {
        ++mixed;
        EXPECT_EQ((p >> 16) & 0xFF, 0xFFu);    // red stays full
        EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);  // green = blue
      }
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(mixed, 10);

  // With the alpha-writing flag a transparent surface becomes opaque where
  // the glyph covers it.
  surface.FillRect(nullptr, 0x00000000);
  font.DrawGlyph(&surface, 2, 2, 'O', 0xFFFF0000, 24, kGlyphWriteAlpha);
  EXPECT_GT(fontkit::CountNot(surface, 0), 30);
  bool opaque = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) opaque |= (surface.GetPixel(x, y) >> 24) == 0xFF;
  EXPECT_TRUE(opaque);

  // Glyph flag 0x20000000 draws FreeType glyphs in colour 0.
  surface.FillRect(nullptr, 0xFFFFFFFF);
  font.DrawGlyph(&surface, 2, 2, 'O', 0xFFFF0000, 24, kGlyphOwnColors);
  int black = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) black += (surface.GetPixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(black, 20);
}

TEST_F(FreeTypeFont, SixteenAndEightBitSurfacesAreDrawnOnToo) {
  CxDrawSurface sixteen;
  sixteen.Create(30, 30, 16, -1, nullptr, kPixel565);
  sixteen.FillRect(nullptr, 0);
  font.DrawGlyph(&sixteen, 0, 0, 'M', sixteen.MakeColor(0xFF00FF00u), 20, 0);
  int green = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      const uint32_t argb = sixteen.GetColor(sixteen.GetPixel(x, y));
      EXPECT_EQ(argb & 0xFF00FF, 0xFF000000u & 0xFF00FF) << "only green may appear";
      green += ((argb >> 8) & 0xFF) > 0;
    }
  EXPECT_GT(green, 30);

  CxDrawSurface eight;
  eight.Create(30, 30, 8);
  eight.FillRect(nullptr, 0);
  font.DrawGlyph(&eight, 0, 0, 'M', 9, 20, 0);
  EXPECT_GT(eight.CountPixels(9), 20);
  EXPECT_EQ(eight.CountPixels(9) + eight.CountPixels(0), 900);
}

TEST_F(FreeTypeFont, GlyphsOffTheSurfaceAreClipped) {
  CxDrawSurface surface;
  surface.Create(8, 8, 32);
  EXPECT_GT(font.DrawGlyph(&surface, -6, -9, 'W', 0xFFFFFFFF, 30, 0), 0);
  EXPECT_GT(font.DrawGlyph(&surface, 2000000000, -2000000000, 'W', 0xFFFFFFFF, 30, 0), 0);
  EXPECT_GT(font.DrawGlyph(&surface, 0, 0, 'W', 0xFFFFFFFF, 100000, 0), 0);  // drawn at the largest size
  EXPECT_EQ(font.GetError(), 0);
}

TEST_F(FreeTypeFont, TheLibraryIsSharedAndReleasedWithTheLastFont) {
  EXPECT_EQ(ElkFreeTypeLibraryUsers(), 1);
  {
    CxFreeTypeFont second;
    ASSERT_EQ(second.Load(fontkit::kDejaVu), 0);
    EXPECT_EQ(ElkFreeTypeLibraryUsers(), 2);
  }
  EXPECT_EQ(ElkFreeTypeLibraryUsers(), 1);
  font.Unload();
  EXPECT_EQ(ElkFreeTypeLibraryUsers(), 0);
  EXPECT_EQ(font.CharWidth('a', 12), 0);  // no face: nothing to measure
}

TEST_F(FreeTypeFont, MissingFilesAreReported) {
  ErrorRecorder errors(true);
  CxFreeTypeFont missing;
  EXPECT_EQ(missing.Load("<Fonts>NoSuchFont.ttf"), 2);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Unable to load font: <Fonts>NoSuchFont.ttf");
  EXPECT_FALSE(missing.IsLoaded());
  CxDrawSurface surface;
  surface.Create(8, 8, 32);
  EXPECT_EQ(missing.DrawGlyph(&surface, 0, 0, 'a', 0, 12, 0), 0);
  EXPECT_EQ(errors.Reports().back().text, "Unable to load glyph for '00000061'");
}

}  // namespace
