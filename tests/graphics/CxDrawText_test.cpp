/*
 * Tests text layout and drawing with gtest: ElkWrapText breaking lines in a fixed-width block
 * font; ElkDrawText placing, shadowing and highlighting text on a CxDrawSurface; ElkMeasureText;
 * two hashed reference renders; and the CxDrawText sprite inside a display tree. Most drawing
 * checks read back single pixels, or the bounding box of non-paper pixels through the fontkit
 * helpers. Each expected rectangle therefore follows from block-font cells 6 wide and 8 tall,
 * whose ink is a 4 × 6 block starting one row down. The sprite fixture creates the default font
 * and display tree before each test and frees them after, and a sprite only renders when
 * RedrawDirty runs.
 */
#include "graphics/CxDrawText.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "CxFontTestKit.h"
#include "core/CxFileSystem.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFontUtf8.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxTgaCodec.h"
#include "support/TestSupport.h"

namespace {

// Turns UTF-8 into one code point per element, so the wrap and highlight code can index characters
// rather than bytes.
std::vector<uint32_t> Decode(const std::string& text) {
  std::vector<uint32_t> out;
  ElkUtf8Decode(text.data(), text.size(), &out);
  return out;
}

// Inverse of Decode, used to compare the wrapped code points against the expected UTF-8 string.
std::string Encode(const std::vector<uint32_t>& text) {
  std::string out;
  ElkUtf8Encode(text, &out);
  return out;
}

// --- word wrap, one table, in the block font (every character 6 wide) ----------

struct WrapCase {
  // Becomes the generated test name through the lambda given to INSTANTIATE_TEST_SUITE_P.
  const char* name;
  std::string text;
  // Available line width in pixels; a line fits only if it is strictly narrower than this.
  int width;
  std::string wrapped;
  // Expected line count, which is 1 even for empty text.
  int lines;
  // Pixel width of the widest line, counting any trailing spaces that stayed on it.
  int longest;
};

class WordWrap : public testing::TestWithParam<WrapCase> {
protected:
  // BlockStrip gives every glyph the same 6-pixel advance, so each expected width is a multiple of
  // 6.
  void SetUp() override { ASSERT_EQ(font.Create(fontkit::BlockStrip()), 0); }
  CxBitmapFont font;
};

TEST_P(WordWrap, BreaksAsTheLayoutRules) {
  const WrapCase& c = GetParam();
  std::vector<uint32_t> text = Decode(c.text);
  std::vector<int> source;
  // ElkWrapText edits text in place, inserting break characters, and fills source with the
  // original index of each output character.
  const CxTextLines lines = ElkWrapText(&text, c.width, &font, 8, '\n', &source);
  EXPECT_EQ(Encode(text), c.wrapped);
  EXPECT_EQ(lines.lines, c.lines);
  EXPECT_EQ(lines.longest, c.longest);
  // Every original character keeps its index; only breaks are new.
  ASSERT_EQ(source.size(), text.size());
  // Walks the output and checks that every non-inserted character maps to the next original index
  // in order, so nothing is dropped, duplicated or reordered.
  int next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (source[i] == -1) {
      EXPECT_EQ(text[i], uint32_t{'\n'});
      continue;
    }
    EXPECT_EQ(source[i], next++);
  }
  // After the walk, next must equal the original character count; this also covers text that ends
  // with an inserted break.
  EXPECT_EQ(next, static_cast<int>(Decode(c.text).size()));
}

// A line must stay narrower than the width: 5 characters (30 pixels) fit
// into 31, not into 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrap,
    testing::Values(WrapCase{"NarrowTextIsLeftAlone", "ab cd", 31, "ab cd", 1, 30},
                    WrapCase{"ThreeWordsIntoTwoWordsBreakAfterTheSecond", "ab cd ef", 31, "ab cd \nef", 2, 36},
                    WrapCase{"SpaceStaysOnTheFirstLineWhenTheWordOverflows", "ab cd ef", 37, "ab cd \nef", 2, 36},
                    WrapCase{"ALongWordIsBrokenInTheMiddle", "abcdefghijkl", 31, "abcde\nfghij\nkl", 3, 30},
                    WrapCase{"ALongWordAfterAShortOne", "a bcdefghij", 31, "a \nbcdef\nghij", 3, 30},
                    WrapCase{"BreakCharactersStayAtTheEndOfTheLine", "well-known,fact", 43, "well-\nknown,\nfact", 3,
                             36},
                    WrapCase{"EveryBreakCharacterBreaks", "a,b.c;d:e!f?g]h}i/j", 13,
                             "a,\nb.\nc;\nd:\ne!\nf?\ng]\nh}\ni/\nj", 10, 12},
                    WrapCase{"LineFeedsStartNewLines", "ab\ncd ef gh", 31, "ab\ncd ef \ngh", 3, 36},
                    WrapCase{"ACharacterWiderThanTheLineStillTakesOne", "abc", 3, "a\nb\nc", 3, 6},
                    WrapCase{"ZeroWidthPutsOneCharacterOnEachLine", "ab", 0, "a\nb", 2, 6},
                    WrapCase{"ATrailingSpaceAddsNoEmptyLine", "abcde ", 31, "abcde ", 1, 36},
                    WrapCase{"SpacesStayOnTheLineTheyOverflow", "ab    cd", 31, "ab    \ncd", 2, 36},
                    WrapCase{"ThreeByteCharactersAreOneCharacterEach", "\x01\x01\x01 \xE2\x82\xAC\xE2\x82\xAC", 31,
                             "\x01\x01\x01 \xE2\x82\xAC\xE2\x82\xAC", 1, 24},
                    WrapCase{"ControlCharactersTakeNoWidth", "a\tb\rc", 19, "a\tb\rc", 1, 18},
                    WrapCase{"EmptyText", "", 10, "", 1, 0}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// --- DrawText ---------------------------------------------------------------------

class DrawTextTest : public testing::Test {
protected:
  // The surface is 100 × 40 at 32 bits and starts as white paper, so any non-paper pixel is
  // something a draw produced.
  void SetUp() override {
    ASSERT_EQ(block.Create(fontkit::BlockStrip()), 0);
    ASSERT_EQ(surface.Create(100, 40, 32), 0);
    surface.FillRect(nullptr, kPaper);
  }
  // Some tests mount a font file system; removing all of them keeps the next test independent.
  void TearDown() override { ElkRemoveAllFileSystems(); }
  // Repaints the paper first, so Ink() and GetPixel only ever see the current draw. Size 0 is
  // passed, and the font used is the block font.
  int Draw(const char* text, uint32_t flags, const CxRect& rect, const CxTextHighlight* highlight = nullptr) {
    surface.FillRect(nullptr, kPaper);
    return ElkDrawText(&surface, rect, kInkColor, text, flags, 0, &block, kShadowColor, highlight);
  }
  CxRect Ink() { return fontkit::InkBox(surface, kPaper); }

  static constexpr uint32_t kPaper = 0xFFFFFFFF;
  static constexpr uint32_t kInkColor = 0xFF000000;
  static constexpr uint32_t kShadowColor = 0xFF808080;
  CxBitmapFont block;
  CxDrawSurface surface;
};

struct AlignCase {
  const char* name;
  uint32_t flags;
  // Holds inclusive corners. Right alignment gives x = 10 + 40 − 12 = 38, so the ink spans 38 to
  // 47.
  CxRect ink;  // where "ab" (12 × 8, ink 10 × 6 from (0, 1)) lands
};

class Alignment : public DrawTextTest, public testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, PlacesTheLineInTheRectangle) {
  // Corners are inclusive, so the rectangle is 49 − 10 + 1 = 40 wide and 24 − 5 + 1 = 20 tall.
  const CxRect rect{10, 5, 49, 24};  // 40 × 20
  EXPECT_EQ(Draw("ab", GetParam().flags, rect), 0);
  EXPECT_EQ(Ink(), GetParam().ink);
}

// Centring gives 10 + (40 − 12) / 2 = 24; bottom gives 5 + 20 − 8 = 17, putting the ink at rows 18
// to 23; vertical centring gives 5 + (20 − 8) / 2 = 11, with ink at rows 12 to 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, Alignment,
    testing::Values(AlignCase{"TopLeft", 0x00, CxRect{10, 6, 19, 11}},
                    AlignCase{"Right", kTextRight, CxRect{38, 6, 47, 11}},
                    AlignCase{"Centred", kTextCenter, CxRect{24, 6, 33, 11}},
                    AlignCase{"CentreWinsOverRight", kTextCenter | kTextRight, CxRect{24, 6, 33, 11}},
                    AlignCase{"Bottom", kTextBottom, CxRect{10, 18, 19, 23}},
                    AlignCase{"CentredBothWays", kTextCenter | kTextVCenter, CxRect{24, 12, 33, 17}},
                    AlignCase{"VerticalCentreWinsOverBottom", kTextVCenter | kTextBottom, CxRect{10, 12, 19, 17}},
                    AlignCase{"FlagsOneAndEightChangeNothing", 0x09, CxRect{10, 6, 19, 11}}),
    [](const testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(DrawTextTest, WrappedLinesAreAlignedOneByOne) {
  // "abc de" into 25 pixels: "abc " (24 wide) and "de" (12), each centred.
  EXPECT_EQ(Draw("abc de", kTextWordWrap | kTextCenter, CxRect{0, 0, 24, 39}), 0);
  // The right edge 15 is the ink of "c" at x 12; the bottom 14 is the last ink row of the second
  // line, which starts at y 8.
  EXPECT_EQ(fontkit::InkBox(surface, kPaper), (CxRect{0, 1, 15, 14}));
  EXPECT_EQ(surface.GetPixel(6, 10), kInkColor);  // "d" starts at (25 − 12) / 2 = 6
  EXPECT_EQ(surface.GetPixel(5, 10), kPaper);
  EXPECT_EQ(surface.GetPixel(0, 2), kInkColor);  // "a" starts at (25 − 24) / 2 = 0
}

// Letter spacing 2 makes each advance 8; line spacing 3 adds to the 8-pixel line height.
TEST_F(DrawTextTest, LineSpacingAndLetterSpacing) {
  block.SetSpacing(2, 3);
  EXPECT_EQ(block.GetSpacing(), (CxSize{2, 3}));
  EXPECT_EQ(Draw("ab c", kTextWordWrap, CxRect{0, 0, 20, 39}), 0);
  // "ab " then "c": letters 8 apart, the second line 8 + 3 lower.
  EXPECT_EQ(surface.GetPixel(8, 1), kInkColor);
  EXPECT_EQ(surface.GetPixel(7, 1), kPaper);
  EXPECT_EQ(surface.GetPixel(0, 12), kInkColor);
  EXPECT_EQ(surface.GetPixel(0, 9), kPaper);
}

// Without kTextWordWrap the line feed advances by zero, so a, b, c and d start at 0, 6, 12 and 18.
// With the flag it splits the text into two lines.
TEST_F(DrawTextTest, ALineFeedWithoutWrappingDrawsNothing) {
  EXPECT_EQ(Draw("ab\ncd", 0, CxRect{0, 0, 99, 39}), 0);
  EXPECT_EQ(Ink(), (CxRect{0, 1, 21, 6}));  // one line of four letters
  EXPECT_EQ(Draw("ab\ncd", kTextWordWrap, CxRect{0, 0, 99, 39}), 0);
  EXPECT_EQ(Ink(), (CxRect{0, 1, 9, 14}));  // two lines
}

TEST_F(DrawTextTest, WithoutWrappingDrawingStopsAtTheRightEdge) {
  EXPECT_EQ(Draw("abcdefgh", 0, CxRect{0, 0, 20, 39}), 0);
  // x = 0, 6, 12, 18 are left of 20; 24 is not.
  EXPECT_EQ(Ink(), (CxRect{0, 1, 21, 6}));
}

// Glyph ink covers columns 0 to 3 and rows 1 to 6; the shadow, offset by one, reaches (4, 7),
// which the glyph does not cover.
TEST_F(DrawTextTest, ShadowsAreDrawnFirstOnePixelDownRight) {
  EXPECT_EQ(Draw("a", kTextShadow, CxRect{0, 0, 99, 39}), 0);
  EXPECT_EQ(surface.GetPixel(4, 7), kShadowColor);  // right of and below the block
  EXPECT_EQ(surface.GetPixel(3, 6), kInkColor);     // the glyph covers its shadow
  EXPECT_EQ(surface.GetPixel(0, 1), kInkColor);
}

TEST_F(DrawTextTest, HighlightsCountCharactersNotBytes) {
  ASSERT_TRUE(fontkit::MountDejaVu());
  CxFreeTypeFont dejavu;
  ASSERT_EQ(dejavu.Load(fontkit::kDejaVu), 0);
  CxTextHighlight highlight;
  // The range is half-open, first inclusive and last exclusive, and counts decoded characters, so
  // 1 to 2 picks the second character however many bytes it takes.
  highlight.first = 1;
  highlight.last = 2;  // the euro sign only
  highlight.textColor = 0xFFFFFFFF;
  highlight.fillColor = 0xFF0000FF;
  surface.FillRect(nullptr, kPaper);
  ASSERT_EQ(ElkDrawText(&surface, CxRect{0, 0, 99, 39}, kInkColor,
                        "a\xE2\x82\xAC"
                        "b",
                        0, 16, &dejavu, 0, &highlight),
            0);
  // Highlight cells are measured with the same font and size, 16, that the draw used.
  const int a = dejavu.CharWidth('a', 16), euro = dejavu.CharWidth(0x20AC, 16);
  const int lineHeight = dejavu.LineHeight(16);
  int blue = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) {
      // The highlight fill must lie in the euro's cell: starting after the width of "a" and
      // spanning one full line height from the top.
      const bool inCell = x >= a && x < a + euro && y < lineHeight;
      if (surface.GetPixel(x, y) == 0xFF0000FFu) {
        ++blue;
        EXPECT_TRUE(inCell) << x << "," << y;
      }
    }
  // More than half the cell must be fill, yet not all of it, since the glyph is painted over the
  // fill in the text colour.
  EXPECT_GT(blue, euro * lineHeight / 2);
  EXPECT_LT(blue, euro * lineHeight);  // the white euro sign is drawn over it
}

TEST_F(DrawTextTest, HighlightsFollowTheOriginalTextWhenWrapped) {
  CxTextHighlight highlight;
  // Index 3 of "ab cd" counts original characters; the inserted break does not shift it.
  highlight.first = 3;  // "c" of "ab cd": on the second line once wrapped
  highlight.last = 4;
  highlight.fillColor = 0xFFFF0000;
  highlight.textColor = 0xFFFFFFFF;
  EXPECT_EQ(Draw("ab cd", kTextWordWrap, CxRect{0, 0, 20, 39}, &highlight), 0);
  // The bottom, 15, is the last row of the filled second-line cell (rows 8 to 15), which reaches
  // lower than glyph ink alone.
  EXPECT_EQ(fontkit::InkBox(surface, kPaper), (CxRect{0, 1, 9, 15}));
  EXPECT_EQ(surface.GetPixel(0, 8), 0xFFFF0000u);  // the cell's top row is fill
  EXPECT_EQ(surface.GetPixel(0, 9), 0xFFFFFFFFu);  // the letter in the highlight colour
  EXPECT_EQ(surface.GetPixel(6, 9), kInkColor);    // "d" is plain
}

TEST_F(DrawTextTest, BadInputIsReportedAndNeverCrashes) {
  ErrorRecorder errors(true);
  LogCapture log;
  // Each rejected call returns 16 and adds one report; the empty-rectangle cases add one report
  // each, so the fourth report comes from the missing glyph.
  EXPECT_EQ(ElkDrawText(nullptr, CxRect{0, 0, 9, 9}, 0, "a", 0, 0, &block, 0, nullptr), 16);
  EXPECT_EQ(Draw("ab", 0, CxRect{0, 0, -1, -1}), 16);
  EXPECT_EQ(Draw("ab", kTextWordWrap | kTextCenter, CxRect{5, 5, 5, 4}), 16);
  // The rejected calls must leave the paper untouched.
  EXPECT_EQ(fontkit::CountNot(surface, kPaper), 0);
  // Ill-formed UTF-8: logged, not reported, and drawn with a stand-in (none
  // in this font, whose missing glyph is reported as such).
  EXPECT_EQ(Draw("a\xC3(b", kTextWordWrap, CxRect{0, 0, 99, 39}), 0);
  // Four reports: the null surface, the two empty rectangles and the missing glyph. The ill-formed
  // UTF-8 is only logged, with the bad byte index and the text after replacement.
  ASSERT_EQ(errors.Reports().size(), 4u);
  EXPECT_EQ(errors.Reports()[0].text, "Can't render to a null surface");
  EXPECT_EQ(errors.Reports()[1].text, "Cannot draw text into an empty rectangle");
  EXPECT_EQ(errors.Reports()[3].text, "nLetter not found in this font");
  EXPECT_TRUE(log.Contains("Text is not well-formed UTF-8 (byte 1): \"a\xEF\xBF\xBD(b\"")) << log.Lines().size();
  EXPECT_EQ(surface.GetPixel(0, 1), kInkColor);  // "a" still drawn
  // Nothing to draw: no error.
  EXPECT_EQ(Draw("", 0, CxRect{0, 0, 9, 9}), 0);
  // Empty and null text both return 0 and add no report.
  EXPECT_EQ(Draw(nullptr, 0, CxRect{0, 0, 9, 9}), 0);
  // Enormous rectangles and spacing do not overflow.
  block.SetSpacing(0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(Draw("ab cd", kTextWordWrap | kTextCenter | kTextVCenter,
                 CxRect{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}),
            0);
  EXPECT_EQ(errors.Reports().size(), 4u);  // nothing more
}

TEST_F(DrawTextTest, WithoutAFontTheDefaultDrawsOrNothingDoes) {
  ElkFreeDefaultFont();
  // A null font means the default font; while none exists the call still returns 0 and leaves the
  // paper clean.
  EXPECT_EQ(ElkDrawText(&surface, CxRect{0, 0, 99, 39}, kInkColor, "Hi", 0, 0, nullptr, 0, nullptr), 0);
  EXPECT_EQ(fontkit::CountNot(surface, kPaper), 0);
  ElkMakeDefaultFont();
  EXPECT_EQ(ElkDrawText(&surface, CxRect{0, 0, 99, 39}, kInkColor, "Hi", 0, 0, nullptr, 0, nullptr), 0);
  // The default font's ink starts at column 1, and "Hi" marks more than 15 pixels.
  EXPECT_EQ(fontkit::InkBox(surface, kPaper).left, 1);
  EXPECT_GT(fontkit::CountNot(surface, kPaper), 15);
  ElkFreeDefaultFont();
}

TEST_F(DrawTextTest, MeasureCountsOnlyTheLinesThatFit) {
  // A registered font is reached through its handle, and ElkFindFont returns the pointer that
  // Create is called on; the handle is freed at the end.
  const CxFontHandle handle = ElkRegisterFont(std::make_unique<CxBitmapFont>());
  ASSERT_EQ(static_cast<CxBitmapFont*>(ElkFindFont(handle))->Create(fontkit::BlockStrip()), 0);
  // With room to spare, the eight characters measure 48 × 8 on one line.
  EXPECT_EQ(ElkMeasureText("ab cd ef", handle, 0, CxSize{9999, 9999}), (CxSize{48, 8}));
  EXPECT_EQ(ElkMeasureText("ab cd ef", handle, 0, CxSize{31, 9999}), (CxSize{36, 16}));
  // At width 19 each line holds one word plus its space, giving four lines of 8: 18 × 32.
  EXPECT_EQ(ElkMeasureText("ab cd ef gh", handle, 0, CxSize{19, 9999}), (CxSize{18, 32}));
  // A height of 17 fits two full lines (16) but not a third (24), so only those two are counted.
  EXPECT_EQ(ElkMeasureText("ab cd ef gh", handle, 0, CxSize{19, 17}), (CxSize{18, 16}));
  // At size 16 each block character measures 12 × 16, so eleven characters give 132.
  EXPECT_EQ(ElkMeasureText("ab cd ef gh", handle, 16, CxSize{9999, 9999}), (CxSize{132, 16}));
  // Zero room and empty text both measure 0 × 0.
  EXPECT_EQ(ElkMeasureText("ab", handle, 0, CxSize{0, 0}), (CxSize{0, 0}));
  EXPECT_EQ(ElkMeasureText("", handle, 0, CxSize{99, 99}), (CxSize{0, 0}));
  ElkFreeFont(handle);
}

// --- small golden renders -----------------------------------------------------------------

// A wrapped, centred paragraph pinned by a hash of its pixels; on a mismatch
// the render is written (by the engine's TGA writer) for a look.
void ExpectGolden(CxDrawSurface& render, uint64_t expected, const char* name) {
  // Compares a hash of all pixels against the pinned value and returns quietly on a match.
  const uint64_t actual = fontkit::PixelHash(render);
  if (actual == expected) return;
  const std::string path = testing::TempDir() + name;
  std::string bytes;
  CxTgaCodec::Encode(&render, 0, &bytes);
  // If the file cannot be opened the render is not written, but the test still fails below.
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ADD_FAILURE() << name << ": hash 0x" << std::hex << actual << ", expected 0x" << expected << "; the render is in "
                << path;
}

constexpr const char* kParagraph = "Pippa hosts the evening: seven tables, two rounds, one bell.";

TEST_F(DrawTextTest, GoldenParagraphInTheDefaultFont) {
  ElkMakeDefaultFont();
  CxDrawSurface render;
  // The surface is 96 × 96, and the text rectangle 2 to 93 leaves a 2-pixel margin on each side.
  render.Create(96, 96, 32);
  render.FillRect(nullptr, 0xFFFFFFF0);
  ASSERT_EQ(ElkDrawText(&render, CxRect{2, 2, 93, 93}, 0xFF203040, kParagraph,
                        kTextWordWrap | kTextCenter | kTextVCenter, 0, nullptr, 0, nullptr),
            0);
  // Six lines of 12 pixels centred in 92: the block starts at row 12.
  const CxRect ink = fontkit::InkBox(render, 0xFFFFFFF0);
  EXPECT_GE(ink.top, 12);
  EXPECT_LE(ink.bottom, 93 - 10);
  // Horizontal centring is checked loosely: the left and right margins may differ by up to 8
  // pixels, since wrapped lines vary in width.
  EXPECT_LE(std::abs((ink.left - 2) - (93 - ink.right)), 8);
  // The hash pins every pixel, so any change in font, layout or colour shows up here.
  ExpectGolden(render, 0x6bb96dbf6a5f7073ull, "golden_default_font.tga");
  ElkFreeDefaultFont();
}

TEST_F(DrawTextTest, GoldenParagraphInDejaVuSans) {
  ASSERT_TRUE(fontkit::MountDejaVu());
  CxFreeTypeFont dejavu;
  ASSERT_EQ(dejavu.Load(fontkit::kDejaVu), 0);
  CxDrawSurface render;
  render.Create(96, 96, 32);
  render.FillRect(nullptr, 0xFFFFFFF0);
  // Size 11 is passed to the FreeType font, unlike the 0 used for the default font above.
  ASSERT_EQ(ElkDrawText(&render, CxRect{2, 2, 93, 93}, 0xFF203040, kParagraph,
                        kTextWordWrap | kTextCenter | kTextVCenter, 11, &dejavu, 0, nullptr),
            0);
  const CxRect ink = fontkit::InkBox(render, 0xFFFFFFF0);
  EXPECT_GE(ink.top, 2);
  EXPECT_LE(ink.bottom, 93);
  // Vertical and horizontal margins are each allowed to differ by up to 8 pixels, since exact line
  // metrics come from the font file.
  EXPECT_LE(std::abs((ink.top - 2) - (93 - ink.bottom)), 8);
  EXPECT_LE(std::abs((ink.left - 2) - (93 - ink.right)), 8);
  ExpectGolden(render, 0xfe7005becf25e25full, "golden_dejavu.tga");
}

// --- CxDrawText ---------------------------------------------------------------------------

class DrawTextSprite : public testing::Test {
protected:
  void SetUp() override {
    ElkMakeDefaultFont();
    // The tree spans 120 × 60, matching the screen surface that RedrawDirty draws into.
    CxDisplayTree::SetUp(CxSize{120, 60}, 1);
    ASSERT_EQ(screen.Create(120, 60, 32), 0);
    screen.FillRect(nullptr, 0xFF00FF00);
    text.AttachToRoot();
    text.SetSize(CxSize{80, 20});
    // Places the 80 × 20 sprite at (10, 10), so it covers screen columns 10 to 89 and rows 10 to
    // 29.
    text.Show(10, 10, 0);
  }
  void TearDown() override {
    text.Detach();
    CxDisplayTree::TearDown();
    ElkFreeDefaultFont();
  }
  void Redraw() { CxDisplayTree::RedrawDirty(&screen); }

  CxDrawSurface screen;
  CxDrawText text;
};

TEST_F(DrawTextSprite, StartsWithItsDefaults) {
  CxDrawText fresh;
  // A freshly constructed sprite has not rendered yet, so its render flags hold only kNeedsRender.
  EXPECT_EQ(fresh.GetInputMask(), 33u);
  EXPECT_EQ(fresh.GetTextFlags(), 0x21u);
  EXPECT_EQ(fresh.GetTextColor(), 0xFF000000u);
  EXPECT_EQ(fresh.GetShadowColor(), 0xFF000000u);
  EXPECT_EQ(fresh.GetPointSize(), CxDrawText::kDefaultSize);
  EXPECT_EQ(fresh.GetDepth(), CxDrawText::kScreenDepth);
  EXPECT_FALSE(fresh.GetHighlight().IsSet());
  EXPECT_EQ(fresh.GetRenderFlags(), CxDrawText::kNeedsRender);
}

TEST_F(DrawTextSprite, RendersOnlyWhenSomethingChanged) {
  text.SetBackgroundColor(0xFFFFFFFF);
  text.SetText("Hello");
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 1);
  ASSERT_NE(text.GetSurface(), nullptr);
  EXPECT_EQ(text.GetSurface()->GetBitsPerPixel(), 32);  // the screen's depth
  EXPECT_EQ(screen.GetPixel(10, 10), 0xFFFFFFFFu);
  // Allows up to 200 green pixels across the 1600-pixel sprite area.
  EXPECT_GT(fontkit::CountNot(screen, 0xFF00FF00), 80 * 20 - 200);

  // A redraw of its area without a change draws the kept surface.
  CxDisplayTree::AddDirtyRect(CxRect{0, 0, 119, 59});
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 1);

  text.SetTextColor(0xFFFF0000);
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 2);
  // Setting an unchanged colour does not mark the sprite; setting the same font handle does, so
  // only one render follows.
  text.SetTextColor(0xFFFF0000);  // the same colour: nothing to do
  text.SetFont(kDefaultFontHandle);
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 3);  // the font was set again
  text.SetPointSize(24);
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 4);
  text.SetHighlight(0, 2);
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 5);
  // A resize re-renders and rebuilds the surface at the new width; the redraw after it, with no
  // change, does not render.
  text.Resize(CxSize{90, 30});
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 6);
  EXPECT_EQ(text.GetSurface()->GetWidth(), 90);
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 6);
}

TEST_F(DrawTextSprite, ACapturedBackgroundIsTakenAgainAtEveryRedraw) {
  // Without SetBackgroundColor the sprite captures what lies behind it instead of filling a
  // colour.
  text.SetText("Hi");  // background 0xFEFEFEFE: capture
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 1);
  EXPECT_EQ(screen.GetPixel(12, 12), 0xFF00FF00u);  // what lay behind

  // The background moves: a partial redraw re-renders, with the new colour.
  screen.FillRect(nullptr, 0xFF0000FF);
  // Even a dirty rectangle that covers only part of the sprite makes it render again, picking up
  // the new screen colour behind it.
  CxDisplayTree::AddDirtyRect(CxRect{10, 10, 20, 15});
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 2);
  EXPECT_EQ(screen.GetPixel(11, 11), 0xFF0000FFu);

  // So does a full one.
  screen.FillRect(nullptr, 0xFF00FFFF);
  CxDisplayTree::AddDirtyRect(CxRect{0, 0, 119, 59});
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 3);
  EXPECT_EQ(screen.GetPixel(85, 25), 0xFF00FFFFu);
}

TEST_F(DrawTextSprite, SizeFollowsTheText) {
  // With this flag, SetText and SetPointSize resize the sprite at once, before any redraw.
  text.SetRenderFlag(CxDrawText::kSizeFollowsText, true);
  text.SetText("abc");
  // Three characters 8 wide plus 8 extra pixels, by one 12-pixel line; at size 24 these become 16
  // and 24.
  EXPECT_EQ(text.GetSize(), (CxSize{3 * 8 + 8, 12}));
  text.SetPointSize(24);
  EXPECT_EQ(text.GetSize(), (CxSize{3 * 16 + 8, 24}));
  text.SetText("ab\ncd");
  // The width comes from the longer line, and the height is two 24-pixel lines.
  EXPECT_EQ(text.GetSize(), (CxSize{2 * 16 + 8, 48}));
}

TEST_F(DrawTextSprite, AnEightBitTextSurfaceOnAWhiteBackground) {
  text.SetDepth(8);
  text.SetBackgroundColor(0xFFFFFFFF);
  text.SetTextFlags(0xA4);
  text.SetText("Subtitle");
  Redraw();
  ASSERT_NE(text.GetSurface(), nullptr);
  EXPECT_EQ(text.GetSurface()->GetBitsPerPixel(), 8);
  EXPECT_EQ(screen.GetPixel(10, 10), 0xFFFFFFFFu);
  // Every pixel of the 80 × 20 sprite area must differ from the green screen.
  EXPECT_EQ(fontkit::CountNot(screen, 0xFF00FF00), 80 * 20);  // black on white, nothing green
}

TEST_F(DrawTextSprite, IllFormedTextIsLoggedOnceAndStillShown) {
  ErrorRecorder errors(true);
  LogCapture log;
  text.SetBackgroundColor(0xFFFFFFFF);
  // SetText returns 0 and stores the text with U+FFFD in place of the bad byte.
  EXPECT_EQ(text.SetText("ok\xFF"), 0);
  EXPECT_EQ(text.GetText(), CxString("ok\xEF\xBF\xBD"));
  Redraw();
  Redraw();
  // The second Redraw has nothing dirty, so the warning is logged once and the render count stays
  // at 1.
  EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                          [](const std::string& line) { return line.find("not well-formed") != std::string::npos; }),
            1);
  EXPECT_TRUE(log.Contains("Text is not well-formed UTF-8 (byte 2): \"ok\xEF\xBF\xBD\""));
  // The default font has no U+FFFD: only its glyph reports, the rest is drawn.
  for (const ErrorRecorder::Report& report : errors.Reports()) EXPECT_EQ(report.text, "nLetter not found in this font");
  EXPECT_EQ(text.GetRenderCount(), 1);
}

TEST_F(DrawTextSprite, AFreedFontFallsBackToTheDefault) {
  CxFontHandle handle;
  ASSERT_EQ(ElkMakeBitmapFont(fontkit::BlockStrip(), &handle), 0);
  text.SetBackgroundColor(0xFFFFFFFF);
  text.SetFont(handle);
  text.SetText("ab");
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 1);
  ElkFreeFont(handle);
  // After the font is freed, Invalidate and Show force a render, which must draw with the default
  // font rather than the freed handle.
  text.Invalidate();
  text.Show();
  Redraw();
  EXPECT_EQ(text.GetRenderCount(), 2);
}

TEST_F(DrawTextSprite, TooSmallForTextDrawsOnlyItsBackground) {
  ErrorRecorder errors;
  // At 6 × 10 the sprite is narrower than the text; the background must still cover it from (10,
  // 10) to (15, 19).
  text.Resize(CxSize{6, 10});
  text.SetBackgroundColor(0xFF112233);
  text.SetText("abc");
  Redraw();
  EXPECT_EQ(screen.GetPixel(10, 10), 0xFF112233u);
  EXPECT_EQ(screen.GetPixel(15, 19), 0xFF112233u);
}

}  // namespace
