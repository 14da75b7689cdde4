// The kept copy of presented frames against the pixel-by-pixel reference.
#include "graphics/CxFrameCopy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"
#include "support/TestSupport.h"

namespace {

// One surface layout: bits per pixel and, for 16-bit surfaces, the pixel-format constant, which is
// 0 for the other depths.
struct Depth {
  const char* name;
  int bpp;
  int format;
};

class FrameCopyDepths : public testing::TestWithParam<Depth> {};

// Rectangles inside, across the edges of and beyond both the surface and the
// picture, on random pixels; a back buffer smaller than the picture too.
TEST_P(FrameCopyDepths, CopyMatchesThePixelByPixelReference) {
  ErrorRecorder errors;
  const Depth& d = GetParam();
  // Seeded from the depth, so each format gets its own pixels and rectangles, and every run gets
  // the same ones.
  std::mt19937 rng(static_cast<uint32_t>(d.bpp * 31 + d.format));
  // A back buffer 40 wide is narrower than the 64 × 48 copy, so some rectangles lie inside the
  // copy but outside the surface.
  for (const int backWidth : {64, 40}) {
    CxDrawSurface back;
    ASSERT_EQ(back.Create(backWidth, 48, d.bpp, -1, nullptr, d.format), 0);
    // Every byte is randomized, the padding in each row's pitch included.
    for (int i = 0; i < back.GetPitch() * back.GetHeight(); ++i) back.GetBits()[i] = static_cast<uint8_t>(rng());
    if (d.bpp == 8) {
      uint8_t palette[768];
      for (uint8_t& b : palette) b = static_cast<uint8_t>(rng());
      back.SetPalette(palette, 768);
    }
    CxFrameCopy fast, reference;
    fast.Reset(64, 48);
    reference.Reset(64, 48);
    // Rectangles start at x from -8 to 71 and y from -6 to 53 and span 1 to 70 by 1 to 50, so many
    // cross or pass the edges. Both copies build up over the rounds and are compared after each
    // one.
    for (int round = 0; round < 20; ++round) {
      std::vector<CxRect> rects;
      for (int n = 0; n < 3; ++n)
        rects.push_back(CxRect::FromSize(static_cast<int>(rng() % 80) - 8, static_cast<int>(rng() % 60) - 6,
                                         1 + rng() % 70, 1 + rng() % 50));
      fast.Copy(back, rects.data(), static_cast<int>(rects.size()));
      reference.CopyReference(back, rects.data(), static_cast<int>(rects.size()));
      ASSERT_EQ(fast.Pixels(), reference.Pixels()) << "width " << backWidth << " round " << round;
    }
    EXPECT_EQ(fast.Hash(), reference.Hash());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameCopyDepths,
                         testing::Values(Depth{"pal8", 8, 0}, Depth{"rgb555", 16, kPixel555},
                                         Depth{"rgb565", 16, kPixel565}, Depth{"argb4444", 16, kPixel4444},
                                         Depth{"bgr24", 24, 0}, Depth{"argb32", 32, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
