/*
 * Checks the font layer through its public functions: the UTF-8 helpers against a table of
 * well-formed and ill-formed byte strings, the loader registry that picks a loader by file
 * extension and hands out handles, the built-in default font, and the script bindings. The
 * registry and the mounted file systems are global, so the FontRegistry fixture empties the loader
 * table before each test and afterwards also frees every font and unmounts every file system.
 * Tests that load files mount their folders and register the engine's loaders before calling
 * ElkLoadFont. Tests that expect reports build ErrorRecorder with true and pin each report's text
 * and each return code exactly.
 */
#include "graphics/CxFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CxFontTestKit.h"
#include "core/CxFileSystem.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/CxFontUtf8.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxTgaCodec.h"
#include "graphics/GraphicsScriptFunctions.h"
#include "script/CxLuaEngine.h"
#include "support/TestSupport.h"

namespace {

// --- UTF-8 ---------------------------------------------------------------------

struct Utf8Case {
  const char* name;
  std::string bytes;
  // The expected result of ElkUtf8IsWellFormed, of ElkIsLegalUTF8 and of ElkUtf8Decode's return
  // value, so all three must agree on every case.
  bool wellFormed;
  std::vector<uint32_t> codePoints;  // as decoded, U+FFFD per bad byte
};

class Utf8Decoding : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, FollowsTheUnicodeTable) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(ElkUtf8IsWellFormed(c.bytes.data(), c.bytes.size()), c.wellFormed);
  // The engine's other UTF-8 test agrees.
  EXPECT_EQ(ElkIsLegalUTF8(c.bytes.data(), c.bytes.size()), c.wellFormed);
  std::vector<uint32_t> decoded;
  // ElkUtf8Decode fills the vector even when it returns false, so the code points are compared for
  // ill-formed input too.
  EXPECT_EQ(ElkUtf8Decode(c.bytes.data(), c.bytes.size(), &decoded), c.wellFormed);
  EXPECT_EQ(decoded, c.codePoints);
  // Re-encoding is checked only for well-formed input, because replacement characters cannot give
  // back the original bytes; well-formed input must round-trip byte for byte.
  if (c.wellFormed) {
    std::string encoded;
    ElkUtf8Encode(decoded, &encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
}

// The cases cover one- to four-byte forms, the top code point U+10FFFF, and the ill-formed kinds:
// overlong forms, a surrogate, a value past U+10FFFF, a lone continuation byte, a sequence cut off
// at the end, and a byte no sequence may hold. Literals are split so that a hex escape such as
// \xAC does not swallow the letter after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    testing::Values(Utf8Case{"Ascii", "Hi!", true, {'H', 'i', '!'}}, Utf8Case{"TwoBytes", "\xC3\xA9", true, {0xE9}},
                    Utf8Case{"ThreeBytes",
                             "a\xE2\x82\xAC"
                             "b",
                             true,
                             {'a', 0x20AC, 'b'}},
                    Utf8Case{"FourBytes", "\xF0\x9F\x92\x95", true, {0x1F495}},
                    Utf8Case{"HighestCodePoint", "\xF4\x8F\xBF\xBF", true, {0x10FFFF}},
                    Utf8Case{"OverlongTwoBytes", "\xC0\xAF", false, {0xFFFD, 0xFFFD}},
                    Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false, {0xFFFD, 0xFFFD, 0xFFFD}},
                    Utf8Case{"Surrogate", "\xED\xA0\x80", false, {0xFFFD, 0xFFFD, 0xFFFD}},
                    Utf8Case{"BeyondUnicode", "\xF4\x90\x80\x80", false, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
                    Utf8Case{"LoneContinuation",
                             "a\x80"
                             "b",
                             false,
                             {'a', 0xFFFD, 'b'}},
                    Utf8Case{"TruncatedAtTheEnd", "ab\xE2\x82", false, {'a', 'b', 0xFFFD, 0xFFFD}},
                    Utf8Case{"Byte0xFF", "\xFF", false, {0xFFFD}}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// Length 0 marks a byte that cannot lead: a continuation byte (0x80), 0xC1, which could only start
// an overlong form, and 0xF5, which would start a value beyond U+10FFFF; 0xC2 is the lowest
// two-byte lead and 0xF4 the highest four-byte lead.
TEST(Utf8, LeadByteLengths) {
  EXPECT_EQ(ElkUtf8CharLength('A'), 1);
  EXPECT_EQ(ElkUtf8CharLength(0x80), 0);
  EXPECT_EQ(ElkUtf8CharLength(0xC1), 0);
  EXPECT_EQ(ElkUtf8CharLength(0xC2), 2);
  EXPECT_EQ(ElkUtf8CharLength(0xE2), 3);
  EXPECT_EQ(ElkUtf8CharLength(0xF4), 4);
  EXPECT_EQ(ElkUtf8CharLength(0xF5), 0);
}

TEST(Utf8, AThreeByteCharacterCountsAsOne) {
  const char* text =
      "a\xE2\x82\xAC"
      "b\xE2\x82\xAC";  // a€b€
  EXPECT_EQ(ElkUtf8CharCount(text), 4);
  // Indices count characters and offsets count bytes: each euro sign takes three bytes, so
  // character 2 (b) starts at byte 4, character 3 at byte 5, and an index past the end clamps to
  // the length, 8.
  EXPECT_EQ(ElkUtf8ByteOffset(text, 0), 0);
  EXPECT_EQ(ElkUtf8ByteOffset(text, 2), 4);
  EXPECT_EQ(ElkUtf8ByteOffset(text, 3), 5);
  EXPECT_EQ(ElkUtf8ByteOffset(text, 99), 8);
  EXPECT_EQ(ElkUtf8CountSubstring(text, "\xE2\x82\xAC"), 2);
  // Find results are character indices, not byte offsets: the first euro sign is character 1 and
  // the last is character 3, and a miss gives -1.
  EXPECT_EQ(ElkUtf8FindFirst(text, "\xE2\x82\xAC"), 1);
  EXPECT_EQ(ElkUtf8FindLast(text, "\xE2\x82\xAC"), 3);
  EXPECT_EQ(ElkUtf8FindFirst(text, "z"), -1);
  // An empty needle counts as zero occurrences, not one per position.
  EXPECT_EQ(ElkUtf8CountSubstring(text, ""), 0);
}

// --- the loader registry and the font list ----------------------------------------

class FontRegistry : public testing::Test {
protected:
  // The "*" pattern removes every registered loader, so each test starts with an empty table.
  void SetUp() override { ElkUnregisterFontLoaders("*"); }
  // Clears what a test leaves behind (loaders, registered fonts, and file systems mounted with
  // ElkNewFileSystem), so no font or mount leaks into the next test.
  void TearDown() override {
    ElkUnregisterFontLoaders("*");
    ElkFreeAllFonts();
    ElkRemoveAllFileSystems();
  }
  // A fresh folder for each test; tests that write font files mount it as <T>.
  TempDir dir;
};

TEST_F(FontRegistry, ExtensionsNeedTheirPeriod) {
  ErrorRecorder errors(true);
  // A registration whose extension lacks the leading period is refused with return code 16 and one
  // report.
  EXPECT_EQ(ElkRegisterFontLoader("ttf", &ElkLoadFreeTypeFont), 16);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Extension MUST include the period as in '.ttf'");
}

TEST_F(FontRegistry, UnknownAndUnloadableExtensionsAreReported) {
  ErrorRecorder errors(true);
  CxFontHandle handle = 5;
  // Code 13 means no loader entry matches the extension; the failed load also resets the handle to
  // kNoFontHandle.
  EXPECT_EQ(ElkLoadFont("fonts/comic.fnt", &handle), 13);
  EXPECT_EQ(handle, kNoFontHandle);
  ElkRegisterFontLoader(".fnt", nullptr);
  // The entry for .fnt matches the upper-case .FNT, but it holds a null load function, which gives
  // code 16 and a different report.
  EXPECT_EQ(ElkLoadFont("fonts/comic.FNT", &handle), 16);
  ASSERT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(errors.Reports()[0].text, "No font file filter registered for 'fonts/comic.fnt'");
  EXPECT_EQ(errors.Reports()[1].text, "No Load function registered for 'fonts/comic.FNT'");
}

TEST_F(FontRegistry, AFullTableIgnoresMoreAndPatternsClearEntries) {
  ErrorRecorder errors(true);
  // Fills every one of the kFontLoaderCapacity entries, so the next registration returns 0 but is
  // not stored, and loading a.tga still fails with 13.
  for (int i = 0; i < kFontLoaderCapacity; ++i)
    EXPECT_EQ(ElkRegisterFontLoader((".x" + std::to_string(i)).c_str(), &ElkLoadBitmapFont), 0);
  EXPECT_EQ(ElkRegisterFontLoader(".tga", &ElkLoadBitmapFont), 0);  // ignored
  CxFontHandle handle;
  EXPECT_EQ(ElkLoadFont("a.tga", &handle), 13);
  // A semicolon-separated pattern frees the two entries .x1 and .x2, leaving room for .tga.
  ElkUnregisterFontLoaders(".x1;.x2");
  EXPECT_EQ(ElkRegisterFontLoader(".tga", &ElkLoadBitmapFont), 0);  // takes a freed entry
  // Now the loader runs, and the missing file is its error.
  EXPECT_NE(ElkLoadFont("<default>no/such/font.tga", &handle), 0);
  EXPECT_EQ(handle, kNoFontHandle);
  EXPECT_EQ(errors.Reports().back().text, "LoadFile() failed");
  EXPECT_EQ(ElkFontCount(), 0);
}

TEST_F(FontRegistry, BitmapStripsLoadFromTgaFilesThroughTheFileSystem) {
  ErrorRecorder errors;
  std::unique_ptr<CxDrawSurface> strip(fontkit::BlockStrip());
  ElkNewFileSystem("<T>", dir.Path().c_str());
  // The strip is saved as a TGA and then loaded under other capitals, which must still find both
  // the file and the .tga loader.
  ASSERT_EQ(CxTgaCodec::Save(strip.get(), "<T>block.tga", 0), 0);
  ElkRegisterEngineFontLoaders();
  CxFontHandle handle = kNoFontHandle;
  ASSERT_EQ(ElkLoadFont("<T>Block.TGA", &handle), 0);
  EXPECT_GT(handle, 0);
  CxFont* font = ElkFindFont(handle);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetHandle(), handle);
  // A bitmap font's default size is the strip height, 8, and each block cell is 6 wide at that
  // size.
  EXPECT_EQ(font->DefaultSize(), 8);
  EXPECT_EQ(font->CharWidth('A', 8), 6);
  EXPECT_EQ(ElkFontCount(), 1);
  // Freeing removes the font from the registry; freeing the same handle again must do nothing.
  ElkFreeFont(handle);
  EXPECT_EQ(ElkFindFont(handle), nullptr);
  EXPECT_EQ(ElkFontCount(), 0);
  ElkFreeFont(handle);  // twice: nothing
}

TEST_F(FontRegistry, AnEmptyFontFileIsAClearErrorAndNoFont) {
  ErrorRecorder errors(true);
  ElkRegisterEngineFontLoaders();
  dir.Write("empty.ttf", "");
  dir.Write("junk.ttf", std::string(200, 'x'));
  ElkNewFileSystem("<T>", dir.Path().c_str());
  CxFontHandle handle = 3;
  // An empty file and 200 bytes of junk both fail with code 2 but with different reports: the
  // empty file fails at loading, the junk when a face is built from the buffer. Neither may leave
  // a font registered or a user on the shared FreeType library.
  EXPECT_EQ(ElkLoadFont("<T>empty.ttf", &handle), 2);
  EXPECT_EQ(handle, kNoFontHandle);
  EXPECT_EQ(ElkLoadFont("<T>junk.ttf", &handle), 2);
  ASSERT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(errors.Reports()[0].text, "Unable to load font: <T>empty.ttf");
  EXPECT_EQ(errors.Reports()[1].text, "Unable to create font from buffer: <T>junk.ttf");
  EXPECT_EQ(ElkFontCount(), 0);
  EXPECT_EQ(ElkFreeTypeLibraryUsers(), 0);
}

TEST_F(FontRegistry, HandlesAreNotReusedForANewFont) {
  CxFontHandle a, b;
  ASSERT_EQ(ElkMakeBitmapFont(fontkit::BlockStrip(), &a), 0);
  ElkFreeFont(a);
  ASSERT_EQ(ElkMakeBitmapFont(fontkit::BlockStrip(), &b), 0);
  // Handles keep counting up after a free, so a stale handle never reaches a newer font.
  EXPECT_NE(a, b);
  EXPECT_EQ(ElkFindFont(a), nullptr);
  EXPECT_EQ(ElkFindFont(kNoFontHandle), nullptr);
}

TEST_F(FontRegistry, MakingABitmapFontFromNothingIsError13) {
  ErrorRecorder errors(true);
  CxFontHandle handle = 9;
  // A null surface is refused with code 13, and the handle is reset from 9.
  EXPECT_EQ(ElkMakeBitmapFont(nullptr, &handle), 13);
  EXPECT_EQ(handle, kNoFontHandle);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "No bitmap for font");
}

// OpenType files and collections go to FreeType like ".ttf"; a collection
// serves its first face. Each is compared with the face loaded on its own.
TEST_F(FontRegistry, OpenTypeFilesAndCollectionsLoadThroughFreeType) {
  ErrorRecorder errors;
  ElkRegisterEngineFontLoaders();
  ASSERT_TRUE(fontkit::MountDejaVu());
  ElkNewFileSystem("<T>", dir.Path().c_str());
  ElkNewFileSystem("<Open>", "/usr/share/fonts/opentype/dancingscript/");
  const std::string python = FindTool("python3");
  // The collection case needs python3 with the fontTools module; without them, only the two
  // OpenType files are tested.
  const bool canCollect = !python.empty() && RunCommand(python + " -c 'import fontTools' 2>/dev/null");
  if (canCollect) {
    // The script packs the fonts named after the output path into one collection in order, so
    // pair.ttc has DejaVu Sans Mono Bold as its first face.
    const std::string script = dir.Write("ttc.py",
                                         "import sys\n"
                                         "from fontTools.ttLib import TTFont, TTCollection\n"
                                         "c = TTCollection()\n"
                                         "c.fonts = [TTFont(p) for p in sys.argv[2:]]\n"
                                         "c.save(sys.argv[1])\n");
    ASSERT_TRUE(RunCommand(python + " " + ShellQuote(script) + " " + ShellQuote(dir.File("pair.ttc")) + " " +
                           ShellQuote(std::string(fontkit::kDejaVuFolder) + "DejaVuSansMono-Bold.ttf") + " " +
                           ShellQuote(std::string(fontkit::kDejaVuFolder) + "DejaVuSans.ttf")));
  }
  // Draws a W and a g at 20 pixels and returns their summed advance with a hash of every pixel, so
  // two fonts compare equal only if they draw these glyphs identically; the ink count keeps two
  // blank renders from matching.
  auto render = [](CxFont* font) {
    CxDrawSurface surface;
    surface.Create(48, 32, 32);
    surface.FillRect(nullptr, 0xFFFFFFFF);
    const int advance = font->DrawGlyph(&surface, 4, 2, 'W', 0xFF000000, 20, 0) +
                        font->DrawGlyph(&surface, 24, 2, 'g', 0xFF000000, 20, 0);
    EXPECT_GT(fontkit::CountNot(surface, 0xFFFFFFFF), 20);
    return std::make_pair(advance, fontkit::PixelHash(surface));
  };
  struct Case {
    const char* loaded;     // through the registry
    const char* reference;  // the same face, loaded on its own
    const char* other;      // a face it must not be
  };
  // The second case loads a name ending in upper-case .OTF, and its reference uses the lower-case
  // name of the same file.
  const Case cases[] = {
      {"<Open>DancingScript-Regular.otf", "<Open>DancingScript-Regular.otf", "<Fonts>DejaVuSans.ttf"},
      {"<Open>DancingScript-Bold.OTF", "<Open>DancingScript-Bold.otf", "<Open>DancingScript-Regular.otf"},
      {"<T>pair.ttc", "<Fonts>DejaVuSansMono-Bold.ttf", "<Fonts>DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    if (!canCollect && std::string(c.loaded).find(".ttc") != std::string::npos) continue;
    CxFontHandle handle = kNoFontHandle;
    ASSERT_EQ(ElkLoadFont(c.loaded, &handle), 0) << c.loaded;
    CxFreeTypeFont reference, other;
    ASSERT_EQ(reference.Load(c.reference), 0);
    ASSERT_EQ(other.Load(c.other), 0);
    // Each loaded font must render like its reference and unlike the other face, which shows that
    // the registry opened the intended face and not merely some font.
    EXPECT_EQ(render(ElkFindFont(handle)), render(&reference)) << c.loaded;
    EXPECT_NE(render(ElkFindFont(handle)), render(&other)) << c.loaded;
    ElkFreeFont(handle);
  }
}

// --- the default font ---------------------------------------------------------------

TEST(DefaultFont, EightByTwelveCharacters0To127) {
  // Needs no file system or loader; the font is registered under the fixed kDefaultFontHandle.
  ElkMakeDefaultFont();
  CxFont* font = ElkFindFont(kDefaultFontHandle);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, ElkDefaultFont());
  auto* bitmap = dynamic_cast<CxBitmapFont*>(font);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetCells().size(), 128u);
  // 128 cells of one marker column plus 8 glyph columns give 128 × 9 = 1152 columns.
  EXPECT_EQ(bitmap->GetPicture()->GetWidth(), 1152);
  EXPECT_EQ(bitmap->GetPicture()->GetHeight(), 12);
  EXPECT_EQ(bitmap->GetTransparentValue(), 0);
  EXPECT_EQ(font->DefaultSize(), 12);
  EXPECT_EQ(font->CharWidth('A', 12), 8);
  // Widths scale with the requested size (8 at the native 12, 16 at 24); character 128 lies past
  // the last cell and has width 0.
  EXPECT_EQ(font->CharWidth('A', 24), 16);
  EXPECT_EQ(font->CharWidth(128, 12), 0);
  // Every printable character but the space has ink; the scroll bar's
  // arrows (30, 31) do too.
  CxDrawSurface* picture = bitmap->GetPicture();
  // Cell c starts at column c * 9 with its marker, so its glyph columns run from c * 9 + 1 to c *
  // 9 + 8; ink has pixel value 10.
  for (int c = 30; c < 127; ++c) {
    if (c == ' ') continue;
    int ink = 0;
    for (int y = 0; y < 12; ++y)
      for (int x = 1; x <= 8; ++x) ink += picture->GetPixel(c * 9 + x, y) == 10;
    EXPECT_GT(ink, 0) << "character " << c;
  }
  // A second call keeps the existing font object instead of making another.
  ElkMakeDefaultFont();  // once only
  EXPECT_EQ(ElkDefaultFont(), font);
  ElkFreeDefaultFont();
  EXPECT_EQ(ElkFindFont(kDefaultFontHandle), nullptr);
}

// --- script functions -----------------------------------------------------------------

TEST_F(FontRegistry, ScriptsLoadAndUnloadFonts) {
  ErrorRecorder errors(true);
  ElkRegisterEngineFontLoaders();
  ASSERT_TRUE(fontkit::MountDejaVu());
  CxLuaEngine engine;
  ASSERT_EQ(engine.CreateVM(), 0);
  RegisterGraphicsScriptFunctions(engine);
  ASSERT_EQ(engine.RunString("font = ElkLoadFont('<Fonts>DejaVuSans.ttf')"), 0);
  // The script binding returns the handle as a Lua integer, which is read back from the global
  // named font.
  const int handle = engine.GetInteger("font", 0);
  EXPECT_GT(handle, 0);
  EXPECT_NE(dynamic_cast<CxFreeTypeFont*>(ElkFindFont(handle)), nullptr);
  // A failed load returns nil to the script instead of raising an error.
  ASSERT_EQ(engine.RunString("missing = ElkLoadFont('<Fonts>NoSuch.ttf') == nil"), 0);
  EXPECT_EQ(engine.GetString("tostring(missing)", ""), CxString("true"));
  ASSERT_EQ(engine.RunString("ElkUnLoadFont(font)"), 0);
  EXPECT_EQ(ElkFindFont(handle), nullptr);
  LogCapture log;
  // The return code is not checked; the logged message shows that the missing name is caught by
  // Lua's argument checking.
  engine.RunString("ElkLoadFont()");
  EXPECT_TRUE(log.Contains("bad argument")) << "a missing name is a script error";
  EXPECT_EQ(ElkFontCount(), 0);
}

}  // namespace
