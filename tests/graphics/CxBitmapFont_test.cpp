/*
 * Tests a font cut from one picture strip. In the strip, a marker pixel in the top row starts each
 * cell, and the cells become characters 0, 1, 2 and so on in order. The font then reports cell
 * rectangles, widths, line height and its transparent value, and draws glyphs onto a surface.
 * StepStrip builds the strip most cases share, and ErrorRecorder collects each reported error so
 * its code and text can be checked. The cases cover scaling by requested size, colour keys,
 * palette colours, clipping, missing pictures, null targets and strips with empty cells.
 */
#include "graphics/CxBitmapFont.h"

#include <gtest/gtest.h>

#include <memory>

#include "CxFontTestKit.h"
#include "graphics/CxDrawSurface.h"
#include "support/TestSupport.h"

namespace {

// Ten cells of widths 1 … 10 (character i is i + 1 wide), 5 high; each
// cell's ink is its bottom row.
std::unique_ptr<CxDrawSurface> StepStrip() {
  auto strip = std::make_unique<CxDrawSurface>();
  int width = 0;
  // Each cell is one marker column plus i + 1 ink columns, so the total is 2 + 3 + … + 11 = 65
  // pixels.
  for (int i = 0; i < 10; ++i) width += 1 + (i + 1);
  strip->Create(width, 5, 8);
  strip->FillRect(nullptr, 3);  // background 3: the first non-marker pixel
  int x = 0;
  for (int i = 0; i < 10; ++i) {
    // The marker sits in row 0 at the cell's left edge, so cell i covers columns x + 1 to x + i +
    // 1.
    strip->SetPixel(x, 0, fontkit::kMarker);
    // The ink goes in row 4, the last of the 5 rows.
    for (int k = 1; k <= i + 1; ++k) strip->SetPixel(x + k, 4, fontkit::kInk);
    // Skip past the marker and the i + 1 ink columns to where the next cell's marker goes.
    x += i + 2;
  }
  return strip;
}

TEST(BitmapFont, TenMarkersMakeCharacters0To9) {
  ErrorRecorder errors(true);
  CxBitmapFont font;
  ASSERT_EQ(font.Create(StepStrip()), 0);
  ASSERT_EQ(font.GetCells().size(), 10u);
  // The rectangle is inclusive and leaves out the marker column, so the 1-wide first cell is {1,
  // 0, 1, 4}.
  EXPECT_EQ(font.GetCells()[0].rect, (CxRect{1, 0, 1, 4}));
  EXPECT_EQ(font.GetCells()[9].character, 9);
  // No marker follows the last cell, so it runs to the picture's last column.
  EXPECT_EQ(font.GetCells()[9].rect.right, font.GetPicture()->GetWidth() - 1);
  EXPECT_EQ(font.GetTransparentValue(), 3);
  EXPECT_EQ(font.DefaultSize(), 5);
  EXPECT_EQ(font.LineHeight(0), 5);
  // At size 5, the strip's own height, each width is unscaled: character c is c + 1 wide.
  for (uint32_t c = 0; c < 10; ++c) EXPECT_EQ(font.CharWidth(c, 5), static_cast<int>(c + 1));
  // Character 9 is 10 wide: 10 × 10 / 5 = 20, and 10 × 2 / 5 = 4.
  EXPECT_EQ(font.CharWidth(9, 10), 20);  // scaled by size / nominal size
  EXPECT_EQ(font.CharWidth(9, 2), 4);    // truncated
  // Only ten cells exist, so character 10 has no width.
  EXPECT_EQ(font.CharWidth(10, 5), 0);

  CxDrawSurface target;
  target.Create(20, 10, 32);
  // Drawing a character with no cell returns 0 and reports error 16 exactly once.
  EXPECT_EQ(font.DrawGlyph(&target, 0, 0, 10, 0xFFFFFFFF, 5, 0), 0);
  EXPECT_EQ(font.GetError(), 16);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 16);
  EXPECT_EQ(errors.Reports()[0].text, "nLetter not found in this font");
}

TEST(BitmapFont, ATransparentKeyWinsOverTheTopRow) {
  std::unique_ptr<CxDrawSurface> strip = StepStrip();
  // A colour key set on the strip takes precedence over the background value read from the
  // picture.
  strip->SetColorKey(fontkit::kInk);
  CxBitmapFont font;
  ASSERT_EQ(font.Create(std::move(strip)), 0);
  EXPECT_EQ(font.GetTransparentValue(), fontkit::kInk);
}

TEST(BitmapFont, GlyphsAreSilhouettesUnlessTheyKeepTheirColours) {
  CxBitmapFont font;
  ASSERT_EQ(font.Create(StepStrip()), 0);
  CxDrawSurface target;
  target.Create(30, 20, 32);
  target.FillRect(nullptr, 0xFF000000);

  // Character 4 is 5 wide; its ink is the bottom row, drawn in the colour.
  EXPECT_EQ(font.DrawGlyph(&target, 2, 3, 4, 0xFF00FF00, 5, 0), 5);
  // The glyph's bottom row is 5 ink pixels drawn at y = 3 + 4 = 7, running from x = 2 to x = 6.
  EXPECT_EQ(fontkit::CountNot(target, 0xFF000000), 5);
  EXPECT_EQ(fontkit::InkBox(target, 0xFF000000), (CxRect{2, 7, 6, 7}));
  EXPECT_EQ(target.GetPixel(2, 7), 0xFF00FF00u);

  // Own colours: the palette's colour of index 7.
  target.FillRect(nullptr, 0xFF000000);
  font.DrawGlyph(&target, 0, 0, 4, 0xFF00FF00, 5, kGlyphOwnColors);
  const uint8_t* palette = font.GetPicture()->GetPalette();
  // At three bytes per palette entry, bytes 21 to 23 are entry 7's red, green and blue.
  const uint32_t own = 0xFF000000u | (uint32_t{palette[21]} << 16) | (uint32_t{palette[22]} << 8) | palette[23];
  EXPECT_EQ(target.GetPixel(0, 4), own);

  // Twice the size: a 10 × 10 cell whose last two rows are ink.
  target.FillRect(nullptr, 0xFF000000);
  // Size 10 doubles the 5 × 5 cell, so the one ink row becomes rows 8 and 9, giving 2 × 10 = 20
  // pixels; the call returns the scaled width of 10.
  EXPECT_EQ(font.DrawGlyph(&target, 0, 0, 4, 0xFFFFFFFF, 10, 0), 10);
  EXPECT_EQ(fontkit::InkBox(target, 0xFF000000), (CxRect{0, 8, 9, 9}));
  EXPECT_EQ(fontkit::CountNot(target, 0xFF000000), 20);
}

TEST(BitmapFont, BadSurfacesAndMissingPicturesAreReported) {
  ErrorRecorder errors(true);
  CxBitmapFont font;
  CxDrawSurface target;
  target.Create(4, 4, 32);
  // Before Create the font has no picture, so drawing fails with error 13.
  EXPECT_EQ(font.DrawGlyph(&target, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(font.GetError(), 13);
  ASSERT_EQ(font.Create(StepStrip()), 0);
  EXPECT_EQ(font.DrawGlyph(nullptr, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(font.GetError(), 16);
  ASSERT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(errors.Reports()[0].text, "No bitmap for font");
  EXPECT_EQ(errors.Reports()[1].text, "Can't render to a null surface");
  // Glyphs partly or wholly off the surface are clipped.
  EXPECT_EQ(font.DrawGlyph(&target, -3, -3, 9, 0xFFFFFFFF, 5, 0), 10);
  EXPECT_EQ(font.DrawGlyph(&target, 1000, 1000, 9, 0xFFFFFFFF, 5, 0), 10);
}

TEST(BitmapFont, AdjacentMarkersGiveAnEmptyCharacter) {
  auto strip = std::make_unique<CxDrawSurface>();
  strip->Create(5, 3, 8);
  strip->FillRect(nullptr, 0);
  strip->SetPixel(0, 0, fontkit::kMarker);
  // Two adjacent markers leave character 0 with no columns, and character 1 takes columns 2 to 4.
  strip->SetPixel(1, 0, fontkit::kMarker);
  strip->SetPixel(2, 2, fontkit::kInk);
  CxBitmapFont font;
  ASSERT_EQ(font.Create(std::move(strip)), 0);
  ASSERT_EQ(font.GetCells().size(), 2u);
  EXPECT_EQ(font.CharWidth(0, 3), 0);
  EXPECT_EQ(font.CharWidth(1, 3), 3);
  CxDrawSurface target;
  target.Create(8, 8, 32);
  // An empty cell draws nothing and advances by 0.
  EXPECT_EQ(font.DrawGlyph(&target, 0, 0, 0, 0xFFFFFFFF, 3, 0), 0);
  EXPECT_EQ(fontkit::CountNot(target, 0), 0);
}

TEST(BitmapFont, APictureOfOnlyMarkersHasNoTransparentValue) {
  auto strip = std::make_unique<CxDrawSurface>();
  strip->Create(3, 2, 8);
  // When every pixel is a marker, no background pixel exists, so the transparent value is −1. Each
  // of the 3 columns still starts a cell.
  strip->FillRect(nullptr, fontkit::kMarker);
  CxBitmapFont font;
  ASSERT_EQ(font.Create(std::move(strip)), 0);
  EXPECT_EQ(font.GetTransparentValue(), -1);
  EXPECT_EQ(font.GetCells().size(), 3u);
}

}  // namespace
