// The image filter registry and the image loader: registration rules, the
// dispatch of Load and Save by extension with the registry's errors, what a
// successful load does to the surface, and the loader's hooks.
#include "graphics/CxImageFilters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/CxFileSystem.h"
#include "graphics/CxTgaCodec.h"
#include "support/TestSupport.h"

namespace {

// What the fake filters saw last.
struct Calls {
  // Name of the file handed to the last fake load or save filter to run; each fake overwrites it,
  // so it shows only the latest call.
  std::string loadName, saveName;
  // Running counts of fake load and save calls, used to prove that a filter was or was not
  // reached.
  int loads = 0, saves = 0;
  // 'A' or 'B' for the last tagged fake that ran; the reset value 0 lets a case expect that
  // neither ran, since LoadFails, Load555 and LoadPal12 never set it.
  char which = 0;
} g_calls;

// Records the call, then returns Create's code for a 2×2 32-bit surface, so the load succeeds only
// if Create does; the flags argument is ignored.
int LoadA(CxDrawSurface* s, const char* name, int) {
  g_calls.loadName = name, ++g_calls.loads, g_calls.which = 'A';
  return s->Create(2, 2, 32);
}
// Same as LoadA but tagged 'B', so a test can tell which of two registered entries served a name.
int LoadB(CxDrawSurface* s, const char* name, int) {
  g_calls.loadName = name, ++g_calls.loads, g_calls.which = 'B';
  return s->Create(2, 2, 32);
}
// Records the call and reports success without writing anything.
int SaveB(CxDrawSurface*, const char* name, int) {
  g_calls.saveName = name, ++g_calls.saves, g_calls.which = 'B';
  return 0;
}
// Returns whatever ElkReportError returns; the dispatch table expects 10 and the text "bad a.bad",
// so the filter's own code and report pass through Load unchanged.
int LoadFails(CxDrawSurface* s, const char* name, int) { return ElkReportError(kErrInvalidFileType, "bad %s", name); }

// A 16-bit 555 picture of one pure red and one pure green pixel.
int Load555(CxDrawSurface* s, const char*, int) {
  // A failed Create returns its code at once, before any pixel is set.
  if (int code = s->Create(2, 1, 16, -1, nullptr, kPixel555)) return code;
  // 0x7C00 sets all five red bits of a 555 pixel, and 0x03E0 sets all five green bits.
  s->SetPixel(0, 0, 0x7C00);
  s->SetPixel(1, 0, 0x03E0);
  return 0;
}

// A PAL12 picture whose colour table holds 555 colours.
int LoadPal12(CxDrawSurface* s, const char*, int) {
  if (int code = s->Create(1, 1, 16, -1, nullptr, kPixelPal12)) return code;
  // Two 555 entries: 0x7C00 is full red; 0x03FF is full green plus full blue.
  const uint16_t table[2] = {0x7C00, 0x03FF};  // red; green + blue
  s->SetTable12(table, 2);
  return 0;
}

// The registry, g_calls, the screen pixel format and the mounted file systems are all global, so
// every test starts and ends with them reset to avoid leaking into the next test.
class ImageFilters : public testing::Test {
protected:
  void SetUp() override {
    // "*" matches every entry, leaving an empty table.
    CxImageFilters::Unregister("*");
    g_calls = Calls{};
  }
  void TearDown() override {
    CxImageFilters::Unregister("*");
    // Tests that set kPixel565 would otherwise change how 16-bit pictures load in later tests.
    ElkSetScreenPixelFormat(0);
    ElkRemoveAllFileSystems();
  }
};

}  // namespace

TEST(ImageFileNames, ExtensionEndsTheNameWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* extension;
    bool expected;
  };
  // The cases show the match ignores case, accepts an extension with or without its period, needs
  // the period in the name ("menupng" fails), lets the whole name be the extension, and never
  // matches an empty extension.
  const Case cases[] = {
      {"Common/menu.png", ".png", true},    {"Common/MENU.PNG", ".png", true}, {"menu.png", "png", true},
      {"menupng", "png", false},            {"menu.png.bak", ".png", false},   {".png", ".png", true},
      {"png", ".png", false},               {"a.tga", "", false},              {"a.tga", ".tga", true},
      {"<InstallPath>x/a.TgA", ".tga", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ElkFileNameHasExtension(c.name, c.extension), c.expected) << c.name << " / " << c.extension;
}

// Register refuses an extension without a leading period with kErrInvalidArgument and one report,
// and stores nothing.
TEST_F(ImageFilters, ExtensionWithoutPeriodIsRefused) {
  ErrorRecorder errors(true);
  EXPECT_EQ(CxImageFilters::Register("png", &LoadA, nullptr), kErrInvalidArgument);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Extension MUST include the period as in '.pcx'");
  EXPECT_EQ(CxImageFilters::Count(), 0);
}

// A registration that differs only in case from a stored extension updates that entry in place:
// Count stays 2 and ".png" keeps index 1, now served by LoadB and SaveB.
TEST_F(ImageFilters, SecondRegistrationReplacesTheFunctionsInTheSameEntry) {
  ErrorRecorder errors;
  ASSERT_EQ(CxImageFilters::Register(".tga", &LoadA, nullptr), 0);
  ASSERT_EQ(CxImageFilters::Register(".png", &LoadA, nullptr), 0);
  ASSERT_EQ(CxImageFilters::Register(".PNG", &LoadB, &SaveB), 0);
  EXPECT_EQ(CxImageFilters::Count(), 2);
  EXPECT_EQ(CxImageFilters::Find("a.png"), 1);
  CxDrawSurface s;
  EXPECT_EQ(s.Load("a.png", 0), 0);
  EXPECT_EQ(g_calls.which, 'B');
  EXPECT_EQ(s.Save("a.png", 0), 0);
  EXPECT_EQ(g_calls.saves, 1);
}

// The table holds kCapacity entries, 20 by Count; a 21st new extension still returns 0 but is not
// stored, so the return value does not show the loss.
TEST_F(ImageFilters, TwentyFirstExtensionIsSilentlyNotStored) {
  ErrorRecorder errors;
  for (int i = 0; i < CxImageFilters::kCapacity; ++i)
    ASSERT_EQ(CxImageFilters::Register((".e" + std::to_string(i)).c_str(), &LoadA, nullptr), 0);
  EXPECT_EQ(CxImageFilters::Count(), 20);
  EXPECT_EQ(CxImageFilters::Register(".e20", &LoadA, nullptr), 0);
  EXPECT_EQ(CxImageFilters::Count(), 20);
  // Find returns -1 for an extension the table does not hold, and the entry's index otherwise.
  EXPECT_EQ(CxImageFilters::Find("x.e20"), -1);
  EXPECT_EQ(CxImageFilters::Find("x.e19"), 19);
  // A known extension still re-registers in a full table.
  EXPECT_EQ(CxImageFilters::Register(".e7", &LoadB, nullptr), 0);
  CxDrawSurface s;
  // "x.E7" reaches the re-registered ".e7" entry despite the capital, and runs LoadB.
  EXPECT_EQ(s.Load("x.E7", 0), 0);
  EXPECT_EQ(g_calls.which, 'B');
}

// ".abcdefghij" is stored as its first seven characters, ".abcdef", and lookups use the cut text.
TEST_F(ImageFilters, LongExtensionsAreCutToSevenCharacters) {
  ErrorRecorder errors;
  CxImageFilters::Register(".abcdefghij", &LoadA, nullptr);
  EXPECT_STREQ(CxImageFilters::GetExtension(0), ".abcdef");
  EXPECT_EQ(CxImageFilters::Find("x.abcdef"), 0);
}

// Unregister takes a ';'-separated list whose items may start with '*' and match without regard to
// case; removed entries leave holes, so ".bmp" stays at index 2 and the next registration fills
// index 0.
TEST_F(ImageFilters, UnregisterClearsEveryMatchAndFreesTheEntries) {
  ErrorRecorder errors;
  CxImageFilters::Register(".png", &LoadA, nullptr);
  CxImageFilters::Register(".tga", &LoadA, nullptr);
  CxImageFilters::Register(".bmp", &LoadA, nullptr);
  EXPECT_EQ(CxImageFilters::Unregister("*.PNG;.tga"), 0);
  EXPECT_EQ(CxImageFilters::Count(), 1);
  EXPECT_EQ(CxImageFilters::Find("a.png"), -1);
  EXPECT_EQ(CxImageFilters::Find("a.bmp"), 2);
  CxImageFilters::Register(".jpg", &LoadA, nullptr);
  EXPECT_EQ(CxImageFilters::Find("a.jpg"), 0);  // the first free entry
}

// ---------------------------------------------------------------------------
// Load and Save dispatch, one table.

struct DispatchCase {
  const char* name;
  // Selects Save instead of Load for the case.
  bool save;
  const char* fileName;
  // Both the return value and the surface's GetError afterwards must equal this.
  int expected;
  const char* text;  // expected report, "" for none
  char which;        // filter expected to run, 0 for none
};

// Inherits ImageFilters so each parameter starts with an empty registry.
class ImageFilterDispatch : public ImageFilters, public testing::WithParamInterface<DispatchCase> {};

// Four entries: ".png" loads only, ".tga" loads and saves, ".xyz" has neither function, ".bad"
// fails its load.
TEST_P(ImageFilterDispatch, PicksTheFirstEntryEndingTheName) {
  const DispatchCase& c = GetParam();
  CxImageFilters::Register(".png", &LoadA, nullptr);
  CxImageFilters::Register(".tga", &LoadB, &SaveB);
  // An entry with null functions is still found; dispatch then reports 16 naming the stored
  // lowercase extension, even for "a.XYZ".
  CxImageFilters::Register(".xyz", nullptr, nullptr);
  CxImageFilters::Register(".bad", &LoadFails, nullptr);
  // Made after the registrations so only reports from the dispatch itself are counted.
  ErrorRecorder errors(true);
  CxDrawSurface s;
  const int code = c.save ? s.Save(c.fileName, 0) : s.Load(c.fileName, 0);
  EXPECT_EQ(code, c.expected);
  EXPECT_EQ(s.GetError(), c.expected);
  EXPECT_EQ(g_calls.which, c.which);
  // An empty text means the case must produce no report at all.
  if (*c.text) {
    ASSERT_EQ(errors.Reports().size(), 1u);
    EXPECT_EQ(errors.Reports()[0].code, c.expected);
    EXPECT_EQ(errors.Reports()[0].text, c.text);
  } else {
    EXPECT_TRUE(errors.Reports().empty());
  }
}

// The name lambda turns each case's name field into its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFilterDispatch,
    testing::Values(DispatchCase{"CapitalsServedByLowerCaseEntry", false, "Common/MENU.PNG", 0, "", 'A'},
                    DispatchCase{"SecondEntry", false, "a.tga", 0, "", 'B'},
                    DispatchCase{"ExtensionInsideTheName", false, "a.png.bak", 13,
                                 "No image filter registered for 'a.png.bak'", 0},
                    DispatchCase{"NoExtension", false, "png", 13, "No image filter registered for 'png'", 0},
                    DispatchCase{"NoLoadFunction", false, "a.XYZ", 16, "No Load function registered for '.xyz'", 0},
                    DispatchCase{"FilterFailureBecomesTheCode", false, "a.bad", 10, "bad a.bad", 0},
                    DispatchCase{"SaveThroughEntry", true, "b.tga", 0, "", 'B'},
                    DispatchCase{"NoSaveFunction", true, "a.png", 16, "No Save function registered for '.png'", 0},
                    DispatchCase{"SaveUnknownExtension", true, "a.gif", 13, "No image filter registered for 'a.gif'",
                                 0}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

// With an empty registry every name gets code 13 and the no-filter report.
TEST_F(ImageFilters, WithoutAnyFilterLoadReportsNoFilter) {
  ErrorRecorder errors(true);
  CxDrawSurface s;
  EXPECT_EQ(s.Load("a.png", 0), 13);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "No image filter registered for 'a.png'");
}

// A surface takes the file name only when the load succeeds; a failed load keeps "before", and the
// stored error 10 makes the next Load return 10 without calling LoadA, so loads stays 1.
TEST_F(ImageFilters, SuccessNamesTheSurfaceFailureDoesNot) {
  ErrorRecorder errors(true);
  CxImageFilters::Register(".png", &LoadA, nullptr);
  CxImageFilters::Register(".bad", &LoadFails, nullptr);
  CxDrawSurface good, bad;
  bad.SetName("before");
  ASSERT_EQ(good.Load("<InstallPath>Common/a.png", 0), 0);
  EXPECT_STREQ(good.GetName(), "<InstallPath>Common/a.png");
  EXPECT_EQ(bad.Load("x.bad", 0), 10);
  EXPECT_STREQ(bad.GetName(), "before");
  // A surface holding an error does nothing until the error is cleared.
  EXPECT_EQ(bad.Load("<InstallPath>Common/a.png", 0), 10);
  EXPECT_EQ(g_calls.loads, 1);
}

// After a filter returns, a 16-bit picture is converted to the screen format set by
// ElkSetScreenPixelFormat; format 0 leaves it in the layout it was loaded in.
TEST_F(ImageFilters, Loaded16BitPicturesTakeTheScreenLayout) {
  ErrorRecorder errors;
  CxImageFilters::Register(".555", &Load555, nullptr);
  CxDrawSurface plain;
  ASSERT_EQ(plain.Load("a.555", 0), 0);
  EXPECT_EQ(plain.GetPixelFormat(), kPixel555);  // no screen format: kept as loaded

  ElkSetScreenPixelFormat(kPixel565);
  CxDrawSurface converted;
  ASSERT_EQ(converted.Load("a.555", 0), 0);
  EXPECT_EQ(converted.GetPixelFormat(), kPixel565);
  // 555 red 0x7C00 becomes 565 red 0xF800; green 0x03E0 (five bits) widens to six bits as 111110,
  // giving 0x07C0.
  EXPECT_EQ(converted.GetPixel(0, 0), 0xF800u);
  EXPECT_EQ(converted.GetPixel(1, 0), 0x07C0u);
}

// A PAL12 surface keeps its format on a 565 screen, but its table entries are repacked: 0x03FF
// (green and blue) becomes 0x07C0 + 0x001F = 0x07DF.
TEST_F(ImageFilters, Pal12TableIsRepackedFor565Screens) {
  ErrorRecorder errors;
  CxImageFilters::Register(".p12", &LoadPal12, nullptr);
  ElkSetScreenPixelFormat(kPixel565);
  CxDrawSurface s;
  ASSERT_EQ(s.Load("a.p12", 0), 0);
  EXPECT_EQ(s.GetPixelFormat(), kPixelPal12);
  ASSERT_EQ(s.GetTable12Size(), 2);
  EXPECT_EQ(s.GetTable12()[0], 0xF800);
  EXPECT_EQ(s.GetTable12()[1], 0x07DF);
}

// RegisterEngineCodecs puts ".png" at index 0 and ".tga" at 1, both without a save function, so
// saving to either gives 16 and an unknown extension gives 13.
TEST_F(ImageFilters, EngineCodecsRegisterPngThenTgaWithoutSaving) {
  CxImageFilters::RegisterEngineCodecs();
  EXPECT_STREQ(CxImageFilters::GetExtension(0), ".png");
  EXPECT_STREQ(CxImageFilters::GetExtension(1), ".tga");
  EXPECT_EQ(CxImageFilters::Count(), 2);
  ErrorRecorder errors(true);
  CxDrawSurface s;
  ASSERT_EQ(s.Create(2, 2, 32), 0);
  EXPECT_EQ(s.Save("shot.tga", 0), 16);
  // The error stays on the surface, so it must be cleared before the next Save can run.
  s.ClearError();
  EXPECT_EQ(s.Save("shot.PNG", 0), 16);
  s.ClearError();
  EXPECT_EQ(s.Save("shot.bmp", 0), 13);
  ASSERT_EQ(errors.Reports().size(), 3u);
  EXPECT_EQ(errors.Reports()[0].text, "No Save function registered for '.tga'");
  EXPECT_EQ(errors.Reports()[1].text, "No Save function registered for '.png'");
  EXPECT_EQ(errors.Reports()[2].text, "No image filter registered for 'shot.bmp'");
}

// The TGA codec's Load and Save round-trip a 3×2 surface through a mounted directory, keeping the
// 0x80 alpha byte; a pixel never set is expected to read back as 0.
TEST_F(ImageFilters, TgaWriterServesAsASaveFunction) {
  ErrorRecorder errors;
  TempDir dir;
  // Maps the "<Shots>" prefix onto the temporary directory.
  ElkNewFileSystem("<Shots>", dir.Path().c_str());
  CxImageFilters::Register(".tga", &CxTgaCodec::Load, &CxTgaCodec::Save);
  CxDrawSurface s, back;
  ASSERT_EQ(s.Create(3, 2, 32), 0);
  s.SetPixel(2, 1, 0x80112233);
  ASSERT_EQ(s.Save("<Shots>2008-03-17-10-39-11.tga", 0), 0);
  ASSERT_EQ(back.Load("<Shots>2008-03-17-10-39-11.tga", 0), 0);
  EXPECT_EQ(back.GetPixel(2, 1), 0x80112233u);
  EXPECT_EQ(back.GetPixel(0, 0), 0u);
}

// ---------------------------------------------------------------------------
// The image loader

namespace {

// A hook that serves exactly one file name (strcmp, so case counts) and counts every call;
// returning nullptr lets the loader go on to the next hook.
class CountingHook : public CxImageLoaderHook {
public:
  // Keeps the pointer, not a copy, so the string must outlive the hook; the tests pass literals.
  explicit CountingHook(const char* serves) : m_serves(serves) {}
  std::unique_ptr<CxDrawSurface> LoadImage(const char* fileName, int) override {
    ++loads;
    if (std::strcmp(fileName, m_serves) != 0) return nullptr;
    auto s = std::make_unique<CxDrawSurface>();
    s->Create(1, 1, 8);
    s->SetName("from hook");
    return s;
  }
  // Serves only width 7 and always makes 32 bits, whatever bpp is asked, so a test can tell a
  // hooked blank from the loader's own.
  std::unique_ptr<CxDrawSurface> NewBlankSurface(int width, int height, int bpp) override {
    ++blanks;
    if (width != 7) return nullptr;
    auto s = std::make_unique<CxDrawSurface>();
    s->Create(width, height, 32);
    return s;
  }
  int loads = 0, blanks = 0;

private:
  const char* m_serves;
};

}  // namespace

// Hooks are asked in the order they were added, and the first non-null result wins; when all
// decline, the loader loads through the registry and names the surface after the file.
TEST_F(ImageFilters, LoaderAsksHooksFirstThenLoadsItself) {
  ErrorRecorder errors;
  CxImageFilters::Register(".png", &LoadA, nullptr);
  CountingHook first("special.png"), second("none");
  CxImageLoader::AddHook(&first);
  CxImageLoader::AddHook(&second);
  std::unique_ptr<CxDrawSurface> hooked(CxImageLoader::Load("special.png", 0));
  std::unique_ptr<CxDrawSurface> plain(CxImageLoader::Load("plain.png", 0));
  // Removed before any ASSERT can return, so no hook that lives on this stack stays registered.
  CxImageLoader::RemoveHook(&first);
  CxImageLoader::RemoveHook(&second);
  ASSERT_TRUE(hooked && plain);
  EXPECT_STREQ(hooked->GetName(), "from hook");
  // The first hook is asked for both loads, while the second is asked only for "plain.png".
  EXPECT_EQ(first.loads, 2);
  EXPECT_EQ(second.loads, 1);  // not asked once the first served
  EXPECT_STREQ(plain->GetName(), "plain.png");
  EXPECT_EQ(g_calls.loads, 1);
}

// Load returns a surface even on failure, holding error 13 and never created; LoadOrReport returns
// nullptr, and the last of the three reports is its own, naming the file.
TEST_F(ImageFilters, LoaderReturnsFailedSurfacesAndTheWrapperReportsThem) {
  ErrorRecorder errors(true);
  std::unique_ptr<CxDrawSurface> failed(CxImageLoader::Load("missing.png", 0));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->GetError(), 13);
  EXPECT_FALSE(failed->IsCreated());
  EXPECT_EQ(CxImageLoader::LoadOrReport("missing.png", 0), nullptr);
  ASSERT_EQ(errors.Reports().size(), 3u);
  EXPECT_EQ(errors.Reports()[2].code, 13);
  EXPECT_EQ(errors.Reports()[2].text, "CxImageLoader::Load(missing.png) failed");
}

// Pitch is width × bytes per pixel, 5 × 2 = 10; with no screen format set, a 16-bit blank is 555;
// width 0 gives nullptr and kErrInvalidArgument.
TEST_F(ImageFilters, BlankSurfacesUseTheComputedPitchAndAutomaticFormat) {
  ErrorRecorder errors(true);
  std::unique_ptr<CxDrawSurface> s(CxImageLoader::NewBlankSurface(5, 3, 16));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->GetPitch(), 10);
  EXPECT_EQ(s->GetPixelFormat(), kPixel555);
  EXPECT_EQ(CxImageLoader::NewBlankSurface(0, 3, 8), nullptr);
  EXPECT_TRUE(errors.Saw(kErrInvalidArgument));

  CountingHook hook("none");
  CxImageLoader::AddHook(&hook);
  // The hook serves width 7, so the result is 32-bit although 8 was asked, and its blank counter
  // shows one call.
  std::unique_ptr<CxDrawSurface> hooked(CxImageLoader::NewBlankSurface(7, 1, 8));
  CxImageLoader::RemoveHook(&hook);
  ASSERT_TRUE(hooked);
  EXPECT_EQ(hooked->GetBitsPerPixel(), 32);
  EXPECT_EQ(hook.blanks, 1);
}
