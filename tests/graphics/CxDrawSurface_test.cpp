// CxDrawSurface: layouts, the blit modes' formulas, clipping and scaling,
// pixel operations, palettes, the swap file, and bad input.
#include "graphics/CxDrawSurface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "graphics/CxBlit.h"
#include "graphics/CxOSPalette.h"
#include "support/TestSupport.h"

namespace {

/// A surface of w × h at bpp, every pixel from f(x, y).
void Paint(CxDrawSurface& s, const std::function<uint32_t(int, int)>& f) {
  // Visits every pixel row by row and stores f's value through SetPixel, so the value must already
  // be in the surface's own layout, such as ARGB at 32 bpp or a palette index at 8.
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) s.SetPixel(x, y, f(x, y));
}

// Packs the four parts into bits 24–31, 16–23, 8–15 and 0–7. Each part must lie in 0 to 255, or it
// spills into the next channel.
uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

/// Runs body at the general level and at the best level the processor has.
void AtEveryLevel(const std::function<void()>& body) {
  // Saves the current level and restores it after the loop, so a test's choice does not carry into
  // later tests. If the best level equals one of the other two, the body just runs again at that
  // level.
  const CxBlitIsa saved = ElkGetBlitIsa();
  for (CxBlitIsa level : {CxBlitIsa::kGeneral, CxBlitIsa::kScalar, ElkBestBlitIsa()}) {
    ElkSetBlitIsa(level);
    SCOPED_TRACE("blit level " + std::to_string(static_cast<int>(level)));
    body();
  }
  ElkSetBlitIsa(saved);
}

// ---------------------------------------------------------------------------
// The surface's edge cases, one table.

struct EdgeCase {
  const char* name;
  void (*run)();
};

void ByteOrderOf24And32() {
  CxDrawSurface s24, s32;
  ASSERT_EQ(s24.Create(1, 1, 24), 0);
  ASSERT_EQ(s32.Create(1, 1, 32), 0);
  // Only three of these bytes reach the 24-bit pixel. The fourth byte, 0, fills the 32-bit pixel's
  // top byte.
  const uint8_t bytes[4] = {1, 2, 3, 0};
  std::memcpy(s24.GetBits(), bytes, 3);
  std::memcpy(s32.GetBits(), bytes, 4);
  EXPECT_EQ(s24.GetPixel(0, 0), 0x010203u);  // blue in bits 16–23, red in 0–7
  EXPECT_EQ(s32.GetPixel(0, 0), 0x00030201u);  // red in bits 16–23, blue in 0–7
  // The two integers above are byte-reversed against each other, yet GetRed reads the third byte
  // at both depths, so red sits at the same memory offset.
  EXPECT_EQ(s24.GetRed(0, 0), 3);
  EXPECT_EQ(s32.GetRed(0, 0), 3);
}

// A 5-pixel 1-bit row needs 1 byte, and a 10-pixel 24-bit row needs 10 × 3 = 30 bytes, so neither
// pitch is rounded up to a multiple of four. Pixels 0 and 4 set bits 7 and 3, which gives 0x88.
void PitchesOf1And24Bit() {
  CxDrawSurface one, rgb;
  ASSERT_EQ(one.Create(5, 3, 1), 0);
  ASSERT_EQ(rgb.Create(10, 3, 24), 0);
  EXPECT_EQ(one.GetPitch(), 1);
  EXPECT_EQ(rgb.GetPitch(), 30);
  one.SetPixel(0, 0, 1);
  one.SetPixel(4, 0, 1);
  EXPECT_EQ(one.GetBits()[0], 0x88);  // leftmost pixel in the top bit
}

// For each listed mode and level, a blit with key -1 draws every column. Keying on column 1's
// colour must leave that column's destination untouched and make every other column match the
// unkeyed result. Any key already on the source is cleared first, so the key passed to BlitTo
// decides.
void ColourKeyNoneAndExact() {
  for (int mode : {0, 2, 3, 4, 5, 12, 19, 22, 25, 28}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    AtEveryLevel([mode] {
      CxDrawSurface src, none, keyed;
      ASSERT_EQ(src.Create(4, 1, 32), 0);
      ASSERT_EQ(none.Create(4, 1, 32), 0);
      ASSERT_EQ(keyed.Create(4, 1, 32), 0);
      const uint32_t hole = Argb(255, 1, 2, 3);
      Paint(src, [&](int x, int) { return x == 1 ? hole : Argb(255, 200, 100, 50); });
      Paint(none, [](int, int) { return Argb(128, 9, 9, 9); });
      Paint(keyed, [](int, int) { return Argb(128, 9, 9, 9); });
      CxBlitParams p;
      p.mode = mode;
      p.value = 200;
      src.SetColorKey(-1);
      src.BlitTo(&none, 0, 0, nullptr, -1, &p);
      src.BlitTo(&keyed, 0, 0, nullptr, static_cast<int>(hole), &p);
      for (int x = 0; x < 4; ++x) {
        if (x == 1) {
          EXPECT_EQ(keyed.GetPixel(x, 0), Argb(128, 9, 9, 9)) << "the key pixel is skipped";
        } else {
          EXPECT_EQ(keyed.GetPixel(x, 0), none.GetPixel(x, 0)) << x;
        }
      }
      EXPECT_NE(none.GetPixel(1, 0), Argb(128, 9, 9, 9)) << "without a key every pixel is drawn";
    });
  }
}

// Placing a 100 × 100 source at (−10, −10) on a 50 × 50 destination skips its first 10 rows and
// columns, so destination (x, y) holds source (x + 10, y + 10). The call returns 0.
void ClippingAtMinusTen() {
  AtEveryLevel([] {
    CxDrawSurface src, dst;
    ASSERT_EQ(src.Create(100, 100, 32), 0);
    ASSERT_EQ(dst.Create(50, 50, 32), 0);
    Paint(src, [](int x, int y) { return Argb(255, x, y, 7); });
    EXPECT_EQ(src.BlitTo(&dst, -10, -10, nullptr, -1, nullptr), 0);
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) ASSERT_EQ(dst.GetPixel(x, y), Argb(255, x + 10, y + 10, 7)) << x << "," << y;
  });
}

// Mode 3 with a target rectangle twice the source size draws nothing, and all 200 × 200 pixels
// stay 0. The default mode scales by 2, so (x, y) comes from (x / 2, y / 2). With the target
// starting at (−30, −30), destination (0, 0) maps to source (15, 15).
void DoubleScalingAndMode3Refusal() {
  AtEveryLevel([] {
    CxDrawSurface src, dst;
    ASSERT_EQ(src.Create(100, 100, 32), 0);
    ASSERT_EQ(dst.Create(200, 200, 32), 0);
    Paint(src, [](int x, int y) { return Argb(255, x, y, 1); });
    const CxRect to = CxRect::FromSize(0, 0, 200, 200);
    CxBlitParams mode3;
    mode3.mode = 3;
    src.BlitTo(&dst, &to, nullptr, -1, &mode3);
    EXPECT_EQ(dst.CountPixels(0), 200 * 200) << "mode 3 does not scale";
    src.BlitTo(&dst, &to, nullptr, -1, nullptr);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) ASSERT_EQ(dst.GetPixel(x, y), Argb(255, x / 2, y / 2, 1)) << x << "," << y;
    // Clipped on every side, the doubling stays exact.
    CxDrawSurface small;
    ASSERT_EQ(small.Create(150, 150, 32), 0);
    const CxRect shifted = CxRect::FromSize(-30, -30, 200, 200);
    src.BlitTo(&small, &shifted, nullptr, -1, nullptr);
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x) ASSERT_EQ(small.GetPixel(x, y), Argb(255, (x + 30) / 2, (y + 30) / 2, 1)) << x << "," << y;
  });
}

// For 32, 24 and 16 bpp destinations, mode 3 leaves pixels under the alpha-0 source columns 0–3 as
// they were. It writes the alpha-255 columns 4–7 exactly as a plain copy does. dst is painted
// through MakeColor, so the expected colours are in the destination's own layout.
void Mode3AtAlpha0And255() {
  for (int bpp : {32, 24, 16}) {
    SCOPED_TRACE("destination bpp " + std::to_string(bpp));
    AtEveryLevel([bpp] {
      CxDrawSurface src, dst, copy;
      ASSERT_EQ(src.Create(8, 1, 32), 0);
      ASSERT_EQ(dst.Create(8, 1, bpp), 0);
      ASSERT_EQ(copy.Create(8, 1, bpp), 0);
      Paint(src, [](int x, int) { return x < 4 ? Argb(0, 250, 10, 20) : Argb(255, 12 * x, 200, 99); });
      Paint(dst, [&](int x, int) { return dst.MakeColor(Argb(255, 40, 50, 60 + x)); });
      CxBlitParams p;
      p.mode = 3;
      src.BlitTo(&dst, 0, 0, nullptr, -1, &p);
      src.BlitTo(&copy, 0, 0, nullptr, -1, nullptr);
      for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.GetPixel(x, 0), dst.MakeColor(Argb(255, 40, 50, 60 + x))) << x;
      for (int x = 4; x < 8; ++x) EXPECT_EQ(dst.GetPixel(x, 0), copy.GetPixel(x, 0)) << x;
    });
  }
}

// Mode 19 turns pure red into grey 76 on a 24-bit destination. The Grey row of the mode table
// gives 150 for pure green.
void Mode19GreyOfRed() {
  CxDrawSurface src, dst;
  ASSERT_EQ(src.Create(1, 1, 32), 0);
  ASSERT_EQ(dst.Create(1, 1, 24), 0);
  src.SetPixel(0, 0, Argb(255, 255, 0, 0));
  CxBlitParams p;
  p.mode = 19;
  src.BlitTo(&dst, 0, 0, nullptr, -1, &p);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x4C4C4Cu);  // 76 in every channel
}

void Mode12Offsets() {
  CxDrawSurface src, dst;
  ASSERT_EQ(src.Create(1, 1, 32), 0);
  ASSERT_EQ(dst.Create(1, 1, 32), 0);
  src.SetPixel(0, 0, Argb(255, 100, 100, 33));
  // The numbers after the mode add to red, green and blue in turn. Red 100 + 300 clamps to 255,
  // green 100 − 300 clamps to 0, and blue 33 + 0 is unchanged.
  CxBlitParams p{12, static_cast<uint32_t>(300), -300, 0};
  src.BlitTo(&dst, 0, 0, nullptr, -1, &p);
  EXPECT_EQ(dst.GetPixel(0, 0), Argb(255, 255, 0, 33));
}

// Green 0xFF00FF00 narrows to 6 green bits in 565 (0x07E0). In the BGR 1555 layout it gets 5 bits
// and bit 15 is also set (0x83E0).
void MakeColorOfGreen() {
  CxDrawSurface s565, sBgr, s24, s8;
  ASSERT_EQ(s565.Create(1, 1, 16, -1, nullptr, kPixel565), 0);
  ASSERT_EQ(sBgr.Create(1, 1, 16, -1, nullptr, kPixelBgr1555), 0);
  ASSERT_EQ(s24.Create(1, 1, 24), 0);
  ASSERT_EQ(s8.Create(1, 1, 8), 0);
  EXPECT_EQ(s565.MakeColor(0xFF00FF00u), 0x07E0u);
  EXPECT_EQ(sBgr.MakeColor(0xFF00FF00u), 0x83E0u);
  EXPECT_EQ(s24.MakeColor(0xFF00FF00u), 0x00FF00u);
  EXPECT_EQ(s8.MakeColor(0xFF00FF00u), 250u);  // the system green of the default palette
}

void BuildPaletteMergesTheRarest() {
  CxDrawSurface s;
  ASSERT_EQ(s.Create(300, 2, 32), 0);
  // Colour i appears once, except colours 0–99, which fill the second row too.
  Paint(s, [](int x, int y) { return y == 0 || x < 100 ? Argb(255, x % 256, x / 256 * 100 + 3, 50) : Argb(255, x % 100, 3, 50); });
  uint8_t palette[768];
  // 300 distinct colours must fit 256 entries, so the 300 − 256 = 44 rarest are merged, leaving
  // 200 − 44 = 156 of the single-use colours exact.
  EXPECT_EQ(s.BuildPalette(palette, false, 256), 256);
  auto has = [&](int r, int g, int b) {
    for (int i = 0; i < 256; ++i)
      if (palette[3 * i] == r && palette[3 * i + 1] == g && palette[3 * i + 2] == b) return true;
    return false;
  };
  for (int x = 0; x < 100; ++x) EXPECT_TRUE(has(x, 3, 50)) << "frequent colour " << x << " kept exactly";
  int kept = 0;
  for (int x = 100; x < 300; ++x) kept += has(x % 256, x / 256 * 100 + 3, 50);
  EXPECT_EQ(kept, 156) << "44 of the rarest colours were merged away";
}

// The diagonal of 1s touches both 0 regions. The cells above it (x > y) and those below it meet
// only at corners, so a fill from (1, 0) must stop at the diagonal and leave the lower region 0.
void FloodFillStopsAndNeverLeaksDiagonally() {
  CxDrawSurface s;
  ASSERT_EQ(s.Create(4, 4, 8), 0);
  Paint(s, [](int x, int y) { return (x == y) ? 1u : 0u; });  // a diagonal wall of 1s
  s.FloodFill(0, 0, 1);
  EXPECT_EQ(s.CountPixels(1), 4) << "the start already has the fill value: nothing changes";
  s.FloodFill(1, 0, 5);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(s.GetPixel(x, y), x == y ? 1u : x > y ? 5u : 0u) << x << "," << y;
}

void RotateMinus90Equals270() {
  CxDrawSurface a, b;
  ASSERT_EQ(a.Create(3, 2, 8), 0);
  Paint(a, [](int x, int y) { return static_cast<uint32_t>(y * 3 + x); });
  // CopyFrom gives b the same pixels, so both rotations start from identical data.
  b.CopyFrom(a);
  a.Rotate(-90);
  b.Rotate(270);
  // The 3 × 2 surface becomes 2 × 3, and its pitch follows the new width of 2 one-byte pixels.
  EXPECT_EQ(a.GetWidth(), 2);
  EXPECT_EQ(a.GetHeight(), 3);
  EXPECT_EQ(a.GetPitch(), 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(a.GetPixel(x, y), b.GetPixel(x, y));
  // A quarter turn clockwise: source (x, y) goes to (old height − 1 − y, x).
  CxDrawSurface c;
  ASSERT_EQ(c.Create(3, 2, 8), 0);
  Paint(c, [](int x, int y) { return static_cast<uint32_t>(y * 3 + x); });
  // Source (0, 0) holding 0 lands at (2 − 1 − 0, 0) = (1, 0). Source (0, 1) holding 3 lands at (0,
  // 0), and source (2, 1) holding 5 lands at (0, 2).
  c.Rotate(90);
  EXPECT_EQ(c.GetPixel(1, 0), 0u);
  EXPECT_EQ(c.GetPixel(0, 0), 3u);
  EXPECT_EQ(c.GetPixel(0, 2), 5u);
}

void BlurOfTinySurfaceChangesNothing() {
  CxDrawSurface s;
  ASSERT_EQ(s.Create(6, 6, 24), 0);
  Paint(s, [](int x, int y) { return static_cast<uint32_t>(x * 40 + y); });
  CxDrawSurface before;
  before.CopyFrom(s);
  s.Blur(3, nullptr);
  // The comparison covers all 6 rows of 6 × 3 = 18 bytes, so every byte is unchanged.
  EXPECT_EQ(std::memcmp(s.GetBits(), before.GetBits(), 6 * 18), 0);
}

// Purge unloads the pixels and leaves a swap file on disk. Lock reads them back exactly. After
// Unlock the file is removed and the surface no longer reports a backing file.
void PurgedSurfaceComesBackFromItsFile() {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(16, 16, 32), 0);
  Paint(s, [](int x, int y) { return Argb(255, x, y, x ^ y); });
  ASSERT_TRUE(s.Purge());
  EXPECT_FALSE(s.IsLoaded());
  ASSERT_TRUE(s.HasBackingFile());
  const std::string file = s.GetSwapPath();
  EXPECT_TRUE(std::filesystem::exists(file));
  s.Lock();
  EXPECT_TRUE(s.IsLoaded());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(s.GetPixel(x, y), Argb(255, x, y, x ^ y));
  s.Unlock();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(s.HasBackingFile());
}

// Each entry becomes one parameterised test, named by its name field and run while an
// ErrorRecorder is active.
const EdgeCase kEdgeCases[] = {
    {"ByteOrderOf24And32", &ByteOrderOf24And32},
    {"PitchesOf1And24Bit", &PitchesOf1And24Bit},
    {"ColourKeyNoneAndExact", &ColourKeyNoneAndExact},
    {"ClippingAtMinusTen", &ClippingAtMinusTen},
    {"DoubleScalingAndMode3Refusal", &DoubleScalingAndMode3Refusal},
    {"Mode3AtAlpha0And255", &Mode3AtAlpha0And255},
    {"Mode19GreyOfRed", &Mode19GreyOfRed},
    {"Mode12Offsets", &Mode12Offsets},
    {"MakeColorOfGreen", &MakeColorOfGreen},
    {"BuildPaletteMergesTheRarest", &BuildPaletteMergesTheRarest},
    {"FloodFillStopsAndNeverLeaksDiagonally", &FloodFillStopsAndNeverLeaksDiagonally},
    {"RotateMinus90Equals270", &RotateMinus90Equals270},
    {"BlurOfTinySurfaceChangesNothing", &BlurOfTinySurfaceChangesNothing},
    {"PurgedSurfaceComesBackFromItsFile", &PurgedSurfaceComesBackFromItsFile},
};

class SurfaceEdgeCases : public testing::TestWithParam<EdgeCase> {};
TEST_P(SurfaceEdgeCases, Hold) {
  ErrorRecorder errors;
  GetParam().run();
}
INSTANTIATE_TEST_SUITE_P(Cases, SurfaceEdgeCases, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The modes' formulas on one pixel, through the general routine (32 → 32).

struct ModeCase {
  // Becomes the test instance's name, so it must be a valid test name.
  const char* name;
  CxBlitParams params;
  uint32_t src, dst, expected;
};

class BlitModeFormula : public testing::TestWithParam<ModeCase> {};

// Sets the single source and destination pixels, blits with the case's params at each level, and
// compares the raw 32-bit result.
TEST_P(BlitModeFormula, GivesTheStatedColour) {
  ErrorRecorder errors;
  const ModeCase& c = GetParam();
  AtEveryLevel([&] {
    CxDrawSurface src, dst;
    ASSERT_EQ(src.Create(1, 1, 32), 0);
    ASSERT_EQ(dst.Create(1, 1, 32), 0);
    src.SetPixel(0, 0, c.src);
    dst.SetPixel(0, 0, c.dst);
    src.BlitTo(&dst, 0, 0, nullptr, -1, &c.params);
    EXPECT_EQ(dst.GetPixel(0, 0), c.expected) << std::hex << dst.GetPixel(0, 0);
  });
}

// Traces: Average halves each sum with truncation, so (255 + 0) / 2 = 127. Behind weights by the
// destination's alpha 51: 200 · 204 / 255 = 160 and 100 · 51 / 255 = 20. WeightedAlphaSaturates
// weights by alphas 200 and 100: 200 · 200 / 300 = 133 and 200 · 100 / 300 = 66, with alpha capped
// at 255. BlendByValue uses value 51 as alpha: 255 · 51 / 255 = 51 red and 255 · 204 / 255 = 204
// blue. Additive clamps 200 + 100 to 255 and keeps the source alpha.
const ModeCase kModes[] = {
    {"Copy", {0}, Argb(7, 1, 2, 3), Argb(255, 9, 9, 9), Argb(7, 1, 2, 3)},
    {"Average", {2}, Argb(255, 100, 0, 255), Argb(255, 51, 200, 0), Argb(255, 75, 100, 127)},
    // Integer blend on the dedicated pair: (s·α + d·(255 − α)) / 256; alpha toward opaque.
    {"Blend", {3}, Argb(128, 200, 0, 100), Argb(255, 0, 200, 100), Argb(254, 100, 99, 99)},
    {"Behind", {4}, Argb(255, 200, 0, 0), Argb(51, 0, 100, 0), Argb(255, 160, 20, 0)},
    {"Weighted", {5}, Argb(100, 200, 0, 0), Argb(100, 0, 200, 0), Argb(100, 100, 100, 0)},
    {"WeightedBothClear", {5}, Argb(0, 200, 0, 0), Argb(0, 0, 200, 0), Argb(0, 100, 100, 0)},
    {"WeightedAlphaSum", {6}, Argb(100, 200, 0, 0), Argb(100, 0, 200, 0), Argb(200, 100, 100, 0)},
    {"WeightedAlphaSaturates", {6}, Argb(200, 200, 0, 0), Argb(100, 0, 200, 0), Argb(255, 133, 66, 0)},
    {"BlendByValue", {7, 51}, Argb(255, 255, 0, 0), Argb(255, 0, 0, 255), Argb(51, 51, 0, 204)},
    {"BehindByValue", {8, 0}, Argb(255, 255, 0, 0), Argb(255, 0, 0, 255), Argb(255, 255, 0, 0)},
    {"Silhouette", {11, 0x12345678u}, Argb(255, 1, 2, 3), 0, 0x12345678u},
    {"Grey", {19}, Argb(9, 0, 255, 0), 0, Argb(9, 150, 150, 150)},
    {"GreyBlended", {22}, Argb(0, 255, 0, 0), Argb(255, 1, 2, 3), Argb(0, 1, 2, 3)},
    {"WeightedAsValue", {23, 0}, Argb(255, 200, 0, 0), Argb(0, 0, 200, 0), Argb(0, 100, 100, 0)},
    {"ScaledBlend", {25, 0}, Argb(255, 200, 0, 0), Argb(255, 0, 200, 0), Argb(255, 0, 200, 0)},
    {"TintThenBlend", {26, 0xFF0000FFu}, Argb(255, 200, 0, 0), Argb(255, 9, 9, 9), Argb(255, 0, 0, 255)},
    {"TintThenScaledBlend", {27, 0xFF0000FFu, 0}, Argb(255, 200, 0, 0), Argb(255, 9, 9, 9), Argb(255, 9, 9, 9)},
    {"Additive", {28}, Argb(10, 200, 100, 1), Argb(255, 100, 100, 1), Argb(10, 255, 200, 2)},
    {"UnknownCopies", {99}, Argb(1, 2, 3, 4), Argb(255, 9, 9, 9), Argb(1, 2, 3, 4)},
    {"NothingAtAll", {16}, Argb(1, 2, 3, 4), Argb(255, 9, 9, 9), Argb(255, 9, 9, 9)},
};

INSTANTIATE_TEST_SUITE_P(Modes, BlitModeFormula, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// Mode 3 from 32 to 24 bpp truncates a float blend. Blue stays 100, whereas the 32 → 32 Blend row
// of the table gives 99 from the same inputs. The result is read in the 24-bit order, with blue in
// bits 16–23.
TEST(BlitModes, FloatBlendOnAPairWithoutDedicatedRoutine) {
  ErrorRecorder errors;
  CxDrawSurface src, dst;
  ASSERT_EQ(src.Create(1, 1, 32), 0);
  ASSERT_EQ(dst.Create(1, 1, 24), 0);  // 32→24 keeps the float formula
  src.SetPixel(0, 0, Argb(128, 200, 0, 100));
  dst.SetPixel(0, 0, 0x64C800u);  // B 100, G 200, R 0
  CxBlitParams p{3};
  src.BlitTo(&dst, 0, 0, nullptr, -1, &p);
  // a = 128/255: 0·(1−a) + 200·a = 100.39 → 100; 200·(1−a) = 99.6 → 99; 100 → 100.
  EXPECT_EQ(dst.GetPixel(0, 0), 0x646364u);
}

TEST(BlitModes, DedicatedOnlyModesOn16Bit) {
  ErrorRecorder errors;
  // Covers modes 10, 14 and 9, each going to a 16-bit destination, at every blit level.
  AtEveryLevel([] {
    // Mode 10, 8→16 with key: key pixels become the value.
    CxDrawSurface pal, d16;
    ASSERT_EQ(pal.Create(3, 1, 8), 0);
    ASSERT_EQ(d16.Create(3, 1, 16, -1, nullptr, kPixel565), 0);
    Paint(pal, [](int x, int) { return x == 1 ? 250u : 249u; });  // green, red
    // Index 249, the red entry, converts to 565 red 0xF800. Index 250 equals the key, so that
    // pixel becomes the value 0x1234.
    CxBlitParams fill{10, 0x1234};
    pal.BlitTo(&d16, 0, 0, nullptr, 250, &fill);
    EXPECT_EQ(d16.GetPixel(0, 0), 0xF800u);
    EXPECT_EQ(d16.GetPixel(1, 0), 0x1234u);
    // Mode 14, 24→16 without key: rows reversed.
    CxDrawSurface rgb, d555;
    ASSERT_EQ(rgb.Create(1, 2, 24), 0);
    ASSERT_EQ(d555.Create(1, 2, 16, -1, nullptr, kPixel555), 0);
    rgb.SetPixel(0, 0, 0x0000FF);  // red
    rgb.SetPixel(0, 1, 0xFF0000);  // blue
    CxBlitParams flip{14};
    // Rows swap. Blue from row 1 becomes 555 0x001F in row 0, and red from row 0 becomes 0x7C00 in
    // row 1.
    rgb.BlitTo(&d555, 0, 0, nullptr, -1, &flip);
    EXPECT_EQ(d555.GetPixel(0, 0), 0x001Fu);
    EXPECT_EQ(d555.GetPixel(0, 1), 0x7C00u);
    // Mode 9, 32→16: blend, then value/8 added to red at the channel's width.
    CxDrawSurface argb, d565;
    ASSERT_EQ(argb.Create(2, 1, 32), 0);
    ASSERT_EQ(d565.Create(2, 1, 16, -1, nullptr, kPixel565), 0);
    argb.SetPixel(0, 0, Argb(0, 255, 255, 255));
    argb.SetPixel(1, 0, Argb(255, 8, 8, 8));
    // For grey 8 at 565: red 8 >> 3 = 1 plus 80 / 8 = 10 gives 11, green 8 >> 2 = 2 gets 0 added,
    // and blue 1 − 10 clamps to 0.
    CxBlitParams tint{9, 80, 0, -80};
    argb.BlitTo(&d565, 0, 0, nullptr, -1, &tint);
    EXPECT_EQ(d565.GetPixel(0, 0), 0u) << "alpha 0 is skipped";
    EXPECT_EQ(d565.GetPixel(1, 0), static_cast<uint32_t>((11 << 11) | (2 << 5) | 0));
  });
}

// Mode 17 copies the source only where a non-key mask pixel exists. Column 0's mask equals the
// key, and column 2 lies beyond the 2-pixel mask, so both stay 0. Mode 18 tints column 1 by mask −
// 128 per channel: 100 + 228 − 128 = 200, 100 + 0 = 100 and 100 + 28 − 128 = 0.
TEST(BlitModes, MaskAndMaskedTint) {
  ErrorRecorder errors;
  CxDrawSurface src, dst, mask;
  ASSERT_EQ(src.Create(3, 1, 32), 0);
  ASSERT_EQ(dst.Create(3, 1, 32), 0);
  ASSERT_EQ(mask.Create(2, 1, 32), 0);  // narrower than the blit: column 2 has no mask pixel
  Paint(src, [](int, int) { return Argb(255, 100, 100, 100); });
  mask.SetPixel(0, 0, Argb(255, 0, 0, 0));
  mask.SetPixel(1, 0, Argb(255, 228, 128, 28));
  // The key is set on the mask, so it applies to mask pixels, not to the source.
  mask.SetColorKey(static_cast<int>(Argb(255, 0, 0, 0)));
  CxBlitParams p{17};
  p.mask = &mask;
  src.BlitTo(&dst, 0, 0, nullptr, -1, &p);
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  EXPECT_EQ(dst.GetPixel(1, 0), Argb(255, 100, 100, 100));
  EXPECT_EQ(dst.GetPixel(2, 0), 0u);
  CxBlitParams tint{18, 0, -1};
  tint.mask = &mask;
  dst.FillRect(nullptr, 0);
  src.BlitTo(&dst, 0, 0, nullptr, -1, &tint);
  EXPECT_EQ(dst.GetPixel(1, 0), Argb(255, 200, 100, 0));
}

int g_callbackCalls = 0;
CxRect g_callbackDest;
// Counts its calls, keeps the last destination rectangle, and returns its second integer argument.
int RecordingCallback(CxDrawSurface*, CxDrawSurface*, const CxRect& d, const CxRect&, int, int value2, int) {
  ++g_callbackCalls;
  g_callbackDest = d;
  return value2;
}

// A 10 × 10 source placed at (5, −3) clips to destination columns 5–9 and rows 0–6, since 10 − 3 =
// 7 rows. That rectangle reaches the callback once, and the destination stays all 0 because mode
// 21 draws nothing itself.
TEST(BlitModes, CallbackGetsTheClippedRectanglesAndDrawsNothingElse) {
  ErrorRecorder errors;
  CxDrawSurface src, dst;
  ASSERT_EQ(src.Create(10, 10, 32), 0);
  ASSERT_EQ(dst.Create(10, 10, 32), 0);
  src.FillRect(nullptr, 0xFFFFFFFFu);
  CxBlitParams p{21};
  p.callback = &RecordingCallback;
  g_callbackCalls = 0;
  src.BlitTo(&dst, 5, -3, nullptr, -1, &p);
  EXPECT_EQ(g_callbackCalls, 1);
  EXPECT_EQ(g_callbackDest, (CxRect{5, 0, 9, 6}));
  EXPECT_EQ(dst.CountPixels(0), 100);
}

// ---------------------------------------------------------------------------
// Conversions, palettes and pixel operations.

TEST(Surface, NewSurfaceIsEmptyWithTheDefaultPalette) {
  // A surface that was never created still has width 0, key −1 and the default palette.
  CxDrawSurface s;
  EXPECT_EQ(s.GetWidth(), 0);
  EXPECT_EQ(s.GetColorKey(), -1);
  EXPECT_FALSE(s.IsCreated());
  const uint8_t* p = s.GetPalette();
  EXPECT_EQ(p[3 * 9 + 0], 166);
  EXPECT_EQ(p[3 * 246 + 2], 240);
  EXPECT_EQ(p[3 * 100 + 1], 100);
}

// Each depth is a round trip from 32 bpp and back. At 16 bpp the expected values keep only the top
// 5, 6 and 5 bits of red, green and blue. The 24- and 32-bit trips must be exact.
TEST(Surface, ConvertFormatRoundTripsThroughEveryDepth) {
  ErrorRecorder errors;
  for (int bpp : {16, 24, 32}) {
    CxDrawSurface s;
    ASSERT_EQ(s.Create(5, 3, 32), 0);
    Paint(s, [](int x, int y) { return Argb(255, x * 40, y * 80, 8 * x); });
    s.ConvertFormat(bpp, bpp == 16 ? kPixel565 : 0);
    EXPECT_EQ(s.GetBitsPerPixel(), bpp);
    s.ConvertFormat(32, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const uint32_t want = bpp == 16 ? Argb(255, (x * 40) & 0xF8, (y * 80) & 0xFC, (8 * x) & 0xF8) : Argb(255, x * 40, y * 80, 8 * x);
        EXPECT_EQ(s.GetPixel(x, y), want) << bpp << " " << x << "," << y;
      }
  }
  CxDrawSurface s;
  ASSERT_EQ(s.Create(4, 1, 32), 0);
  Paint(s, [](int x, int) { return x < 2 ? Argb(255, 255, 0, 0) : Argb(255, 0, 0, 255); });
  // Pure red and pure blue survive the trip to 8 bpp through the default palette, as GetRed and
  // GetBlue read them back from the palette entries.
  s.ConvertFormat(8, 0);
  EXPECT_EQ(s.GetBitsPerPixel(), 8);
  EXPECT_EQ(s.GetRed(0, 0), 255);
  EXPECT_EQ(s.GetBlue(3, 0), 255);
  s.ConvertFormat(16, kPixelBgr1555);
  EXPECT_EQ(s.GetPixel(0, 0), 0x801Fu) << "conversion to code 8 sets bit 15";
}

// 565 white 0xFFFF becomes 0x7FFF in 555, with the top bit clear. In BGR 1555 it becomes 0xFFFF
// again, and the surface then reports that format.
TEST(Surface, ConvertPixelFormat16KeepsTopBits) {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(1, 1, 16, -1, nullptr, kPixel565), 0);
  s.SetPixel(0, 0, 0xFFFF);
  s.ConvertPixelFormat16(kPixel555);
  EXPECT_EQ(s.GetPixel(0, 0), 0x7FFFu);
  s.ConvertPixelFormat16(kPixelBgr1555);
  EXPECT_EQ(s.GetPixel(0, 0), 0xFFFFu);
  EXPECT_EQ(s.GetPixelFormat(), kPixelBgr1555);
}

TEST(Surface, PaletteDepthsAndTables) {
  ErrorRecorder errors;
  CxDrawSurface s;
  // A 9-pixel 4-bit row packs two pixels per byte with the leftmost in the high nibble, so pixel 8
  // is the high nibble of byte 4.
  ASSERT_EQ(s.Create(9, 1, 4), 0);
  s.SetPixel(8, 0, 0xF);
  EXPECT_EQ(s.GetPixel(8, 0), 0xFu);
  EXPECT_EQ(s.GetBits()[4], 0xF0);
  s.Build8To16Table(kPixel565);
  ASSERT_NE(s.Get8To16Table(), nullptr);
  EXPECT_EQ(s.Get8To16Table()[15], (1 << 11) | (3 << 5) | 1);  // grey 15 narrowed to 5, 6, 5 bits
  // An all-zero palette of 256 RGB triples replaces the current one, so entry 3 converts to 0.
  uint8_t palette[768] = {};
  s.SetPalette(palette, 768);
  EXPECT_EQ(s.Get8To16Table(), nullptr) << "a new palette drops the table";
  EXPECT_EQ(s.PaletteEntryTo16(3), 0);
}

// The same palette source feeds two 16-bit layouts in turn. Each blit must convert with its
// destination's layout rather than reuse a table built for the other: green becomes 0x03E0 in 555
// and 0x07E0 in 565.
TEST(Surface, EightBitBlitsRebuildTheTableForEachDestinationLayout) {
  ErrorRecorder errors;
  CxDrawSurface pal, d555, d565;
  ASSERT_EQ(pal.Create(1, 1, 8), 0);
  ASSERT_EQ(d555.Create(1, 1, 16, -1, nullptr, kPixel555), 0);
  ASSERT_EQ(d565.Create(1, 1, 16, -1, nullptr, kPixel565), 0);
  pal.SetPixel(0, 0, 250);  // pure green
  pal.BlitTo(&d555, 0, 0, nullptr, -1, nullptr);
  pal.BlitTo(&d565, 0, 0, nullptr, -1, nullptr);
  EXPECT_EQ(d555.GetPixel(0, 0), 0x03E0u);
  EXPECT_EQ(d565.GetPixel(0, 0), 0x07E0u);
}

TEST(Surface, LinesCirclesAndRectangles) {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(10, 10, 8), 0);
  // The line runs from x −5 to 50 at y 2, and only its 10 pixels inside the surface are drawn.
  s.DrawLine(-5, 2, 50, 2, 1);
  EXPECT_EQ(s.CountPixels(1), 10);
  s.DrawLine(0, 0, 9, 9, 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.GetPixel(i, i), 2u);
  s.DrawLine(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2 - 3, 3);  // far outside: clipped, quick
  s.FillRect(nullptr, 0);
  // Corners (1, 1) and (8, 8) give 8-pixel sides that share their corners: 4 · 8 − 4 = 28.
  s.DrawRect(CxRect{1, 1, 8, 8}, 4);
  EXPECT_EQ(s.CountPixels(4), 28);
  s.FillRect(nullptr, 0);
  // Radius 3 around (5, 5) reaches (5, 2), but not the corner (0, 0).
  s.FillCircle(5, 5, 3, 5);
  EXPECT_EQ(s.GetPixel(5, 5), 5u);
  EXPECT_EQ(s.GetPixel(5, 2), 5u);
  EXPECT_EQ(s.GetPixel(0, 0), 0u);
  s.DrawCircle(5, 5, 1000000000, 6);  // too large to step: nothing, and no hang
  // A circle centred off the surface still draws its visible arc.
  s.DrawCircle(-1, -1, 2, 7);
  EXPECT_EQ(s.GetPixel(1, 0), 7u);
}

TEST(Surface, ReplaceSwapMirrorFlipScroll) {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(4, 3, 16), 0);
  // Each step below follows the value 11, first at (3, 2). Mirroring leaves it at (0, 2), and
  // flipping brings it to (0, 0). Scrolling right by one moves it to (1, 0) and back, and the
  // vertical scroll takes it to row 2, where FindPixel reports it.
  Paint(s, [](int x, int y) { return static_cast<uint32_t>(y * 4 + x); });
  s.SwapColors(1, 2);
  EXPECT_EQ(s.GetPixel(1, 0), 2u);
  EXPECT_EQ(s.GetPixel(2, 0), 1u);
  s.ReplaceColor(2, 99);
  EXPECT_EQ(s.GetPixel(1, 0), 99u);
  s.MirrorHorizontal(nullptr);
  EXPECT_EQ(s.GetPixel(0, 1), 7u);
  s.FlipVertical(nullptr);
  EXPECT_EQ(s.GetPixel(0, 0), 11u);
  s.ScrollHorizontal(1);
  EXPECT_EQ(s.GetPixel(1, 0), 11u);
  s.ScrollHorizontalBack(1);
  EXPECT_EQ(s.GetPixel(0, 0), 11u);
  s.ScrollVertical(-4, 0);  // −4 mod 3 = 2 rows down
  EXPECT_EQ(s.GetPixel(0, 2), 11u);
  s.ScrollVertical(1, 1);  // suppressed
  EXPECT_EQ(s.GetPixel(0, 2), 11u);
  int x = 0, y = 0;
  EXPECT_TRUE(s.FindPixel(11, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 2);
}

// Darken 127 turns 200, 100 and 51 into 99, 49 and 25 and keeps alpha 77. Brighten 255 doubles
// each channel to 198, 98 and 50.
TEST(Surface, EffectsKeepAlpha) {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(2, 1, 32), 0);
  s.FillRect(nullptr, Argb(77, 200, 100, 51));
  s.Darken(127, nullptr);
  EXPECT_EQ(s.GetPixel(0, 0), Argb(77, 99, 49, 25));
  s.Brighten(255, nullptr);
  EXPECT_EQ(s.GetPixel(0, 0), Argb(77, 198, 98, 50));
  s.SetAlpha(10, nullptr);
  // Alpha 10 scaled by 30 would be 300 and is capped at 255.
  s.ScaleAlpha(30.0f, nullptr);
  EXPECT_EQ(s.GetPixel(1, 0) >> 24, 255u);
  CxDrawSurface p;
  ASSERT_EQ(p.Create(3, 1, 16, -1, nullptr, kPixel565), 0);
  p.FillRect(nullptr, 0);
  // Halfway from 0 toward 565 white gives 31 · 128 / 256 = 15 for red and blue and 63 · 128 / 256
  // = 31 for green.
  p.BlendToward(0xFFFF, 128, nullptr);
  EXPECT_EQ(p.GetPixel(0, 0), static_cast<uint32_t>((15 << 11) | (31 << 5) | 15));
}

TEST(Surface, CountColorsAndCreateSurface) {
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(s.Create(8, 8, 32), 0);
  // Alpha varies with x, but colour varies only with red y % 3, which takes 3 values.
  Paint(s, [](int x, int y) { return Argb(x, y % 3, 0, 0); });
  EXPECT_EQ(s.CountColors(), 3) << "alpha is ignored at 32 bpp";
  const CxRect part{2, 2, 4, 5};
  // The rectangle {2, 2, 4, 5} is inclusive, so the copy is 3 × 4 and its (0, 0) is source (2, 2).
  // The caller owns the result.
  std::unique_ptr<CxDrawSurface> copy(s.CreateSurface(&part));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWidth(), 3);
  EXPECT_EQ(copy->GetHeight(), 4);
  EXPECT_EQ(copy->GetPixel(0, 0), s.GetPixel(2, 2));
}

TEST(Surface, DrawAtThroughTheRenderTarget) {
  ErrorRecorder errors;
  CxDrawSurface src, dst;
  ASSERT_EQ(src.Create(2, 2, 32), 0);
  ASSERT_EQ(dst.Create(4, 4, 32), 0);
  src.FillRect(nullptr, Argb(255, 1, 2, 3));
  // Calls through the CxRenderTarget base reference, so the destination draws the source at (1, 1)
  // and fills 4 pixels.
  CxRenderTarget& target = dst;
  EXPECT_EQ(target.DrawAt(&src, 1, 1, nullptr, -1, nullptr), 0);
  EXPECT_EQ(dst.CountPixels(Argb(255, 1, 2, 3)), 4);
  EXPECT_EQ(dst.GetPixel(2, 2), Argb(255, 1, 2, 3));
  // Drawn from the source side at (3, 3), only the one pixel still inside the 4 × 4 destination is
  // written.
  EXPECT_EQ(src.DrawTo(&dst, 3, 3, nullptr, -1, nullptr), 0);
  EXPECT_EQ(dst.GetPixel(3, 3), Argb(255, 1, 2, 3));
}

// Entries start at byte 4, after two little-endian 16-bit fields holding 0x300 and the entry count
// 256, and each entry takes four bytes. The fourth byte carries flags: entry 10 has kNoCollapse by
// default. With kFlagReserved, entry 100 becomes kReserved while entry 245 stays 0.
TEST(Surface, OSPaletteBlock) {
  ErrorRecorder errors;
  CxOSPalette palette;
  ASSERT_EQ(palette.CreateDefault(0), 0);
  const std::vector<uint8_t>& block = palette.Block();
  ASSERT_EQ(block.size(), 256u * 4 + 8);
  EXPECT_EQ(block[0] | (block[1] << 8), 0x300);
  EXPECT_EQ(block[2] | (block[3] << 8), 256);
  EXPECT_EQ(block[4 + 4 * 9 + 2], 240);  // entry 9's blue
  EXPECT_EQ(block[4 + 4 * 9 + 3], 0);
  EXPECT_EQ(block[4 + 4 * 10 + 3], CxOSPalette::kNoCollapse);
  ASSERT_EQ(palette.CreateDefault(CxOSPalette::kFlagReserved), 0);
  EXPECT_EQ(block[4 + 4 * 100 + 3], CxOSPalette::kReserved);
  EXPECT_EQ(block[4 + 4 * 245 + 3], 0);
  ErrorRecorder bad(true);
  // 300 entries exceed the 256 the block holds, so Create refuses with kErrInvalidArgument.
  EXPECT_EQ(palette.Create(palette.Entries(), 300, 0), kErrInvalidArgument);
}

// ---------------------------------------------------------------------------
// Bad input: clear errors and no out-of-bounds access.

struct BadInput {
  const char* name;
  int code;  // the error expected on the surface (0: none, nothing happens)
  void (*run)(CxDrawSurface& s);
};

// Each case builds or misuses a surface through s. GetError on s must then give the expected code,
// and cases with code 0 expect no report at all.
const BadInput kBadInputs[] = {
    {"ZeroByZero", kErrInvalidArgument, [](CxDrawSurface& s) { s.Create(0, 0, 32); }},
    {"NegativeSize", kErrInvalidArgument, [](CxDrawSurface& s) { s.Create(-4, 4, 32); }},
    {"HugeSurface", kErrOutOfMemory, [](CxDrawSurface& s) { s.Create(100000, 100000, 32); }},
    {"HugestSurface", kErrOutOfMemory, [](CxDrawSurface& s) { s.Create(INT_MAX, INT_MAX, 32); }},
    {"OddDepth", kErrInvalidArgument, [](CxDrawSurface& s) { s.Create(4, 4, 3); }},
    {"PitchTooSmall", kErrInvalidArgument, [](CxDrawSurface& s) { s.Create(10, 4, 32, 39); }},
    {"PaletteIndexBeyondThePalette", kErrInvalidArgument,
     [](CxDrawSurface& s) {
       s.Create(4, 4, 4);
       // A 4-bit palette has 16 entries, so index 16 is one past the end.
       s.PaletteEntryTo16(16);
     }},
    {"PaletteTooLong", kErrInvalidArgument,
     [](CxDrawSurface& s) {
       // 800 bytes exceed the 768 of 256 RGB entries.
       uint8_t bytes[800] = {};
       s.SetPalette(bytes, 800);
     }},
    {"BlitFarOutsideBothSurfaces", 0,
     [](CxDrawSurface& s) {
       CxDrawSurface dst;
       s.Create(10, 10, 32);
       dst.Create(10, 10, 32);
       // Both corners lie at the int limits, so the widths, offsets and scale factors derived from
       // them must be computed without wrapping. The test expects no error on dst.
       const CxRect far{INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN + 5};
       s.BlitTo(&dst, &far, &far, -1, nullptr);
       s.BlitTo(&dst, INT_MAX - 1, INT_MAX - 1, nullptr, -1, nullptr);
       s.BlitTo(&dst, INT_MIN, INT_MIN, &far, -1, nullptr);
       const CxRect wide{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
       s.BlitTo(&dst, &wide, nullptr, -1, nullptr);  // scaled from almost nothing to everything
       EXPECT_EQ(dst.GetError(), 0);
     }},
    {"FieldsThatNoLongerFitTheBuffer", 0,
     [](CxDrawSurface& s) {
       s.Create(4, 4, 32);
       // Width and height change without reallocation, so the fields describe 4000 × 4000 over a 4
       // × 4 buffer.
       s.SetWidth(4000);
       s.SetHeight(4000);
       s.FillRect(nullptr, 0xFFFFFFFF);  // refused: the buffer holds 4 × 4
       s.SetPixel(3000, 3000, 1);
       EXPECT_EQ(s.GetPixel(3000, 3000), 0u);
     }},
    {"CopyBitsIntoASmallerSurface", kErrInvalidArgument,
     [](CxDrawSurface& s) {
       CxDrawSurface small;
       s.Create(8, 8, 32);
       small.Create(2, 2, 32);
       // An 8 × 8 copy into a 2 × 2 surface is refused, and the error is recorded on the source.
       s.CopyBitsTo(&small);
     }},
};

class SurfaceBadInput : public testing::TestWithParam<BadInput> {};

// Checks the surface's own error, then the code and non-empty text of the last report, or that
// nothing was reported when the code is 0.
TEST_P(SurfaceBadInput, IsRefusedClearly) {
  ErrorRecorder errors(true);
  CxDrawSurface s;
  GetParam().run(s);
  EXPECT_EQ(s.GetError(), GetParam().code);
  if (GetParam().code) {
    ASSERT_FALSE(errors.Reports().empty());
    EXPECT_EQ(errors.Reports().back().code, GetParam().code);
    EXPECT_FALSE(errors.Reports().back().text.empty());
  } else {
    EXPECT_TRUE(errors.Reports().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceBadInput, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

// 100000 × 100000 × 4 bytes = 40000000000, more than 32 bits can hold. The message states that
// exact figure, and the surface stays uncreated.
TEST(SurfaceBadInput, HugeSurfaceReportsTheByteCount) {
  ErrorRecorder errors(true);
  CxDrawSurface s;
  s.Create(100000, 100000, 32);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Unable to allocate 40000000000 bytes for m_pBits");
  EXPECT_FALSE(s.IsCreated());
}

}  // namespace

namespace {

// Ignores the path and flags, and makes a 2 × 1 565 picture with white at (0, 0).
int LoadA565Picture(CxDrawSurface* s, const char*, int) {
  s->Create(2, 1, 16, -1, nullptr, kPixel565);
  s->SetPixel(0, 0, 0xFFFF);
  return 0;
}

// With the screen layout set to 555, Load converts the 565 picture the function returns, so white
// 0xFFFF reads back as 0x7FFF. With no load function installed, Load returns kErrUnknown. The
// previous functions and screen format are restored so later tests are unaffected.
TEST(Surface, LoadedSixteenBitPicturesTakeTheScreenLayout) {
  ErrorRecorder errors;
  CxImageIoFn oldLoad, oldSave;
  CxDrawSurface::GetImageIo(&oldLoad, &oldSave);
  CxDrawSurface::SetImageIo(&LoadA565Picture, nullptr);
  const int screen = ElkGetScreenPixelFormat();
  ElkSetScreenPixelFormat(kPixel555);
  CxDrawSurface s;
  EXPECT_EQ(s.Load("picture.png", 0), 0);
  EXPECT_EQ(s.GetPixelFormat(), kPixel555);
  EXPECT_EQ(s.GetPixel(0, 0), 0x7FFFu);
  ElkSetScreenPixelFormat(screen);
  CxDrawSurface::SetImageIo(nullptr, nullptr);
  ErrorRecorder refused(true);
  CxDrawSurface none;
  EXPECT_EQ(none.Load("picture.png", 0), kErrUnknown);
  CxDrawSurface::SetImageIo(oldLoad, oldSave);
}

}  // namespace
