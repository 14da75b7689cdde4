// Every dedicated blit routine (scalar, SSE2, AVX2) against the general
// routine, bit for bit, on random surfaces, sizes, positions and keys.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graphics/CxBlit.h"
#include "graphics/CxDrawSurface.h"
#include "support/TestSupport.h"

namespace {

// A depth pairs the bits per pixel with a pixel format. The name goes into test names.
struct Depth {
  int bpp;
  int format;
  const char* name;
};

constexpr Depth k8{8, kPixelIndexed, "8"};
constexpr Depth k555{16, kPixel555, "555"};
constexpr Depth k565{16, kPixel565, "565"};
constexpr Depth k4444{16, kPixel4444, "4444"};
constexpr Depth kBgr{16, kPixelBgr1555, "bgr1555"};
// Both 24- and 32-bit surfaces use kPixel888; only the bits per pixel set them apart.
constexpr Depth k24{24, kPixel888, "24"};
constexpr Depth k32{32, kPixel888, "32"};

struct BlitCase {
  Depth src;
  Depth dst;
  int mode;
  bool keyed;
  // The mode is the blit mode that is passed through CxBlitParams and the job.
  bool dedicated;  // a routine other than the general one is expected at the scalar level or above
};

// This gives names such as "s32_d565_mode3_keyed", so a failing pair is easy to spot.
std::string CaseName(const testing::TestParamInfo<BlitCase>& info) {
  const BlitCase& c = info.param;
  return std::string("s") + c.src.name + "_d" + c.dst.name + "_mode" + std::to_string(c.mode) + (c.keyed ? "_keyed" : "");
}

/// Random pixels; 32-bit and 4444 alpha comes in runs of 0, 255 and anything,
/// so the vector kernels meet all-transparent, all-opaque and mixed groups.
void FillRandom(CxDrawSurface& s, std::mt19937& rng) {
  CxSurfaceLock lock(&s);
  ASSERT_TRUE(lock.ok());
  // The byte count uses the pitch, so any row padding is randomised too.
  const int bytes = s.GetPitch() * s.GetHeight();
  uint8_t* p = s.GetBits();
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(rng());
  if (s.GetBitsPerPixel() == 32 || s.GetPixelFormat() == kPixel4444) {
    const CxPixelView v = s.View();
    int run = 0, kind = 0;
    for (int y = 0; y < s.GetHeight(); ++y)
      for (int x = 0; x < s.GetWidth(); ++x) {
        // Each run is 0 to 11 pixels long and of one kind: transparent, opaque or random alpha.
        if (run-- <= 0) run = static_cast<int>(rng() % 12), kind = static_cast<int>(rng() % 3);
        uint32_t raw = ElkReadRaw(v, x, y);
        const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : rng() % 256;
        // In 32-bit pixels alpha is the top byte. In 4444 pixels it is the top nibble, so 255 >> 4
        // = 15.
        raw = s.GetBitsPerPixel() == 32 ? (raw & 0x00FFFFFFu) | (alpha << 24) : (raw & 0x0FFFu) | ((alpha >> 4) << 12);
        ElkWriteRaw(v, x, y, raw);
      }
  }
  // Indexed sources get a random palette of 256 three-byte entries, 768 bytes in all.
  if (s.GetBitsPerPixel() <= 8) {
    uint8_t palette[768];
    for (uint8_t& b : palette) b = static_cast<uint8_t>(rng());
    s.SetPalette(palette, 768);
  }
}

// This copies the whole buffer, padding included, so a comparison also catches stray writes into
// the padding.
std::vector<uint8_t> Bytes(CxDrawSurface& s) {
  CxSurfaceLock lock(&s);
  return std::vector<uint8_t>(s.GetBits(), s.GetBits() + s.GetPitch() * s.GetHeight());
}

void Restore(CxDrawSurface& s, const std::vector<uint8_t>& bytes) {
  CxSurfaceLock lock(&s);
  std::memcpy(s.GetBits(), bytes.data(), bytes.size());
}

// The scalar level is always tested. SSE2 and AVX2 are added as far as ElkBestBlitIsa allows,
// comparing levels by their order in the enum.
std::vector<CxBlitIsa> FastLevels() {
  std::vector<CxBlitIsa> levels{CxBlitIsa::kScalar};
  if (ElkBestBlitIsa() >= CxBlitIsa::kSse2) levels.push_back(CxBlitIsa::kSse2);
  if (ElkBestBlitIsa() >= CxBlitIsa::kAvx2) levels.push_back(CxBlitIsa::kAvx2);
  return levels;
}

// The guard restores the selected blit level when it goes out of scope, so a test that fails
// midway does not leave later tests on a forced level.
class BlitIsaGuard {
public:
  BlitIsaGuard() : m_saved(ElkGetBlitIsa()) {}
  ~BlitIsaGuard() { ElkSetBlitIsa(m_saved); }

private:
  CxBlitIsa m_saved;
};

class DedicatedMatchesGeneral : public testing::TestWithParam<BlitCase> {};

TEST_P(DedicatedMatchesGeneral, OnRandomSurfacesSizesAndClips) {
  ErrorRecorder errors;
  BlitIsaGuard guard;
  const BlitCase& c = GetParam();
  // The seed is built from the case's fields, so each case runs a fixed but distinct sequence.
  std::mt19937 rng(static_cast<uint32_t>(c.src.bpp * 1000 + c.dst.bpp * 100 + c.mode * 7 + c.keyed + c.src.format * 13 +
                                         c.dst.format * 17));
  int dedicatedRuns = 0;
  for (int round = 0; round < 40; ++round) {
    CxDrawSurface src, dst;
    ASSERT_EQ(src.Create(1 + rng() % 70, 1 + rng() % 12, c.src.bpp, -1, nullptr, c.src.format), 0);
    ASSERT_EQ(dst.Create(1 + rng() % 70, 1 + rng() % 12, c.dst.bpp, -1, nullptr, c.dst.format), 0);
    FillRandom(src, rng);
    FillRandom(dst, rng);
    // Half the rounds key on a colour that occurs in the source.
    int key = -1;
    // In keyed cases the key is a pixel read from the source, so it matches at least one source
    // pixel.
    if (c.keyed) key = static_cast<int>(src.GetPixel(rng() % src.GetWidth(), rng() % src.GetHeight()));
    // A 32-bit pixel of 0xFFFFFFFF converts to −1, which would mean "no key". Key 0 is used
    // instead so the case stays keyed.
    if (c.keyed && c.src.bpp == 32 && key == -1) key = 0;
    // x ranges from −10 to the destination width + 9, and y from −4 to the height + 3. The blit
    // can therefore hang off any edge.
    const int x = static_cast<int>(rng() % (dst.GetWidth() + 20)) - 10;
    const int y = static_cast<int>(rng() % (dst.GetHeight() + 8)) - 4;
    // The source rectangle may start up to 3 columns and 1 row before the source and may exceed
    // it, which exercises source clipping.
    const CxRect sourceRect = CxRect::FromSize(static_cast<int>(rng() % 8) - 3, static_cast<int>(rng() % 4) - 1,
                                               1 + rng() % 80, 1 + rng() % 14);
    CxBlitParams params;
    params.mode = c.mode;
    params.value = rng();
    params.value2 = static_cast<int>(rng() % 600) - 300;
    params.value3 = static_cast<int>(rng() % 600) - 300;
    // The untouched destination is kept so that each level starts from the same pixels.
    const std::vector<uint8_t> before = Bytes(dst);

    // The general routine gives the reference bytes that every other level must match exactly.
    ElkSetBlitIsa(CxBlitIsa::kGeneral);
    src.BlitTo(&dst, x, y, &sourceRect, key, &params);
    const std::vector<uint8_t> expected = Bytes(dst);

    for (CxBlitIsa level : FastLevels()) {
      Restore(dst, before);
      ElkSetBlitIsa(level);
      src.BlitTo(&dst, x, y, &sourceRect, key, &params);
      ASSERT_EQ(Bytes(dst), expected) << "level " << static_cast<int>(level) << " round " << round << " src "
                                      << src.GetWidth() << "x" << src.GetHeight() << " dst " << dst.GetWidth() << "x"
                                      << dst.GetHeight() << " at " << x << "," << y << " key " << key;
    }
    // Which routine the fast levels chose, for the same-size job this makes.
    CxBlitJob job;
    // This job has empty rectangles. It asks which routine these formats, this key and this mode
    // would choose; it does not perform a blit.
    job.src = src.View();
    job.dst = dst.View();
    job.s = CxRect{0, 0, 0, 0};
    job.d = CxRect{0, 0, 0, 0};
    // A key is widened through uint32_t, so only the "no key" case stays negative.
    job.key = key == -1 ? -1 : int64_t{static_cast<uint32_t>(key)};
    job.mode = c.mode;
    job.formula = ElkBlitFormula(job);
    // 8-bit to 16-bit jobs, except 4444, are given the source's lookup table so a routine that
    // needs it can be chosen.
    if (c.src.bpp == 8 && c.dst.bpp == 16 && c.dst.format != kPixel4444) {
      src.Build8To16Table(c.dst.format);
      job.table8to16 = src.Get8To16Table();
    }
    const char* name = nullptr;
    ElkSetBlitIsa(ElkBestBlitIsa());
    // The resolver reports the chosen routine's name; "general" means no dedicated routine
    // matched.
    ElkResolveBlitRow(job, &name);
    if (std::string(name) != "general") ++dedicatedRuns;
  }
  // Dedicated pairs must reach a non-general routine at least once in the 40 rounds. The others
  // must never do so.
  if (c.dedicated)
    EXPECT_GT(dedicatedRuns, 0) << "no dedicated routine was chosen";
  else
    EXPECT_EQ(dedicatedRuns, 0);
}

// The pairs the dedicated routines serve, with the modes they take, and a few
// the general routine keeps.
const BlitCase kCases[] = {
    {k32, k32, 0, false, true},   {k32, k32, 0, true, true},    {k32, k32, 3, false, true},
    {k32, k32, 3, true, true},    {k32, k32, 28, false, true},  {k32, k32, 28, true, true},
    {k32, k565, 0, false, true},  {k32, k565, 0, true, true},   {k32, k565, 3, false, true},
    {k32, k565, 3, true, true},   {k32, k555, 3, false, true},  {k32, k555, 3, true, true},
    {k32, kBgr, 3, false, true},  {k32, k4444, 3, false, true}, {k32, k24, 0, false, false},
    {k24, k32, 0, false, true},   {k24, k32, 0, true, true},    {k24, k32, 3, false, true},
    {k24, k24, 0, false, true},   {k24, k24, 0, true, true},    {k24, k565, 0, false, true},
    {k24, k555, 14, false, true}, {k24, k565, 3, true, true},   {k565, k565, 0, false, true},
    {k565, k565, 0, true, true},  {k555, k555, 0, false, true}, {k555, k555, 0, true, true},
    {kBgr, kBgr, 0, true, true},  {k555, k565, 0, false, true}, {k565, k32, 0, false, true},
    {k565, k32, 0, true, true},   {k4444, k32, 3, false, true}, {k4444, k565, 3, true, true},
    {k4444, k4444, 3, false, true}, {k8, k565, 0, false, true}, {k8, k565, 0, true, true},
    {k8, k555, 10, true, true},   {k8, kBgr, 0, false, true},   {k8, k4444, 0, false, true},
    {k8, k32, 0, true, true},     {k8, k24, 3, false, true},    {k8, k8, 0, true, false},
    {k32, k32, 2, false, false},  {k32, k565, 9, false, false}, {k32, k32, 19, true, false},
    {k32, k555, 0, false, true},  {k32, k555, 0, true, true},
};

// Each entry of kCases becomes its own test, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Pairs, DedicatedMatchesGeneral, testing::ValuesIn(kCases), CaseName);

// Scaled blits: the same-depth rows and the repeated-row copies against the general routine.
TEST(ScaledBlit, FastRowsMatchGeneral) {
  ErrorRecorder errors;
  BlitIsaGuard guard;
  std::mt19937 rng(7);
  for (const Depth& depth : {k8, k565, k24, k32}) {
    for (int round = 0; round < 30; ++round) {
      CxDrawSurface src, dst;
      ASSERT_EQ(src.Create(1 + rng() % 40, 1 + rng() % 30, depth.bpp, -1, nullptr, depth.format), 0);
      ASSERT_EQ(dst.Create(1 + rng() % 90, 1 + rng() % 60, depth.bpp, -1, nullptr, depth.format), 0);
      FillRandom(src, rng);
      FillRandom(dst, rng);
      // The target rectangle is up to 120 × 80 against sources of at most 40 × 30, so the rounds
      // both enlarge and shrink. It can also start off the surface.
      const CxRect to = CxRect::FromSize(static_cast<int>(rng() % 30) - 10, static_cast<int>(rng() % 20) - 5,
                                         1 + rng() % 120, 1 + rng() % 80);
      // Odd rounds key on the source's top-left pixel; even rounds use no key.
      const int key = round % 2 ? static_cast<int>(src.GetPixel(0, 0)) : -1;
      const std::vector<uint8_t> before = Bytes(dst);
      ElkSetBlitIsa(CxBlitIsa::kGeneral);
      // With no source rectangle, the whole source is stretched into the target rectangle.
      src.BlitTo(&dst, &to, nullptr, key, nullptr);
      const std::vector<uint8_t> expected = Bytes(dst);
      for (CxBlitIsa level : FastLevels()) {
        Restore(dst, before);
        ElkSetBlitIsa(level);
        src.BlitTo(&dst, &to, nullptr, key, nullptr);
        ASSERT_EQ(Bytes(dst), expected) << depth.name << " round " << round;
      }
    }
  }
}

TEST(BlitKernels, FillsMatchPlainStores) {
  BlitIsaGuard guard;
  for (CxBlitIsa level : FastLevels()) {
    ElkSetBlitIsa(level);
    // Offsets 0 to 7 shift the row's start alignment, and the counts straddle the 4-, 8- and
    // 16-element vector widths.
    for (int offset = 0; offset < 8; ++offset)
      for (int count : {0, 1, 3, 4, 7, 8, 15, 16, 33, 64, 127, 300}) {
        // 340 elements leave room for the largest offset plus 300. Every element outside the
        // filled range must stay 7.
        std::vector<uint32_t> row32(340, 7u);
        ElkFillRow32(row32.data() + offset, count, 0xA1B2C3D4u);
        std::vector<uint16_t> row16(340, 7u);
        ElkFillRow16(row16.data() + offset, count, 0xBEEF);
        for (int i = 0; i < 340; ++i) {
          const bool inside = i >= offset && i < offset + count;
          ASSERT_EQ(row32[i], inside ? 0xA1B2C3D4u : 7u) << i;
          ASSERT_EQ(row16[i], inside ? 0xBEEF : 7) << i;
        }
      }
  }
}

TEST(BlitKernels, BlendTowardMatchesGeneral) {
  BlitIsaGuard guard;
  std::mt19937 rng(11);
  for (int format : {kPixel555, kPixel565, kPixel556, kPixel655, kPixelBgr1555, kPixel4444}) {
    const CxLayout16 layout = ElkLayout16(format);
    // The amounts include both ends, 0 and 256, as well as values in between.
    for (int amount : {0, 1, 77, 128, 255, 256}) {
      // 61 pixels is not a multiple of 8 or 16, so a tail is left after the vector groups.
      std::vector<uint16_t> pixels(61);
      for (uint16_t& p : pixels) p = static_cast<uint16_t>(rng());
      const uint32_t target = rng() & 0xFFFF;
      std::vector<uint16_t> expected = pixels;
      ElkBlendTowardRow16General(expected.data(), static_cast<int>(expected.size()), layout, target, amount);
      for (CxBlitIsa level : FastLevels()) {
        ElkSetBlitIsa(level);
        std::vector<uint16_t> got = pixels;
        ElkBlendTowardRow16(got.data(), static_cast<int>(got.size()), layout, target, amount);
        ASSERT_EQ(got, expected) << "format " << format << " amount " << amount;
      }
    }
  }
}

// A blit inside one surface reads the source as it was before the blit.
TEST(BlitOverlap, SelfBlitReadsTheOriginalPixels) {
  ErrorRecorder errors;
  BlitIsaGuard guard;
  // The check runs on both the general routine and the best available level.
  for (CxBlitIsa level : {CxBlitIsa::kGeneral, ElkBestBlitIsa()}) {
    ElkSetBlitIsa(level);
    CxDrawSurface s;
    ASSERT_EQ(s.Create(8, 8, 32), 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) s.SetPixel(x, y, 0xFF000000u | (y * 8 + x));
    const CxRect from = CxRect::FromSize(0, 0, 6, 6);
    // This copies the top-left 6 × 6 block 2 pixels right and down within the same surface, so the
    // source and target overlap.
    s.BlitTo(&s, 2, 2, &from, -1, nullptr);
    for (int y = 2; y < 8; ++y)
      for (int x = 2; x < 8; ++x) ASSERT_EQ(s.GetPixel(x, y), 0xFF000000u | ((y - 2) * 8 + (x - 2))) << x << "," << y;
  }
}

}  // namespace
