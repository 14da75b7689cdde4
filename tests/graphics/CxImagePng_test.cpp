// The PNG reader: every colour type and bit depth (files written here with
// libpng's writer) to the surface layout it promises, then converted to every
// surface depth; interlacing; hostile files including a 50000 × 50000 bomb,
// each refused with "PNG Error: …" before pixel memory is taken; warnings
// that stay warnings; and pictures read from a zip mount.
#include "graphics/CxPngCodec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CxFileSystem.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "support/PngWriter.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

// Hands the string's bytes straight to the PNG decoder.
int Decode(CxDrawSurface* s, const std::string& bytes) {
  return CxPngCodec::Decode(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Samples per pixel for each PNG colour type; palette and grey fall to the default of 1.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

/// The sample the test pictures hold at (x, y) in channel c, within the depth.
int Sample(int x, int y, int c, int bitDepth, int paletteSize) {
  // Palette pictures cycle indices through the palette; other types mix x, y and the channel, e.g.
  // (2, 1) gives v = 74 + 91 + 11 = 176 for channel 0, 229 for channel 1 and 282 for channel 2,
  // masked to the depth or spread over 16 bits.
  if (paletteSize) return (x + 3 * y + c) % paletteSize;
  const int v = x * 37 + y * 91 + c * 53 + 11;
  return bitDepth == 16 ? (v * 331 + 0x1234) & 0xFFFF : v & ((1 << bitDepth) - 1);
}

/// A sample widened to 8 bits the way the reader promises: sub-byte grey
/// levels scaled to 0–255, 16-bit samples cut to their high byte.
int To8(int v, int bitDepth) {
  // 16 bits keep their high byte; smaller depths scale to 255, e.g. 2-bit 2 gives 2 × 255 / 3 =
  // 170, while 8-bit values come back unchanged.
  if (bitDepth == 16) return v >> 8;
  return v * 255 / ((1 << bitDepth) - 1);
}

// Each entry is three bytes, R, G, B; with at most 11 entries every value stays within 0–255.
std::vector<uint8_t> PaletteBytes(int size) {
  std::vector<uint8_t> p;
  for (int i = 0; i < size; ++i) p.insert(p.end(), {uint8_t(200 - 9 * i), uint8_t(7 * i), uint8_t(i * i + 1)});
  return p;
}

/// A picture of the type in the file's own row layout.
PngPicture MakePicture(int colorType, int bitDepth, int width, int height, bool interlaced) {
  PngPicture picture;
  picture.width = width, picture.height = height, picture.colorType = colorType, picture.bitDepth = bitDepth;
  picture.interlaced = interlaced;
  // At most 11 entries: 1-bit pictures get 2, 2-bit get 4, and 4- and 8-bit get 11, so every index
  // Sample makes is in range.
  const int paletteSize = colorType == PNG_COLOR_TYPE_PALETTE ? std::min(1 << bitDepth, 11) : 0;
  if (paletteSize) picture.palette = PaletteBytes(paletteSize);
  const int channels = Channels(colorType);
  for (int y = 0; y < height; ++y) {
    // Bytes per row round the bit count up: 7 one-bit grey pixels need (7 + 7) / 8 = 1 byte, and
    // 2-bit need 2.
    std::vector<uint8_t> row((static_cast<size_t>(width) * channels * bitDepth + 7) / 8, 0);
    size_t bit = 0;
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c, bit += bitDepth) {
        const int v = Sample(x, y, c, bitDepth, paletteSize);
        if (bitDepth == 16) {
          // 16-bit samples are written big-endian, high byte first.
          row[bit / 8] = static_cast<uint8_t>(v >> 8), row[bit / 8 + 1] = static_cast<uint8_t>(v);
        } else if (bitDepth == 8) {
          row[bit / 8] = static_cast<uint8_t>(v);
        } else {
          // Sub-byte samples fill each byte from its top bits: a 2-bit sample at bit offset 2 is
          // shifted left by 8 − 2 − 2 = 4.
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - bitDepth - bit % 8));
        }
      }
    picture.rows.insert(picture.rows.end(), row.begin(), row.end());
  }
  return picture;
}

/// The colour the reader must give pixel (x, y) of MakePicture's picture.
CxArgb Expected(const PngPicture& picture, int x, int y) {
  const int d = picture.bitDepth;
  // The palette holds three bytes per entry, so this recovers the entry count MakePicture chose.
  const int paletteSize = static_cast<int>(picture.palette.size() / 3);
  // For types without alpha, c.a keeps the value CxArgb gives it by default.
  CxArgb c;
  switch (picture.colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
      const int i = Sample(x, y, 0, d, paletteSize);
      c.r = picture.palette[3 * i], c.g = picture.palette[3 * i + 1], c.b = picture.palette[3 * i + 2];
      break;
    }
    // Grey is copied into all three colour channels, widened to 8 bits.
    case PNG_COLOR_TYPE_GRAY: c.r = c.g = c.b = To8(Sample(x, y, 0, d, 0), d); break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      c.r = c.g = c.b = To8(Sample(x, y, 0, d, 0), d), c.a = To8(Sample(x, y, 1, d, 0), d);
      break;
    default:
      // Covers RGB and RGBA; only RGBA sets alpha.
      c.r = To8(Sample(x, y, 0, d, 0), d), c.g = To8(Sample(x, y, 1, d, 0), d), c.b = To8(Sample(x, y, 2, d, 0), d);
      if (picture.colorType == PNG_COLOR_TYPE_RGB_ALPHA) c.a = To8(Sample(x, y, 3, d, 0), d);
  }
  return c;
}

CxArgb ColourAt(CxDrawSurface& s, int x, int y) {
  // GetPixel gives the raw stored value and GetColor turns it into 32-bit ARGB, unpacked here one
  // byte per channel.
  const uint32_t argb = s.GetColor(s.GetPixel(x, y));
  return CxArgb{static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFF),
                static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

}  // namespace

// ---------------------------------------------------------------------------
// Every colour type and depth, then every surface depth.

struct KindCase {
  const char* name;
  int colorType, bitDepth;
  bool interlaced;
  int bpp;  // what the surface must hold
};

class PngKinds : public testing::TestWithParam<KindCase> {};

// A 7×5 picture, so packed rows of small depths end in part-filled bytes.
TEST_P(PngKinds, LoadInTheSurfaceLayoutAndConvertToEveryDepth) {
  const KindCase& k = GetParam();
  const PngPicture picture = MakePicture(k.colorType, k.bitDepth, 7, 5, k.interlaced);
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, WritePng(picture)), 0);
  ASSERT_EQ(s.GetBitsPerPixel(), k.bpp);
  ASSERT_EQ(s.GetWidth(), 7);
  ASSERT_EQ(s.GetHeight(), 5);
  // The pitch has no padding, e.g. 7 × 32 / 8 = 28 bytes.
  EXPECT_EQ(s.GetPitch(), 7 * k.bpp / 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const CxArgb want = Expected(picture, x, y);
      EXPECT_EQ(ColourAt(s, x, y), want) << "at " << x << "," << y;
      const uint8_t* p = s.GetPixelAddress(x, y);
      // 24- and 32-bit surfaces hold blue, green and red in that byte order, with alpha in the
      // fourth byte.
      if (k.bpp >= 24) { EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{want.b, want.g, want.r})); }
      if (k.bpp == 32) { EXPECT_EQ(p[3], want.a); }
      // Palette pictures keep the file's index as the stored byte.
      if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
        EXPECT_EQ(p[0], Sample(x, y, 0, k.bitDepth, static_cast<int>(picture.palette.size() / 3)));
      }
    }

  struct Target {
    int bpp, format;
  };
  // Each loaded surface is converted to 8 bits, to 16 bits as 555 and as 565, to 24 bits and to 32
  // bits.
  for (const Target t : {Target{8, 0}, Target{16, kPixel555}, Target{16, kPixel565}, Target{24, 0}, Target{32, 0}}) {
    SCOPED_TRACE("converted to " + std::to_string(t.bpp) + "/" + std::to_string(t.format));
    CxDrawSurface d;
    // Each target works on a fresh copy, leaving s unchanged for the next one.
    d.CopyFrom(s);
    ASSERT_EQ(d.ConvertFormat(t.bpp, t.format), 0);
    // 16-bit targets compare only the top bits each channel keeps, e.g. a 5-bit red compares r >>
    // 3; other targets compare all 8 bits, and alpha is compared only at 32.
    const int rBits = t.bpp == 16 ? d.GetRedBits() : 8, gBits = t.bpp == 16 ? d.GetGreenBits() : 8,
              bBits = t.bpp == 16 ? d.GetBlueBits() : 8;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const CxArgb want = Expected(picture, x, y), got = ColourAt(d, x, y);
        ASSERT_EQ(got.r >> (8 - rBits), want.r >> (8 - rBits)) << "at " << x << "," << y;
        ASSERT_EQ(got.g >> (8 - gBits), want.g >> (8 - gBits)) << "at " << x << "," << y;
        ASSERT_EQ(got.b >> (8 - bBits), want.b >> (8 - bBits)) << "at " << x << "," << y;
        if (t.bpp == 32) { ASSERT_EQ(got.a, want.a); }
      }
  }
}

// RGBA and grey with alpha load as 32 bits, RGB as 24, palette and grey as 8; 16-bit depths give
// the same bpp as their 8-bit forms.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngKinds,
    testing::Values(KindCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 32},
                    KindCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 32},
                    KindCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, 24},
                    KindCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false, 24},
                    KindCase{"Palette1", PNG_COLOR_TYPE_PALETTE, 1, false, 8},
                    KindCase{"Palette2", PNG_COLOR_TYPE_PALETTE, 2, false, 8},
                    KindCase{"Palette4", PNG_COLOR_TYPE_PALETTE, 4, false, 8},
                    KindCase{"Palette8", PNG_COLOR_TYPE_PALETTE, 8, false, 8},
                    KindCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, 8},
                    KindCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, 8},
                    KindCase{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, 8},
                    KindCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, 8},
                    KindCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, 8},
                    KindCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 32},
                    KindCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 32},
                    KindCase{"InterlacedRgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 32},
                    KindCase{"InterlacedPalette4", PNG_COLOR_TYPE_PALETTE, 4, true, 8},
                    KindCase{"InterlacedGrey2", PNG_COLOR_TYPE_GRAY, 2, true, 8}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Transparency (tRNS)

namespace {

/// The tRNS chunk of a grey or RGB picture: the 16-bit samples of one colour.
std::vector<uint8_t> TrnsColour(std::initializer_list<int> samples) {
  // Every sample is written as two bytes, high byte first, whatever the picture's depth.
  std::vector<uint8_t> out;
  for (int v : samples) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
  return out;
}

/// Whether tRNS makes pixel (x, y) of MakePicture's picture transparent,
/// and its alpha (0–255) as the format defines it.
int ExpectedAlpha(const PngPicture& picture, int x, int y) {
  const int d = picture.bitDepth;
  if (picture.colorType == PNG_COLOR_TYPE_PALETTE) {
    const size_t i = static_cast<size_t>(Sample(x, y, 0, d, static_cast<int>(picture.palette.size() / 3)));
    // Palette tRNS lists alpha for the first entries only; indices past its end are opaque.
    return i < picture.trns.size() ? picture.trns[i] : 255;
  }
  const int channels = Channels(picture.colorType);
  // A grey or RGB pixel is clear only when every channel equals the key at full sample precision;
  // otherwise it is opaque.
  for (int c = 0; c < channels; ++c)
    if (Sample(x, y, c, d, 0) != (picture.trns[2 * c] << 8 | picture.trns[2 * c + 1])) return 255;
  return 0;
}

}  // namespace

struct TrnsCase {
  const char* name;
  int colorType, bitDepth;
  std::vector<uint8_t> trns;
  // 8, 24 or 32; at 32 transparency is held as per-pixel alpha, and at the other depths as a
  // colour key.
  int bpp;       // what the surface must hold
  int colorKey;  // its key, −1 for none
};

class PngTransparency : public testing::TestWithParam<TrnsCase> {};

TEST_P(PngTransparency, BecomesAColourKeyOrAlpha) {
  const TrnsCase& c = GetParam();
  PngPicture picture = MakePicture(c.colorType, c.bitDepth, 7, 5, false);
  picture.trns = c.trns;
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, WritePng(picture)), 0);
  ASSERT_EQ(s.GetBitsPerPixel(), c.bpp);
  EXPECT_EQ(s.GetColorKey(), c.colorKey);
  int hidden = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const int alpha = ExpectedAlpha(picture, x, y);
      // Counts pixels with any transparency, partial or full.
      hidden += alpha < 255;
      CxArgb want = Expected(picture, x, y);
      // 32-bit surfaces carry alpha, so the whole ARGB value is compared.
      if (c.bpp == 32) {
        want.a = alpha;
        EXPECT_EQ(ColourAt(s, x, y), want) << "at " << x << "," << y;
        continue;
      }
      // Cases that keep 8 or 24 bits have only fully clear or fully opaque pixels, which a single
      // key can express.
      ASSERT_TRUE(alpha == 0 || alpha == 255);
      EXPECT_EQ(s.GetPixel(x, y) == static_cast<uint32_t>(c.colorKey), alpha == 0) << "at " << x << "," << y;
      EXPECT_EQ(ColourAt(s, x, y), want) << "at " << x << "," << y;
    }
  EXPECT_GT(hidden, 0);  // each case has pixels the chunk hides, wholly or partly
  if (c.colorType == PNG_COLOR_TYPE_PALETTE && c.bpp == 8) {
    // Indices and palette stay as they are; entries past the PLTE keep the surface's.
    EXPECT_EQ(0, std::memcmp(s.GetPalette(), picture.palette.data(), picture.palette.size()));
    // The palette is 768 bytes, 256 entries of three; past the file's own entries it must match
    // DefaultPalette.
    EXPECT_EQ(0, std::memcmp(s.GetPalette() + picture.palette.size(),
                             CxDrawSurface::DefaultPalette() + picture.palette.size(), 768 - picture.palette.size()));
  }
}

// One clear index becomes the key at 8 bits; partial alpha or a second clear index needs 32-bit
// alpha; keys for grey and RGB come from pixel (2, 1), whose samples are 176, 229 and 282
// (masked).
INSTANTIATE_TEST_SUITE_P(
    Chunks, PngTransparency,
    testing::Values(TrnsCase{"PaletteOneClearIndexIsTheKey", PNG_COLOR_TYPE_PALETTE, 8, {255, 255, 0}, 8, 2},
                    TrnsCase{"PaletteFirstIndexClear", PNG_COLOR_TYPE_PALETTE, 4, {0}, 8, 0},
                    TrnsCase{"PalettePartialAlpha", PNG_COLOR_TYPE_PALETTE, 8, {0, 128}, 32, -1},
                    TrnsCase{"PaletteTwoClearIndices", PNG_COLOR_TYPE_PALETTE, 2, {0, 255, 0}, 32, -1},
                    TrnsCase{"PaletteSoftEdgeOnly", PNG_COLOR_TYPE_PALETTE, 1, {255, 0x40}, 32, -1},
                    // Pixel (2, 1) of the test picture holds these samples.
                    TrnsCase{"RgbColour", PNG_COLOR_TYPE_RGB, 8, TrnsColour({176 & 255, 229 & 255, 282 & 255}), 24,
                             (282 & 255) << 16 | (229 & 255) << 8 | (176 & 255)},
                    TrnsCase{"Grey8Level", PNG_COLOR_TYPE_GRAY, 8, TrnsColour({176}), 8, 176},
                    TrnsCase{"Grey4Level", PNG_COLOR_TYPE_GRAY, 4, TrnsColour({176 & 15}), 8, (176 & 15) * 17},
                    TrnsCase{"Grey1Level", PNG_COLOR_TYPE_GRAY, 1, TrnsColour({0}), 8, 0},
                    TrnsCase{"Rgb16IsExactThroughAlpha", PNG_COLOR_TYPE_RGB, 16,
                             TrnsColour({(176 * 331 + 0x1234) & 0xFFFF, (229 * 331 + 0x1234) & 0xFFFF,
                                         (282 * 331 + 0x1234) & 0xFFFF}),
                             32, -1},
                    TrnsCase{"Grey16IsExactThroughAlpha", PNG_COLOR_TYPE_GRAY, 16,
                             TrnsColour({(176 * 331 + 0x1234) & 0xFFFF}), 32, -1}),
    [](const testing::TestParamInfo<TrnsCase>& info) { return std::string(info.param.name); });

// A tRNS whose entries are all 255 leaves the picture 8-bit, with no key and its palette
// unchanged.
TEST(PngReader, AnAllOpaqueTrnsChangesNothing) {
  PngPicture picture = MakePicture(PNG_COLOR_TYPE_PALETTE, 8, 4, 1, false);
  picture.trns = {255, 255};
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, WritePng(picture)), 0);
  EXPECT_EQ(s.GetBitsPerPixel(), 8);
  EXPECT_EQ(s.GetColorKey(), -1);
  EXPECT_EQ(0, std::memcmp(s.GetPalette(), picture.palette.data(), picture.palette.size()));
}

// What pngquant and optipng write for pictures with transparency, compared
// pixel by pixel with libpng's own full-colour reading of the same file.
struct ToolCase {
  const char* name;
  const char* tool;
  const char* arguments;  // then the input and the output path
  // With soft edges the tool's output needs 32 bits; with hard edges it stays 8 bits with a key.
  bool soft;              // the picture has soft edges (partial alpha)
  int bpp;
};

class PngFromTools : public testing::TestWithParam<ToolCase> {};

TEST_P(PngFromTools, LoadsAsLibpngSeesIt) {
  const ToolCase& c = GetParam();
  const std::string tool = FindTool(c.tool);
  // The case is skipped rather than failed when the external tool is not installed.
  if (tool.empty()) GTEST_SKIP() << "no " << c.tool << " (Debian package " << c.tool << ") installed";
  // A sprite sheet: 40 colours in blocks, a clear background, and (soft)
  // an edge of partial alpha around the blocks.
  PngPicture source;
  source.width = 96, source.height = 64, source.colorType = PNG_COLOR_TYPE_RGB_ALPHA, source.bitDepth = 8;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      // 8×8 blocks where (x / 8 + y / 8) % 3 is 0 are clear, one block in three.
      const bool inside = (x / 8 + y / 8) % 3 != 0;
      // The first row and column of each filled block get alpha 128 when soft.
      const bool edge = c.soft && inside && (x % 8 == 0 || y % 8 == 0);
      const int colour = (x / 8 * 7 + y / 8 * 3) % 40;
      const uint8_t rgba[4] = {uint8_t(colour * 6), uint8_t(250 - colour * 5), uint8_t(colour * 37), 255};
      // Clear pixels are all-zero RGBA.
      for (int i = 0; i < 4; ++i) source.rows.push_back(!inside ? 0 : i == 3 && edge ? 128 : rgba[i]);
    }
  TempDir dir;
  const std::string in = dir.Write("in.png", WritePng(source)), out = dir.File("out.png");
  // The command line is the tool, its arguments, the output path, then the input path.
  ASSERT_TRUE(RunCommand(tool + " " + c.arguments + " " + ShellQuote(out) + " " + ShellQuote(in)));
  const std::string bytes = dir.Read("out.png");
  // The tool wrote a palette picture with a tRNS chunk.
  ASSERT_EQ(static_cast<uint8_t>(bytes[25]), PNG_COLOR_TYPE_PALETTE);
  ASSERT_NE(bytes.find("tRNS"), std::string::npos);

  // libpng's simplified reader decodes the same bytes to RGBA as the reference.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> reference(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, reference.data(), 0, nullptr));

  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, bytes), 0);
  ASSERT_EQ(s.GetBitsPerPixel(), c.bpp);
  ASSERT_EQ(s.GetWidth(), 96);
  int clear = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x) {
      const uint8_t* want = &reference[(static_cast<size_t>(y) * 96 + x) * 4];
      const CxArgb got = ColourAt(s, x, y);
      clear += want[3] == 0;
      if (c.bpp == 8) {
        ASSERT_EQ(s.GetPixel(x, y) == static_cast<uint32_t>(s.GetColorKey()), want[3] == 0) << x << "," << y;
        // A clear pixel's colour is not compared, only that it holds the key.
        if (want[3] == 0) continue;
      } else {
        ASSERT_EQ(got.a, want[3]) << x << "," << y;
      }
      ASSERT_EQ((std::vector<int>{got.r, got.g, got.b}), (std::vector<int>{want[0], want[1], want[2]}))
          << x << "," << y;
    }
  // 12 × 8 = 96 blocks, of which 32 are clear, so 32 × 64 = 2048 = 96 × 64 / 3 pixels.
  EXPECT_EQ(clear, 96 * 64 / 3);
}

INSTANTIATE_TEST_SUITE_P(Tools, PngFromTools,
                         testing::Values(ToolCase{"PngquantSoftEdges", "pngquant", "--force --output", true, 32},
                                         ToolCase{"PngquantHardEdges", "pngquant", "--force --output", false, 8},
                                         ToolCase{"OptipngHardEdges", "optipng", "-quiet -out", false, 8}),
                         [](const testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

TEST(PngReader, WarningsAreLoggedNotReported) {
  PngPicture picture = MakePicture(PNG_COLOR_TYPE_RGB, 8, 3, 2, false);
  picture.text = "hello";
  std::string bytes = WritePng(picture);
  const size_t text = bytes.find("tEXt");
  ASSERT_NE(text, std::string::npos);
  // Byte 4 past the chunk type is the first data byte of tEXt; flipping 0x20 breaks its CRC, which
  // libpng treats as a warning, so the decode still returns 0 and the warning goes to the log.
  bytes[text + 4] ^= 0x20;  // damage the comment: its CRC no longer matches
  ErrorRecorder errors;
  LogCapture log;
  CxDrawSurface s;
  EXPECT_EQ(Decode(&s, bytes), 0);
  EXPECT_TRUE(log.Contains("PNG Warning: "));
  EXPECT_EQ(ColourAt(s, 2, 1), Expected(picture, 2, 1));
}

TEST(PngReader, MissingIendStillLoadsThePixels) {
  const PngPicture picture = MakePicture(PNG_COLOR_TYPE_RGB_ALPHA, 8, 3, 3, false);
  const std::string bytes = WritePng(picture);
  ErrorRecorder errors;
  CxDrawSurface s;
  // Cutting 12 bytes removes the IEND chunk (length, type and CRC, no data); the pixels still
  // load.
  ASSERT_EQ(Decode(&s, bytes.substr(0, bytes.size() - 12)), 0);
  EXPECT_EQ(ColourAt(s, 2, 2), Expected(picture, 2, 2));
}

// ---------------------------------------------------------------------------
// Hostile files

namespace {

// Compresses 64 KiB of zeros at level 9, so the IDAT is tiny next to the size the header claims.
std::string Bomb(uint32_t width, uint32_t height, int colorType) {
  // A few hundred bytes of deflated zeros behind a header that claims a huge picture.
  const std::string zeros(64 * 1024, '\0');
  // compressBound gives the worst-case output size; the string is then shrunk to what compress2
  // wrote.
  uLongf size = compressBound(zeros.size());
  std::string idat(size, '\0');
  compress2(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9);
  idat.resize(size);
  return PngSignature() + PngChunk("IHDR", PngHeaderData(width, height, 8, colorType)) + PngChunk("IDAT", idat) +
         PngChunk("IEND", "");
}

// A 16×16 RGBA picture, whose 16 × 16 × 4 = 1024 bytes of pixels set the memory bound the hostile
// cases may not pass.
std::string Valid() { return WritePng(MakePicture(PNG_COLOR_TYPE_RGB_ALPHA, 8, 16, 16, false)); }

}  // namespace

struct PngHostileCase {
  const char* name;
  std::string bytes;
  const char* text;  // the report, libpng's text behind "PNG Error: "
  // Whether the surface was created before the failure.
  bool created;
};

class PngHostile : public testing::TestWithParam<PngHostileCase> {};

// Every hostile file returns 13 with exactly one report, and the surface never holds more than
// 1024 bytes.
TEST_P(PngHostile, FailsWithPngErrorInBoundedMemory) {
  const PngHostileCase& c = GetParam();
  ErrorRecorder errors(true);
  LogCapture log;
  CxDrawSurface s;
  EXPECT_EQ(Decode(&s, c.bytes), 13);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 13);
  EXPECT_EQ(errors.Reports()[0].text, c.text);
  EXPECT_EQ(s.IsCreated(), c.created);
  EXPECT_LE(s.GetAllocatedSize(), 16 * 16 * 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PngHostile,
    testing::Values(
        PngHostileCase{"Empty", "", "PNG Error: Unexpected end of file", false},
        PngHostileCase{"NotAPng", "GIF89a and then some more bytes", "PNG Error: Not a PNG file", false},
        PngHostileCase{"CutInTheSignature", Valid().substr(0, 5), "PNG Error: Unexpected end of file", false},
        PngHostileCase{"CutInTheHeader", Valid().substr(0, 20), "PNG Error: Unexpected end of file", false},
        PngHostileCase{"CutInThePixels", Valid().substr(0, Valid().size() / 2), "PNG Error: Unexpected end of file", true},
        PngHostileCase{"HeaderCrcDamaged",
                       [] {
                         std::string b = Valid();
                         // Byte 29 is the first CRC byte of IHDR: 8 signature + 4 length + 4 type
                         // + 13 data.
                         b[29] ^= 1;
                         return b;
                       }(),
                       "PNG Error: IHDR: CRC error", false},
        PngHostileCase{"Bomb50000x50000", Bomb(50000, 50000, PNG_COLOR_TYPE_RGB_ALPHA), "PNG Error: Invalid IHDR data", false},
        PngHostileCase{"WiderThanTheLimit", Bomb(16385, 1, PNG_COLOR_TYPE_GRAY), "PNG Error: Invalid IHDR data", false},
        PngHostileCase{"BombWithinTheLimit", Bomb(16384, 16384, PNG_COLOR_TYPE_RGB_ALPHA),
                       "PNG Error: Image data is larger than the file can hold", false},
        PngHostileCase{"ZeroWidth", Bomb(0, 10, PNG_COLOR_TYPE_RGB), "PNG Error: Invalid IHDR data", false},
        PngHostileCase{"PaletteWithoutPlte", Bomb(4, 4, PNG_COLOR_TYPE_PALETTE), "PNG Error: IDAT: Missing PLTE before IDAT",
                       false}),
    [](const testing::TestParamInfo<PngHostileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Through the registry and the file system

class PngFiles : public testing::Test {
protected:
  void SetUp() override {
    CxImageFilters::Unregister("*");
    CxImageFilters::RegisterEngineCodecs();
  }
  void TearDown() override {
    CxImageFilters::Unregister("*");
    ElkRemoveAllFileSystems();
  }
  TempDir dir;
};

// A file that cannot be opened gives kErrOpenFile and a report naming the path as given.
TEST_F(PngFiles, MissingFileIsError2) {
  ErrorRecorder errors(true);
  ElkNewFileSystem("<T>", dir.Path().c_str());
  CxDrawSurface s;
  EXPECT_EQ(s.Load("<T>missing.png", 0), kErrOpenFile);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Could not open <T>missing.png");
}

// A mounted zip serves names regardless of case, and the surface keeps the name exactly as
// requested; the second load is expected to succeed without the "<Pack>" prefix.
TEST_F(PngFiles, PicturesLoadFromAZipMountInAnyCase) {
  ErrorRecorder errors;
  const PngPicture rgba = MakePicture(PNG_COLOR_TYPE_RGB_ALPHA, 8, 5, 4, false);
  const PngPicture palette = MakePicture(PNG_COLOR_TYPE_PALETTE, 4, 6, 2, false);
  ZipWriter zip;
  zip.AddFile("Common/arrow_handPoint.png", WritePng(rgba));
  zip.AddFile("MainMenu/Menu_BG.png", WritePng(palette), 0);
  dir.Write("pack.zip", zip.Build());
  ASSERT_TRUE(ElkNewFileSystem("<Pack>", dir.File("pack.zip").c_str()));
  std::unique_ptr<CxDrawSurface> cursor(CxImageLoader::Load("<Pack>common/arrow_handPoint.PNG", 0));
  std::unique_ptr<CxDrawSurface> menu(CxImageLoader::Load("MainMenu/Menu_BG.png", 0));
  ASSERT_TRUE(cursor && menu);
  ASSERT_EQ(cursor->GetError(), 0);
  ASSERT_EQ(menu->GetError(), 0);
  EXPECT_EQ(cursor->GetBitsPerPixel(), 32);
  EXPECT_STREQ(cursor->GetName(), "<Pack>common/arrow_handPoint.PNG");
  EXPECT_EQ(ColourAt(*cursor, 4, 3), Expected(rgba, 4, 3));
  EXPECT_EQ(menu->GetBitsPerPixel(), 8);
  EXPECT_EQ(ColourAt(*menu, 5, 1), Expected(palette, 5, 1));
}

// A picture refused for its size leaves a log warning for each dimension that exceeds the user
// limit.
TEST(PngReader, RefusedSizeNamesTheLimitInTheLog) {
  ErrorRecorder errors(true);
  LogCapture log;
  CxDrawSurface s;
  EXPECT_EQ(Decode(&s, Bomb(50000, 50000, PNG_COLOR_TYPE_RGB_ALPHA)), 13);
  EXPECT_TRUE(log.Contains("PNG Warning: Image width exceeds user limit in IHDR"));
  EXPECT_TRUE(log.Contains("PNG Warning: Image height exceeds user limit in IHDR"));
}
