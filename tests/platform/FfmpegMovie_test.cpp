/*
 * Tests the FFmpeg-backed movie drivers for Smacker, Bink and animated PNG: it writes synthetic
 * movies to a temporary folder, opens them through ElkOpenMovie, decodes frames onto draw surfaces
 * and checks the pixels, the dirty rectangles, the timing and the error reports. The MovieDrivers
 * fixture registers the drivers and installs a NullClock before each test, then removes both
 * afterwards, so timed decoding advances only when a test calls clock.Advance. The sound tests
 * instead build a SoundWorld and register the drivers themselves. The last two tests exercise
 * MovieSoundStream and ElkMovieChangedRects directly, without any driver.
 */
#include "platform/ffmpeg/FfmpegMovie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CxClock.h"
#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "media/MediaTestKit.h"
#include "platform/ffmpeg/MoviePicture.h"
#include "platform/ffmpeg/MovieSoundStream.h"
#include "platform/null/NullClock.h"
#include "support/MovieWriter.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

// Red, green, blue, white: the same short movie in every format.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Builds the encoded movie bytes for a format name; any name other than "smk" or "bik" falls
// through to an APNG.
std::string MovieBytes(const std::string& format, const std::vector<uint32_t>& colours) {
  if (format == "smk") {
    SmackerRecipe recipe;
    recipe.colours = colours;
    return WriteSmacker(recipe);
  }
  if (format == "bik") {
    BinkRecipe recipe;
    recipe.colours = colours;
    return WriteBink(recipe);
  }
  ApngRecipe recipe;
  recipe.colours = colours;
  return WriteApng(recipe);
}

// Maps a format name to the file suffix the driver registry is expected to recognise, e.g. "bik"
// gives ".bik".
std::string Extension(const std::string& format) { return format == "apng" ? ".apng" : "." + format; }

// Wraps the raw driver that ElkOpenMovie returns, so it is deleted when the test ends; flags
// defaults to 0 (no own surface, no sound).
std::unique_ptr<CxMovieDriver> OpenDriver(const std::string& path, int flags = 0) {
  return std::unique_ptr<CxMovieDriver>(ElkOpenMovie(path.c_str(), flags));
}

// Fills one CxDecodeRequest and returns the status DecodeFrame gives (kDecoded, kNotDue or
// kFailed); a null dirty list means no changed rectangles are collected.
int Decode(CxMovieDriver* driver, CxDrawSurface* surface, int flags, int frame,
           CxLinkedList<CxRect>* dirty = nullptr) {
  CxDecodeRequest request;
  request.flags = flags;
  request.surface = surface;
  request.frame = frame;
  request.dirty = dirty;
  return driver->DecodeFrame(&request);
}

// Copies the linked list into a vector so gtest can compare it with an expected list and print it
// on mismatch.
std::vector<CxRect> Rects(const CxLinkedList<CxRect>& list) {
  std::vector<CxRect> out;
  for (const CxRect& rect : list) out.push_back(rect);
  return out;
}

class MovieDrivers : public ::testing::Test {
protected:
  // The clock must be set before any timed decode, because the driver reads the time from it; here
  // it is the NullClock.
  void SetUp() override {
    ElkRegisterFfmpegMovieDrivers();
    ElkSetClock(&clock);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order; "*" unregisters every driver, so registrations do not leak
    // into the next test.
    ElkSetClock(nullptr);
    ElkUnregisterMovieDrivers("*");
  }
  std::string Write(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }

  // Each test gets its own folder; Write returns the full path of the file it created.
  TempDir dir;
  NullClock clock;
};

// ---------------------------------------------------------------------------
// The same movie in the three formats decodes to the expected colours at
// every depth (Bink through YUV, so within a few levels).

struct DepthCase {
  const char* format;
  int bpp;
  int pixelFormat;
};

// Gives readable test names, e.g. {"smk", 24, 0} becomes "smk_24_0".
std::string DepthName(const ::testing::TestParamInfo<DepthCase>& info) {
  return std::string(info.param.format) + "_" + std::to_string(info.param.bpp) + "_" +
         std::to_string(info.param.pixelFormat);
}

class MovieColours : public MovieDrivers, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(MovieColours, EveryFrameDecodesToItsColour) {
  ErrorRecorder errors;
  const DepthCase& c = GetParam();
  const std::string path = Write(std::string("movie") + Extension(c.format), MovieBytes(c.format, kColours));
  auto driver = OpenDriver(path);
  ASSERT_TRUE(driver);
  ASSERT_EQ(driver->GetError(), 0);
  EXPECT_EQ(driver->GetWidth(), 64);
  EXPECT_EQ(driver->GetHeight(), 48);
  EXPECT_EQ(driver->GetFrameCount(), 4);
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(64, 48, c.bpp, -1, nullptr, c.pixelFormat), 0);
  const bool yuv = std::string(c.format) == "bik";
  // Smacker and APNG store palette or RGB colours and must match exactly; Bink goes through YUV,
  // so each channel may differ by 3, or by 10 on 16-bit surfaces where rounding to 5 or 6 bits
  // adds to the error.
  const int tolerance = yuv ? (c.bpp == 16 ? 10 : 3) : 0;
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(Decode(driver.get(), &surface, 0, frame), CxDecodeRequest::kDecoded);
    // The colour as this surface can hold it.
    const uint32_t expected = surface.GetColor(surface.MakeColor(kColours[static_cast<size_t>(frame)]));
    // Three sample points: two opposite corners and one inside, so a whole-frame fill is checked
    // and not just its first pixel.
    for (const CxPoint& p : {CxPoint{0, 0}, CxPoint{33, 20}, CxPoint{63, 47}}) {
      const uint32_t got = surface.GetColor(surface.GetPixel(p));
      // Compares the blue, green and red bytes one at a time; the alpha byte (shift 24) is not
      // checked.
      for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - b), tolerance) << std::hex << got << " vs " << expected << " at " << p.x << "," << p.y;
      }
    }
  }
}

// Smacker also covers 8-bit and 4444 targets, Bink covers 32, 24 and two 16-bit layouts, and APNG
// adds the BGR 1555 layout.
INSTANTIATE_TEST_SUITE_P(
    Formats, MovieColours,
    ::testing::Values(DepthCase{"smk", 32, 0}, DepthCase{"smk", 24, 0}, DepthCase{"smk", 16, kPixel565},
                      DepthCase{"smk", 16, kPixel555}, DepthCase{"smk", 16, kPixel4444}, DepthCase{"smk", 8, 0},
                      DepthCase{"bik", 32, 0}, DepthCase{"bik", 24, 0}, DepthCase{"bik", 16, kPixel565},
                      DepthCase{"bik", 16, kPixel555}, DepthCase{"apng", 32, 0}, DepthCase{"apng", 24, 0},
                      DepthCase{"apng", 16, kPixel565}, DepthCase{"apng", 16, kPixel555},
                      DepthCase{"apng", 16, kPixelBgr1555}),
    DepthName);

// ---------------------------------------------------------------------------
// What a driver reports about its movie, and the surface it sets up.

TEST_F(MovieDrivers, SetupSurfaceFollowsTheFormatAndTheScreen) {
  ErrorRecorder errors;
  BinkRecipe alphaBink;
  alphaBink.colours = {0x80FF0000, 0x00000000};
  alphaBink.alpha = true;
  ApngRecipe clearApng;
  clearApng.colours = {0x40FFFFFF};
  // GetDepth is the movie's own depth; surface is the depth SetupSurface picks for a given screen
  // depth, which can differ from both.
  struct Case {
    std::string file;
    std::string bytes;
    int screen;
    int depth;     // GetDepth
    int surface;   // what SetupSurface makes
    bool alpha;
  } cases[] = {
      {"a.smk", MovieBytes("smk", kColours), 32, 8, 16, false},
      {"b.smk", MovieBytes("smk", kColours), 8, 8, 8, false},
      {"c.bik", MovieBytes("bik", kColours), 32, 24, 24, false},
      {"d.bik", MovieBytes("bik", kColours), 16, 24, 16, false},
      {"e.bik", WriteBink(alphaBink), 16, 32, 32, true},
      {"f.apng", MovieBytes("apng", kColours), 32, 24, 24, false},
      {"g.apng", WriteApng(clearApng), 16, 32, 32, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto driver = OpenDriver(Write(c.file, c.bytes));
    ASSERT_EQ(driver->GetError(), 0);
    EXPECT_EQ(driver->GetDepth(), c.depth);
    EXPECT_EQ((driver->GetFlags() & CxMovieDriver::kAlpha) != 0, c.alpha);
    // CreateSurface only constructs the object; pixels are allocated only by SetupSurface, hence
    // the IsCreated check before it.
    std::unique_ptr<CxDrawSurface> surface(driver->CreateSurface());
    ASSERT_TRUE(surface);
    EXPECT_FALSE(surface->IsCreated());
    ASSERT_EQ(driver->SetupSurface(surface.get(), c.screen), 0);
    EXPECT_EQ(surface->GetBitsPerPixel(), c.surface);
    EXPECT_EQ(surface->GetWidth(), driver->GetWidth());
  }
}

TEST_F(MovieDrivers, AlphaPlanesReachThirtyTwoBitSurfaces) {
  ErrorRecorder errors;
  BinkRecipe bink;
  bink.colours = {0x80FF0000, 0x00000000};
  bink.alpha = true;
  ApngRecipe apng;
  apng.colours = {0x80FF0000, 0x00000000};
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"alpha.bik", WriteBink(bink)},
                                    std::pair<std::string, std::string>{"alpha.apng", WriteApng(apng)}}) {
    SCOPED_TRACE(name);
    auto driver = OpenDriver(Write(name, bytes));
    CxDrawSurface surface;
    ASSERT_EQ(driver->SetupSurface(&surface, 32), 0);
    ASSERT_EQ(Decode(driver.get(), &surface, 0, 0), CxDecodeRequest::kDecoded);
    // The first frame's alpha is 0x80; one level of slack allows for rounding in Bink's alpha
    // plane.
    EXPECT_NEAR(static_cast<int>(surface.GetPixel(5, 5) >> 24), 0x80, 1);
    ASSERT_EQ(Decode(driver.get(), &surface, 0, 1), CxDecodeRequest::kDecoded);
    // The second colour is fully transparent, so its alpha byte must come through as exactly 0.
    EXPECT_EQ(surface.GetPixel(5, 5) >> 24, 0u);
  }
}

// Three ways of stating the same rate must agree: a 40 ms Smacker frame time, a Bink rate of 25
// fps (1000 / 25 = 40 ms) and a 40 ms APNG frame delay.
TEST_F(MovieDrivers, FrameRatesComeFromTheFiles) {
  ErrorRecorder errors;
  SmackerRecipe smk;
  smk.colours = kColours;
  smk.frameMs = 40;
  BinkRecipe bik;
  bik.colours = kColours;
  bik.fpsNum = 25;
  ApngRecipe apng;
  apng.colours = kColours;
  apng.delayMs = 40;
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"r.smk", WriteSmacker(smk)},
                                    std::pair<std::string, std::string>{"r.bik", WriteBink(bik)},
                                    std::pair<std::string, std::string>{"r.apng", WriteApng(apng)}}) {
    SCOPED_TRACE(name);
    auto driver = OpenDriver(Write(name, bytes));
    auto* movie = dynamic_cast<FfmpegMovie*>(driver.get());
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie->GetFrameDuration(), 40.0, 0.01);
  }
}

TEST_F(MovieDrivers, MoviesPlayFromInsideZipMounts) {
  ErrorRecorder errors;
  ZipWriter zip;
  // Files in the archive are read through the mounted file system, not from the temporary folder.
  zip.AddFile("anim/dial.apng", MovieBytes("apng", kColours), 0);
  zip.AddFile("anim/intro.bik", MovieBytes("bik", kColours));
  const std::string archive = Write("pack.zip", zip.Build());
  // Mounts the archive under the "<MoviePack>" prefix; paths that begin with it are looked up
  // inside the zip.
  ASSERT_TRUE(ElkNewFileSystem("<MoviePack>", archive.c_str()));
  for (const char* name : {"<MoviePack>anim/dial.apng", "<MoviePack>anim/intro.bik"}) {
    SCOPED_TRACE(name);
    auto driver = OpenDriver(name);
    ASSERT_TRUE(driver);
    ASSERT_EQ(driver->GetError(), 0);
    CxDrawSurface surface;
    ASSERT_EQ(surface.Create(64, 48, 32), 0);
    ASSERT_EQ(Decode(driver.get(), &surface, 0, 2), CxDecodeRequest::kDecoded);
    // Frame 2 of kColours is blue, so only the low byte needs to be near 0xFF.
    EXPECT_NEAR(static_cast<int>(surface.GetPixel(1, 1) & 0xFF), 0xFF, 3);  // blue
  }
  // Unmounting here keeps the prefix from leaking into other tests.
  ElkRemoveFileSystem("<MoviePack>");
}

// ---------------------------------------------------------------------------
// Sequential and random access, the frame cache and the changed tiles.

TEST_F(MovieDrivers, SequentialDecodingAdvancesAndWrapsRound) {
  ErrorRecorder errors;
  auto driver = OpenDriver(Write("seq.smk", MovieBytes("smk", kColours)));
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(64, 48, 32), 0);
  std::vector<uint32_t> seen;
  // Six sequential decodes over a four-frame movie: the current frame before each call runs 0, 1,
  // 2, 3, then wraps to 0, 1.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(driver->GetCurrentFrame(), i % 4);
    ASSERT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0), CxDecodeRequest::kDecoded);
    seen.push_back(surface.GetPixel(3, 3));
  }
  // Raw pixels are compared with kColours directly because a 32-bit surface holds these colours
  // exactly.
  EXPECT_EQ(seen, (std::vector<uint32_t>{kColours[0], kColours[1], kColours[2], kColours[3], kColours[0], kColours[1]}));
}

TEST_F(MovieDrivers, SteppingBackKeepsFramesSoEachIsDecodedAtMostTwice) {
  ErrorRecorder errors;
  std::vector<uint32_t> colours;
  // Twelve distinct reds, 0, 20, ..., 220 in the red byte; e.g. frame 11 gives 0xFFDC0000, so each
  // frame can be identified by one pixel.
  for (int i = 0; i < 12; ++i) colours.push_back(0xFF000000u | static_cast<uint32_t>(i * 20) << 16);
  auto driver = OpenDriver(Write("dial.apng", MovieBytes("apng", colours)));
  auto* movie = dynamic_cast<FfmpegMovie*>(driver.get());
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(64, 48, 32), 0);
  // Jumping to frame 11 and then back to 4 is a backward step, after which the driver is expected
  // to be caching frames.
  for (int frame : {11, 4}) ASSERT_EQ(Decode(driver.get(), &surface, 0, frame), CxDecodeRequest::kDecoded);
  EXPECT_TRUE(movie->IsCaching());
  // A dial's moves: anywhere, any number of times.
  for (int frame : {0, 9, 3, 11, 7, 1, 10, 2, 8, 5, 6, 0, 11}) {
    SCOPED_TRACE(frame);
    ASSERT_EQ(Decode(driver.get(), &surface, 0, frame), CxDecodeRequest::kDecoded);
    EXPECT_EQ(surface.GetPixel(2, 2), colours[static_cast<size_t>(frame)]);
  }
  // 24 is twice the 12 frames: with the cache, no frame may be decoded more than twice over the
  // whole scattered sequence.
  EXPECT_LE(movie->FramesDecoded(), 24);
}

TEST_F(MovieDrivers, OnlyTheChangedTilesAreRewrittenAndReported) {
  ErrorRecorder errors;
  ApngRecipe recipe;
  // A full red frame followed by two frames with a 4-by-4 blue spot at x 40..43 and y 20..23; the
  // third frame repeats the second.
  std::vector<uint32_t> red(64 * 48, 0xFFFF0000);
  std::vector<uint32_t> spot = red;
  for (int y = 20; y < 24; ++y)
    for (int x = 40; x < 44; ++x) spot[static_cast<size_t>(y) * 64 + x] = 0xFF0000FF;
  recipe.pixels = {red, spot, spot};
  auto driver = OpenDriver(Write("spot.apng", WriteApng(recipe)));
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(64, 48, 32), 0);
  CxLinkedList<CxRect> dirty;
  ASSERT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0, &dirty), CxDecodeRequest::kDecoded);
  // The first decode onto a surface reports the whole 64 by 48 frame as changed.
  EXPECT_EQ(Rects(dirty), (std::vector<CxRect>{CxRect{0, 0, 63, 47}}));
  ASSERT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0, &dirty), CxDecodeRequest::kDecoded);
  // Only the tile holding the spot is reported: the expected 32..47 by 16..31 matches a 16-pixel
  // tile grid around x 40..43 and y 20..23.
  EXPECT_EQ(Rects(dirty), (std::vector<CxRect>{CxRect{32, 16, 47, 31}}));
  EXPECT_EQ(surface.GetPixel(41, 21), 0xFF0000FFu);
  ASSERT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0, &dirty), CxDecodeRequest::kDecoded);
  // An identical frame changes no tiles, so the dirty list is emptied and stays empty.
  EXPECT_TRUE(dirty.IsEmpty());
  // Another surface has not seen any frame yet: all of it.
  CxDrawSurface other;
  ASSERT_EQ(other.Create(64, 48, 16), 0);
  // Changed tiles are tracked per surface; a surface that has not received a frame gets the full
  // rectangle even though frame 1 was already decoded elsewhere.
  ASSERT_EQ(Decode(driver.get(), &other, 0, 1, &dirty), CxDecodeRequest::kDecoded);
  EXPECT_EQ(Rects(dirty), (std::vector<CxRect>{CxRect{0, 0, 63, 47}}));
}

TEST_F(MovieDrivers, TimedFramesWaitUntilDueAndPausingStopsTheClock) {
  ErrorRecorder errors;
  ApngRecipe recipe;
  recipe.colours = kColours;
  recipe.delayMs = 50;
  auto driver = OpenDriver(Write("timed.apng", WriteApng(recipe)));
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(64, 48, 32), 0);
  // kTimed makes the driver return kNotDue until the frame's 50 ms delay has passed on the
  // installed clock.
  const int timed = CxDecodeRequest::kSequential | CxDecodeRequest::kTimed;
  // Command names are written in mixed case ("Play", "pause", "RESUME"), so the driver is expected
  // to match them without regard to case.
  driver->Command("Play", nullptr);
  // The first timed decode after Play is due at once; the next frame then waits 50 ms, so 49 ms is
  // not enough and the 50th is.
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kDecoded);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kNotDue);
  clock.Advance(49);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kNotDue);
  clock.Advance(1);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kDecoded);
  // While paused, 500 ms of clock time count for nothing: after resuming, a full 49 ms is still
  // too early and 50 ms makes frame 2 due.
  driver->Command("pause", nullptr);
  clock.Advance(500);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kNotDue);
  driver->Command("RESUME", nullptr);
  clock.Advance(49);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kNotDue);
  clock.Advance(1);
  EXPECT_EQ(Decode(driver.get(), &surface, timed, 0), CxDecodeRequest::kDecoded);
  EXPECT_EQ(surface.GetPixel(0, 0), kColours[2]);
  // A request that already carries a result is left alone.
  CxDecodeRequest done;
  done.flags = CxDecodeRequest::kDecoded;
  done.surface = &surface;
  // DecodeFrame returns 0 here rather than any of the decode statuses.
  EXPECT_EQ(driver->DecodeFrame(&done), 0);
}

TEST_F(MovieDrivers, SmackerDecodesThroughItsOwnEightBitSurfaceWhenAsked) {
  ErrorRecorder errors;
  // With kOwnSurface the Smacker driver decodes into its own 8-bit surface and then copies onto
  // the request's surface at (x, y).
  auto driver = OpenDriver(Write("own.smk", MovieBytes("smk", kColours)), CxMovieDriver::kOwnSurface);
  ASSERT_EQ(driver->GetError(), 0);
  CxDrawSurface surface;
  ASSERT_EQ(surface.Create(80, 60, 32), 0);
  CxDecodeRequest request;
  request.surface = &surface;
  request.x = 10;
  request.y = 5;
  request.frame = 2;
  EXPECT_EQ(driver->DecodeFrame(&request), CxDecodeRequest::kDecoded);
  // The 64 by 48 frame placed at (10, 5) covers x 10..73 and y 5..52, so (73, 52) is its last
  // pixel and (9, 5) lies just outside and keeps the fresh surface's 0.
  EXPECT_EQ(surface.GetPixel(10, 5), kColours[2]);
  EXPECT_EQ(surface.GetPixel(73, 52), kColours[2]);
  EXPECT_EQ(surface.GetPixel(9, 5), 0u);
}

// ---------------------------------------------------------------------------
// Files that are not movies of the driver's format fail with error 2 and
// the driver's text; damage after the first frame only fails those frames.

struct BadFile {
  const char* name;
  std::function<std::string()> bytes;
  const char* text;
};

class MovieBadFiles : public MovieDrivers, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MovieBadFiles, FailToOpenWithTheDriversError) {
  ErrorRecorder errors(true);
  // Each case's bytes come from a lambda, so the movie is built only when the test runs.
  const std::string path = Write(GetParam().name, GetParam().bytes());
  auto driver = OpenDriver(path);
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->GetError(), 2);
  ASSERT_FALSE(errors.Reports().empty());
  EXPECT_EQ(errors.Reports().back().code, 2);
  // The report text is the driver's open call, the path in brackets, then " failed", e.g.
  // "BinkOpen(/tmp/x/text.bik) failed".
  EXPECT_EQ(errors.Reports().back().text, std::string(GetParam().text) + "(" + path + ") failed");
  CxDrawSurface surface;
  // A driver that failed to open still exists, but refuses to set up a surface and fails every
  // decode.
  EXPECT_NE(driver->SetupSurface(&surface, 32), 0);
  EXPECT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0), CxDecodeRequest::kFailed);
}

// Keeps the first size bytes; substr returns the whole string when size is larger.
std::string Cut(const std::string& bytes, size_t size) { return bytes.substr(0, size); }

// Covers text, empty files, movies cut short at several points, an unsupported Bink revision, and
// each format's file given the other's extension.
INSTANTIATE_TEST_SUITE_P(
    Files, MovieBadFiles,
    ::testing::Values(
        BadFile{"text.bik", [] { return std::string("this is not a movie at all, just words"); }, "BinkOpen"},
        BadFile{"text.smk", [] { return std::string("SMK"); }, "SmackOpen"},
        BadFile{"text.apng", [] { return std::string(100, 'x'); }, "ApngOpen"},
        BadFile{"empty.bik", [] { return std::string(); }, "BinkOpen"},
        BadFile{"header.bik", [] { return Cut(MovieBytes("bik", kColours), 30); }, "BinkOpen"},
        BadFile{"index.bik", [] { return Cut(MovieBytes("bik", kColours), 50); }, "BinkOpen"},
        BadFile{"header.smk", [] { return Cut(MovieBytes("smk", kColours), 60); }, "SmackOpen"},
        BadFile{"trees.smk", [] { return Cut(MovieBytes("smk", kColours), 110); }, "SmackOpen"},
        BadFile{"header.apng", [] { return Cut(MovieBytes("apng", kColours), 40); }, "ApngOpen"},
        BadFile{"second.bik",
                [] {
                  BinkRecipe recipe;
                  recipe.colours = kColours;
                  recipe.revision = 'k';  // a later generation
                  return WriteBink(recipe);
                },
                "BinkOpen"},
        BadFile{"smacker.bik", [] { return MovieBytes("smk", kColours); }, "BinkOpen"},
        BadFile{"bink.smk", [] { return MovieBytes("bik", kColours); }, "SmackOpen"},
        BadFile{"missing.apng", [] { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(8, '\0'); }, "ApngOpen"}),
    [](const ::testing::TestParamInfo<BadFile>& info) {
      // gtest parameter names allow only letters, digits and underscores, so the dot in each file
      // name becomes '_'.
      std::string name = info.param.name;
      for (char& c : name)
        if (c == '.') c = '_';
      return name;
    });

TEST_F(MovieDrivers, AMissingFileOrNameFails) {
  ErrorRecorder errors(true);
  // Constructed directly as a Bink movie, bypassing the registry, so Open's return codes can be
  // checked.
  FfmpegMovie movie(FfmpegMovie::kBink);
  // An empty name is rejected with 16 before any file is touched; a missing file then fails with 2
  // like a file that is no movie.
  EXPECT_EQ(movie.Open("", 0), 16);
  EXPECT_EQ(errors.Reports().back().text, "FileName is empty");
  const std::string path = dir.File("nowhere.bik");
  EXPECT_EQ(movie.Open(path.c_str(), 0), 2);
  EXPECT_EQ(errors.Reports().back().text, "BinkOpen(" + path + ") failed");
  // Exactly two reports: one per failing Open, with no extra message.
  EXPECT_EQ(errors.Reports().size(), 2u);
  EXPECT_EQ(movie.SetupSurface(nullptr, 32), 16);
  EXPECT_EQ(errors.Reports().back().text, "pSurf must have already been allocated");
}

TEST_F(MovieDrivers, DamageAfterTheFirstFrameFailsOnlyThoseFrames) {
  ErrorRecorder errors;
  for (const std::string format : {"smk", "bik", "apng"}) {
    SCOPED_TRACE(format);
    const std::string bytes = MovieBytes(format, kColours);
    // Keeping the first two thirds leaves the header and early frames intact, so Open must
    // succeed.
    auto driver = OpenDriver(Write("cut" + Extension(format), Cut(bytes, bytes.size() * 2 / 3)));
    ASSERT_EQ(driver->GetError(), 0);
    CxDrawSurface surface;
    ASSERT_EQ(surface.Create(64, 48, 32), 0);
    int failed = 0;
    // Eight sequential decodes wrap round the four frames twice; some must fail on the missing
    // data and some must succeed, so damage does not end the whole movie.
    for (int i = 0; i < 8; ++i)
      failed += Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0) == CxDecodeRequest::kFailed;
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 8);
  }
}

// ---------------------------------------------------------------------------
// Sound tracks play as streaming voices of the mixer.

struct SoundCase {
  const char* name;
  std::function<std::string()> bytes;
  int level;  // the sample value heard
};

// Does not derive from MovieDrivers: SoundWorld supplies the clock and mixer, and the test
// registers and unregisters the drivers itself.
class MovieSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(MovieSound, PlaysThroughTheMixerWhileTheFramesAreDue) {
  SoundWorld world("[Engine.Sound]\nMasterVolume=127\n");
  ASSERT_EQ(world.setupResult, 0);
  ElkRegisterFfmpegMovieDrivers();
  const std::string path = world.WriteFile(GetParam().name, GetParam().bytes());
  auto driver = OpenDriver(path, CxMovieDriver::kSound);
  ASSERT_EQ(driver->GetError(), 0);
  auto* movie = dynamic_cast<FfmpegMovie*>(driver.get());
  CxDrawSurface surface;
  ASSERT_EQ(driver->SetupSurface(&surface, 32), 0);
  // Captures the mixed output to a WAV file so the movie's sound can be found in it afterwards.
  world.audio.StartCapture(world.dir.File("mix.wav"));
  driver->Command("Play", nullptr);
  EXPECT_TRUE(movie->IsSoundPlaying());
  int decoded = 0;
  // Nineteen 10 ms steps, 190 ms in all; each step advances the world and then asks for the next
  // due frame, and exactly four frames are expected, one for each frame of the movie.
  for (int t = 10; t < 200; t += 10) {
    world.Step(10);
    decoded += Decode(driver.get(), &surface, CxDecodeRequest::kSequential | CxDecodeRequest::kTimed, 0) ==
               CxDecodeRequest::kDecoded;
  }
  EXPECT_EQ(decoded, 4);
  driver->Command("Stop", nullptr);
  EXPECT_FALSE(movie->IsSoundPlaying());
  ASSERT_EQ(world.audio.StopCapture(), 0);
  const RecordedMix mix = ReadRecordedMix(world.dir.File("mix.wav"));
  // First returns the index of the first sample at the expected level; it must be found and lie
  // within the bound FramesIn gives for 60 at the mix rate.
  const int first = mix.First(GetParam().level);
  ASSERT_GE(first, 0);
  EXPECT_LT(first, FramesIn(mix.rate, 60));
  ElkUnregisterMovieDrivers("*");
}

INSTANTIATE_TEST_SUITE_P(Tracks, MovieSound,
                         ::testing::Values(SoundCase{"sound.smk",
                                                     [] {
                                                       SmackerRecipe recipe;
                                                       recipe.colours = kColours;
                                                       recipe.soundRate = 22050;
                                                       recipe.soundLevel = 1000;
                                                       return WriteSmacker(recipe);
                                                     },
                                                     1000},
                                           SoundCase{"sound.bik",
                                                     [] {
                                                       BinkRecipe recipe;
                                                       recipe.colours = kColours;
                                                       recipe.soundRate = 22050;
                                                       return WriteBink(recipe);
                                                     },
                                                     kBinkSoundSample}),
                         [](const ::testing::TestParamInfo<SoundCase>& info) {
                           // Drops the "sound." prefix, so "sound.smk" names its case "smk".
                           return std::string(info.param.name).substr(6);
                         });

TEST(MovieSoundTrack, AMalformedBinkSoundPacketIsDroppedAndThePicturesGoOn) {
  SoundWorld world("[Engine.Sound]\nMasterVolume=127\n");
  ElkRegisterFfmpegMovieDrivers();
  BinkRecipe recipe;
  recipe.colours = kColours;
  recipe.soundRate = 22050;
  recipe.malformedSound = true;
  auto driver = OpenDriver(world.WriteFile("broken.bik", WriteBink(recipe)), CxMovieDriver::kSound);
  ASSERT_EQ(driver->GetError(), 0);
  auto* movie = dynamic_cast<FfmpegMovie*>(driver.get());
  CxDrawSurface surface;
  ASSERT_EQ(driver->SetupSurface(&surface, 32), 0);
  driver->Command("Play", nullptr);
  // A malformed sound packet must not stop the pictures: all eight sequential decodes still
  // succeed.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(Decode(driver.get(), &surface, CxDecodeRequest::kSequential, 0), CxDecodeRequest::kDecoded);
  // The driver instead marks its sound as broken and stops the voice.
  EXPECT_TRUE(movie->IsSoundBroken());
  EXPECT_FALSE(movie->IsSoundPlaying());
  ElkUnregisterMovieDrivers("*");
}

TEST(MovieSoundStreamTest, SilenceFillsGapsAndAStalledVoiceKeepsTwoSecondsAtMost) {
  // Judging by the test, 1000 frames per second and 2 channels: reading 4 frames fills all 8
  // samples of out.
  MovieSoundStream stream(1000, 2);
  int16_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(stream.Read(out, 4), 4);  // nothing yet: silence, the voice goes on
  EXPECT_EQ(out[0], 0);
  std::vector<int16_t> frames(2 * 1500, 7);
  // 3000 frames are appended but only 2000 kept, two seconds at 1000 frames per second.
  stream.Append(frames.data(), 1500);
  stream.Append(frames.data(), 1500);
  EXPECT_EQ(stream.Buffered(), 2000);
  EXPECT_EQ(stream.Read(out, 4), 4);
  // out[7] is the second channel of the fourth frame, so a full 4-frame read of buffered data is
  // shown.
  EXPECT_EQ(out[7], 7);
  EXPECT_EQ(stream.FramesPlayed(), 4);
  stream.Finish();
  std::vector<int16_t> rest(2 * 3000);
  // After Finish, a read returns only what is left: 2000 kept minus 4 already read gives 1996.
  EXPECT_EQ(stream.Read(rest.data(), 3000), 1996);
  EXPECT_EQ(stream.Read(rest.data(), 10), 0);  // finished and empty: the voice ends
}

}  // namespace

// Changed tiles are reported as runs along each tile row; a run touching the
// right edge must be closed too when the width is not a multiple of the tile.
TEST(MovieChangedRects, RunsReachingTheRightEdgeAreReported) {
  struct Case {
    int width;
    int changedX;
  };
  // Widths 20, 32 and 40, with the change near the right edge in the first two and near the left
  // in the last.
  for (const Case c : {Case{20, 18}, Case{32, 31}, Case{40, 5}}) {
    MoviePicture before, now;
    // Both pictures start identical at width by 10, so the one changed byte is the only
    // difference.
    before.Reset(c.width, 10, false);
    now.Reset(c.width, 10, false);
    // Pixels take 4 bytes each, so index changedX * 4 is the first byte of pixel (changedX, 0) in
    // the top row.
    now.pixels[static_cast<size_t>(c.changedX) * 4] = 0x7F;
    const std::vector<CxRect> rects = ElkMovieChangedRects(before, now);
    ASSERT_EQ(rects.size(), 1u) << "width " << c.width;
    EXPECT_LE(rects[0].left, c.changedX);
    EXPECT_GE(rects[0].right, c.changedX);
    // The reported run must contain the changed column and end inside the picture, at most width -
    // 1.
    EXPECT_LE(rects[0].right, c.width - 1);
  }
}
