/*
 * Tests the FreeType-backed font on DejaVu Sans mounted as <Fonts>: the size-0 default, the
 * 128-entry glyph cache and its eviction order, UTF-8 measuring, colour mixing on 32-, 16- and
 * 8-bit surfaces, clipping, the shared library's user count and load errors. A second fixture runs
 * a fontTools script that writes TrueType files holding only bitmap strikes. It checks that each
 * requested size draws with the nearest strike and that the substitution is logged once per font.
 * Both fixtures install a NullClock, which the tests advance by hand, before any font loads and
 * remove it last.
 */
#include "graphics/CxFreeTypeFont.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "CxFontTestKit.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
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
    // Mounting must come first, because the font is read through the file system under <Fonts>.
    ASSERT_EQ(font.Load(fontkit::kDejaVu), 0);
  }
  // Undoes SetUp in reverse order: the font first, then the mounts, then the clock.
  void TearDown() override {
    font.Unload();
    ElkRemoveAllFileSystems();
    ElkSetClock(nullptr);
  }
  NullClock clock;
  CxFreeTypeFont font;
};

TEST_F(FreeTypeFont, SizeZeroIsTwelvePixels) {
  // Size 0 stands for the default size 12 in every call: line height, width and drawing all match
  // size 12, down to identical pixels.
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
  // DrawGlyph returns the glyph's advance, which must equal its measured width at 12.
  EXPECT_EQ(font.DrawGlyph(&zero, 4, 4, 'g', 0xFF000000, 0, 0), font.CharWidth('g', 12));
  font.DrawGlyph(&twelve, 4, 4, 'g', 0xFF000000, 12, 0);
  EXPECT_GT(fontkit::CountNot(zero, 0xFFFFFFFF), 10);
  EXPECT_EQ(fontkit::PixelHash(zero), fontkit::PixelHash(twelve));
}

TEST_F(FreeTypeFont, TheHundredAndTwentyNinthGlyphReplacesTheFirst) {
  // Caches 128 distinct characters, moving the clock by one between them so each entry has its own
  // age. GetRasterCount counts glyphs actually rendered, so an unchanged count means a cache hit.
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
  // 0x22 is now the oldest remaining entry, so rendering 0x21 again evicts it.
  font.CharWidth(0x21, 12);  // made again, replacing 0x22 now
  EXPECT_EQ(font.GetRasterCount(), made + 2);
  for (const auto& entry : font.GetCache()) EXPECT_NE(entry.character, 0x22u);

  // The same character at another size is another glyph.
  font.CharWidth(0x100, 20);
  EXPECT_EQ(font.GetRasterCount(), made + 3);
}

TEST_F(FreeTypeFont, GlyphsEvictInOrderEvenOnAStoppedClock) {
  // The clock never moves, so all 130 glyphs share one time stamp; the first two made, 0x21 and
  // 0x22, must still be the ones evicted, so ties go by insertion order.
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
  // A null string measures 0 instead of failing.
  EXPECT_EQ(font.TextWidth(static_cast<const char*>(nullptr), 12), 0);
  // Tabs and line breaks add no width.
  EXPECT_EQ(font.TextWidth("a\tb\r\n", 12), font.CharWidth('a', 12) + font.CharWidth('b', 12));
}

TEST_F(FreeTypeFont, CoverageMixesTheColourIntoTheDestination) {
  CxDrawSurface surface;
  surface.Create(40, 30, 32);
  // Drawing red must leave the half alpha untouched. At anti-aliased edges only green and blue
  // move toward zero, equally, so coverage mixes each channel between the colour and the
  // destination.
  surface.FillRect(nullptr, 0x80FFFFFF);  // white, half alpha
  font.DrawGlyph(&surface, 2, 2, 'O', 0xFFFF0000, 24, 0);
  int red = 0, mixed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const uint32_t p = surface.GetPixel(x, y);
      EXPECT_EQ(p >> 24, 0x80u) << "alpha written without the glyph flag";
      // Fully covered pixels are pure red; every other changed pixel is an edge pixel.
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
  // More than 30 pixels must change from transparent black.
  EXPECT_GT(fontkit::CountNot(surface, 0), 30);
  bool opaque = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) opaque |= (surface.GetPixel(x, y) >> 24) == 0xFF;
  EXPECT_TRUE(opaque);

  // Glyph flag 0x20000000 draws FreeType glyphs in colour 0.
  surface.FillRect(nullptr, 0xFFFFFFFF);
  // With kGlyphOwnColors the requested red is ignored, so covered pixels come out black.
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
  // The colour is converted with MakeColor and read back through GetColor. Masking the expected
  // value drops its alpha and leaves 0, so red and blue must stay zero and only green carries
  // coverage.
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
  // On an 8-bit surface the colour is palette index 9, and no pixel may be blended: all 30 × 30 =
  // 900 pixels must be either 9 or the background 0.
  font.DrawGlyph(&eight, 0, 0, 'M', 9, 20, 0);
  EXPECT_GT(eight.CountPixels(9), 20);
  EXPECT_EQ(eight.CountPixels(9) + eight.CountPixels(0), 900);
}

TEST_F(FreeTypeFont, GlyphsOffTheSurfaceAreClipped) {
  CxDrawSurface surface;
  surface.Create(8, 8, 32);
  // Positions far off the surface, even near the int limits, must draw nothing yet still return a
  // positive advance. A size of 100000 is accepted, and no error is recorded by the end.
  EXPECT_GT(font.DrawGlyph(&surface, -6, -9, 'W', 0xFFFFFFFF, 30, 0), 0);
  EXPECT_GT(font.DrawGlyph(&surface, 2000000000, -2000000000, 'W', 0xFFFFFFFF, 30, 0), 0);
  EXPECT_GT(font.DrawGlyph(&surface, 0, 0, 'W', 0xFFFFFFFF, 100000, 0), 0);  // drawn at the largest size
  EXPECT_EQ(font.GetError(), 0);
}

TEST_F(FreeTypeFont, TheLibraryIsSharedAndReleasedWithTheLastFont) {
  // The fixture's font is the only user at first. A second font raises the count while it lives,
  // its destructor lowers it again, and unloading the last font drops the count to 0.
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
  // A missing file gives code 2 and one report and leaves the font unloaded.
  EXPECT_EQ(missing.Load("<Fonts>NoSuchFont.ttf"), 2);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Unable to load font: <Fonts>NoSuchFont.ttf");
  EXPECT_FALSE(missing.IsLoaded());
  CxDrawSurface surface;
  surface.Create(8, 8, 32);
  // Drawing with the unloaded font returns advance 0 and reports the character as eight hex
  // digits.
  EXPECT_EQ(missing.DrawGlyph(&surface, 0, 0, 'a', 0, 12, 0), 0);
  EXPECT_EQ(errors.Reports().back().text, "Unable to load glyph for '00000061'");
}

// ---------------------------------------------------------------------------
// A TrueType file with only bitmap strikes, written by fontTools

// Strikes of the given pixel sizes; "A" is a filled box ppem/2 wide and
// 3·ppem/4 high, "B" the same box with one pixel cleared in its middle,
// both advancing by their width + 1. "C" is mapped but no strike has it.
const char* const kStrikeFontScript = R"PY(
import io, sys
from fontTools.fontBuilder import FontBuilder
from fontTools.ttLib import newTable

GLYPHS = {"A": 0x41, "B": 0x42}
UNDRAWN = {"C": 0x43}

def shape(name, ppem):
    width, height = ppem // 2, ppem * 3 // 4
    rows = b""
    for y in range(height):
        bits = 0
        for x in range(width):
            if not (name == "B" and x == width // 2 and y == height // 2):
                bits |= 1 << (8 * ((width + 7) // 8) - 1 - x)
        rows += bits.to_bytes((width + 7) // 8, "big")
    return width, height, rows

def strike(index, ppem):
    line = "".join("<%s value='%d'/>" % item for item in [
        ("ascender", ppem * 3 // 4), ("descender", -(ppem // 4)), ("widthMax", ppem),
        ("caretSlopeNumerator", 0), ("caretSlopeDenominator", 0), ("caretOffset", 0),
        ("minOriginSB", 0), ("minAdvanceSB", 0), ("maxBeforeBL", ppem * 3 // 4),
        ("minAfterBL", -(ppem // 4)), ("pad1", 0), ("pad2", 0)])
    eblc = ("<strike index='%d'><bitmapSizeTable>"
            "<sbitLineMetrics direction='hori'>%s</sbitLineMetrics>"
            "<sbitLineMetrics direction='vert'>%s</sbitLineMetrics>"
            "<colorRef value='0'/><startGlyphIndex value='1'/><endGlyphIndex value='2'/>"
            "<ppemX value='%d'/><ppemY value='%d'/><bitDepth value='1'/><flags value='1'/>"
            "</bitmapSizeTable>"
            "<eblc_index_sub_table_1 imageFormat='1' firstGlyphIndex='1' lastGlyphIndex='2'>"
            "<glyphLoc name='A'/><glyphLoc name='B'/></eblc_index_sub_table_1></strike>"
            ) % (index, line, line, ppem, ppem)
    ebdt = "<strikedata index='%d'>" % index
    for name in GLYPHS:
        width, height, data = shape(name, ppem)
        ebdt += ("<ebdt_bitmap_format_1 name='%s'><SmallGlyphMetrics><height value='%d'/>"
                 "<width value='%d'/><BearingX value='0'/><BearingY value='%d'/><Advance value='%d'/>"
                 "</SmallGlyphMetrics><rawimagedata>%s</rawimagedata></ebdt_bitmap_format_1>"
                 ) % (name, height, width, height, width + 1, data.hex())
    return eblc, ebdt + "</strikedata>"

sizes = [int(s) for s in sys.argv[2:]]
order = [".notdef"] + list(GLYPHS) + list(UNDRAWN)
fb = FontBuilder(unitsPerEm=1000, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap({code: name for name, code in {**GLYPHS, **UNDRAWN}.items()})
fb.setupHorizontalMetrics({name: (500, 0) for name in order})
fb.setupHorizontalHeader(ascent=750, descent=-250)
fb.setupNameTable({"familyName": "Strike Test", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
fb.setupHead(unitsPerEm=1000)
maxp = newTable("maxp")
maxp.tableVersion = 0x00005000
maxp.numGlyphs = len(order)
fb.font["maxp"] = maxp
if sizes:
    parts = [strike(i, ppem) for i, ppem in enumerate(sizes)]
    fb.font.importXML(io.StringIO(
        "<?xml version='1.0'?><ttFont sfntVersion='\\x00\\x01\\x00\\x00'>"
        "<EBLC><header version='2.0'/>%s</EBLC><EBDT><header version='2.0'/>%s</EBDT></ttFont>"
        % ("".join(p[0] for p in parts), "".join(p[1] for p in parts))))
fb.save(sys.argv[1])
)PY";

class StrikeFont : public testing::Test {
protected:
  void SetUp() override {
    ElkSetClock(&clock);
    python = FindTool("python3");
    // Without python3 or fontTools the test is skipped, not failed.
    if (python.empty() || !RunCommand(python + " -c 'import fontTools' 2>/dev/null"))
      GTEST_SKIP() << "no fontTools (Debian package python3-fonttools) installed";
    ElkNewFileSystem("<T>", dir.Path().c_str());
  }
  void TearDown() override {
    ElkRemoveAllFileSystems();
    ElkSetClock(nullptr);
  }
  /// Writes "<T><name>" with strikes of the given sizes.
  std::string MakeFont(const std::string& name, const std::string& sizes) {
    // Writes the script again on each call and runs it with the output path and the sizes as
    // separate arguments; an empty sizes string makes a font with no strikes.
    const std::string script = dir.Write("strikes.py", kStrikeFontScript);
    EXPECT_TRUE(RunCommand(python + " " + ShellQuote(script) + " " + ShellQuote(dir.File(name)) + " " + sizes));
    return "<T>" + name;
  }
  /// Inked pixels of one glyph drawn at size on white.
  static int Ink(CxFreeTypeFont& font, uint32_t character, int size) {
    // Counts every pixel that is no longer white on a 64 × 64 surface, so the result is the
    // glyph's drawn area.
    CxDrawSurface surface;
    surface.Create(64, 64, 32);
    surface.FillRect(nullptr, 0xFFFFFFFF);
    font.DrawGlyph(&surface, 2, 2, character, 0xFF000000, size, 0);
    return fontkit::CountNot(surface, 0xFFFFFFFF);
  }
  NullClock clock;
  TempDir dir;
  std::string python;
};

TEST_F(StrikeFont, EverySizeDrawsWithTheNearestStrikeAndOneLogLine) {
  // With strikes at 12 and 20, sizes up to 16 use the 12 strike and 17 and above use the 20, so
  // the tie at 16 goes to the smaller strike. Size 0 means the default 12, and size 1 uses the
  // nearest strike, 12.
  const std::string path = MakeFont("strikes.ttf", "12 20");
  ErrorRecorder errors;
  LogCapture log;
  CxFreeTypeFont font;
  ASSERT_EQ(font.Load(path.c_str()), 0);

  struct Case {
    int size, strike;
  };
  for (const Case& c : {Case{12, 12}, Case{20, 20}, Case{0, 12}, Case{13, 12}, Case{16, 12}, Case{17, 20},
                        Case{100, 20}, Case{1, 12}}) {
    // What the strike holds, as the script drew it.
    const int width = c.strike / 2, height = c.strike * 3 / 4;
    EXPECT_EQ(font.CharWidth('A', c.size), width + 1) << c.size;
    // The line height equals the strike's pixel size, its ascender plus descender: 9 + 3 = 12 and
    // 15 + 5 = 20.
    EXPECT_EQ(font.LineHeight(c.size), c.strike) << c.size;
    EXPECT_EQ(Ink(font, 'A', c.size), width * height) << c.size;
    EXPECT_EQ(Ink(font, 'B', c.size), width * height - 1) << c.size;
  }
  // Many sizes are substituted, yet only one log line may mention the missing outlines. It names
  // the first substituted size, 13; size 0 maps to the strike's own 12.
  size_t strikeLines = 0;
  for (const std::string& line : log.Lines()) strikeLines += line.find("has no outlines") != std::string::npos;
  EXPECT_EQ(strikeLines, 1u);
  EXPECT_TRUE(
      log.Contains("Font <T>strikes.ttf has no outlines, only bitmap sizes: 13-pixel text is drawn at its "
                   "12-pixel size"));
}

TEST_F(StrikeFont, TextWithCharactersTheStrikeLacksIsNoErrorStorm) {
  const std::string path = MakeFont("strikes.ttf", "12");
  ErrorRecorder errors;  // any report fails
  LogCapture log;
  CxFreeTypeFont font;
  ASSERT_EQ(font.Load(path.c_str()), 0);
  CxDrawSurface surface;
  surface.Create(200, 60, 32);
  surface.FillRect(nullptr, 0xFFFFFFFF);
  // The text holds four As and four Bs, each 6 × 9 pixels from the 12 strike, B one less. C is
  // mapped but has no bitmap, and lower-case letters are not mapped; none of them may fail the
  // draw or record an error.
  EXPECT_EQ(ElkDrawText(&surface, CxRect{0, 0, 199, 59}, 0xFF000000, "ABC tells AB,\nwhat CAB is: BA", 0x80, 16, &font,
                        0, nullptr),
            0);
  EXPECT_EQ(font.GetError(), 0);
  // Each A and B drawn; C, which the strike lacks, and the rest advance blank.
  EXPECT_EQ(fontkit::CountNot(surface, 0xFFFFFFFF), 4 * (6 * 9) + 4 * (6 * 9 - 1));
  // One line for the whole text: the size it was drawn at instead.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("16-pixel text is drawn at its 12-pixel size"), std::string::npos);
}

TEST_F(StrikeFont, AFontWithNeitherOutlinesNorStrikesIsRefusedAtLoad) {
  const std::string path = MakeFont("empty.ttf", "");
  ErrorRecorder errors(true);
  CxFreeTypeFont font;
  // With no strike sizes, the font has neither outlines nor bitmaps, so Load fails with code 2 and
  // one report, and the library user it took is released.
  EXPECT_EQ(font.Load(path.c_str()), 2);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_FALSE(font.IsLoaded());
  EXPECT_EQ(ElkFreeTypeLibraryUsers(), 0);
}

}  // namespace
