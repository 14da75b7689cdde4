// The TGA reader and writer: every image type, depth and origin on 2 × 2
// files made here, run-length packets, colour maps, hostile files (each
// refused with its error and without taking the memory the header claims),
// round trips through the writer, and pictures read from a zip mount.
#include "graphics/CxTgaCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/CxFileSystem.h"
#include "graphics/CxImageFilters.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

/// A TGA file's fields; Bytes() lays them out.
struct Tga {
  // Defaults describe a 2 × 2, 32-bit, uncompressed true-colour file (type 2) whose descriptor
  // 0x20 puts the origin top-left. An idLength of 0 makes Bytes() use id.size() instead.
  int idLength = 0, colorMapType = 0, imageType = 2, firstIndex = 0, mapLength = 0, entrySize = 0;
  int width = 2, height = 2, depth = 32, descriptor = 0x20;
  std::string id, map, pixels;

  // Builds the 18-byte header: ID length, map type, image type, map first index and length, entry
  // size, a zero x and y origin, width, height, depth and descriptor. The ID, map and pixel
  // strings follow it unchanged, so a test can make any field disagree with the data behind it.
  std::string Bytes() const {
    std::string out;
    // Writes 16-bit fields little-endian, low byte first; for example, 300 becomes 0x2C 0x01.
    auto le16 = [&](int v) { out.push_back(static_cast<char>(v & 0xFF)), out.push_back(static_cast<char>(v >> 8)); };
    // A nonzero idLength overrides the real ID size, so a file can claim an ID field longer than
    // the data it carries.
    out.push_back(static_cast<char>(idLength ? idLength : id.size()));
    out.push_back(static_cast<char>(colorMapType));
    out.push_back(static_cast<char>(imageType));
    le16(firstIndex), le16(mapLength);
    out.push_back(static_cast<char>(entrySize));
    le16(0), le16(0), le16(width), le16(height);
    out.push_back(static_cast<char>(depth));
    out.push_back(static_cast<char>(descriptor));
    return out + id + map + pixels;
  }
};

// Hands the string's bytes and exact length to the decoder, so the decoder sees no terminator or
// extra bytes.
int Decode(CxDrawSurface* s, const std::string& bytes) {
  return CxTgaCodec::Decode(s, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Copies the raw bytes of one surface pixel, GetBitsPerPixel() / 8 of them, so results are
// compared in the surface's own byte order.
std::string PixelBytes(CxDrawSurface& s, int x, int y) {
  const int bytes = s.GetBitsPerPixel() / 8;
  return std::string(reinterpret_cast<const char*>(s.GetPixelAddress(x, y)), bytes);
}

/// Four distinct pixels of the given size: A B on the top row, C D below.
std::string Pixel(int index, int bytes) {
  std::string p;
  // Byte i of pixel index n is 0x10 × (n + 1) + i. For example, index 2 at 3 bytes gives 0x30 0x31
  // 0x32, so no byte repeats across the four pixels.
  for (int i = 0; i < bytes; ++i) p.push_back(static_cast<char>(0x10 * (index + 1) + i));
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Every type, depth and origin, plain and run-length.

struct LayoutCase {
  int imageType;
  int depth;
  int descriptor;
};

class TgaLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(TgaLayout, DecodesToTheTopLeftStoredPicture) {
  const LayoutCase& c = GetParam();
  // Rounds the depth up to whole bytes, so 15-bit pixels take 2 bytes and 8-bit pixels take 1.
  const int bytes = (c.depth + 7) / 8;
  // Reads descriptor bits 4 and 5 as the origin. Descriptors 0x40 and 0xC0 have those bits clear,
  // but they are still expected to read as stored from the top left (origin 2).
  const int origin = c.descriptor < 0x40 ? (c.descriptor >> 4) & 3 : 2;
  // Bit 5 clear means rows are stored bottom first, and bit 4 set means columns run right to left.
  // For example, 0x10 gives origin 1, which is both bottom-first and right-to-left.
  const bool bottom = origin < 2, right = (origin & 1) != 0;
  Tga tga;
  tga.imageType = c.imageType;
  tga.depth = c.depth;
  tga.descriptor = c.descriptor;
  // Colour-mapped types 1 and 9 get a full 256-entry, 24-bit map whose entry i holds the bytes i,
  // 255 − i and 7.
  if (c.imageType == 1 || c.imageType == 9) {
    tga.colorMapType = 1, tga.mapLength = 256, tga.entrySize = 24;
    for (int i = 0; i < 256; ++i) tga.map += std::string{static_cast<char>(i), static_cast<char>(255 - i), 7};
  }
  // The picture A B / C D, written in the file's order for its origin.
  for (int fileRow = 0; fileRow < 2; ++fileRow) {
    // With a bottom origin, file row 0 holds picture row 1.
    const int y = bottom ? 1 - fileRow : fileRow;
    std::string row;
    // A right origin mirrors the column. For example, file column 0 holds picture column 1, so row
    // 0 is written B A.
    for (int fileCol = 0; fileCol < 2; ++fileCol) row += Pixel(2 * y + (right ? 1 - fileCol : fileCol), bytes);
    // Types 9, 10 and 11 are run-length types. A count byte of 1 with the high bit clear starts a
    // literal packet of 1 + 1 pixels, so each row is one packet.
    if (c.imageType >= 9) tga.pixels.push_back(1);  // literal packet of two pixels
    tga.pixels += row;
  }
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
  ASSERT_EQ(s.GetWidth(), 2);
  // A 15-bit file is expected to decode to a 16-bit surface, because bytes is 2 for depths 15 and
  // 16.
  ASSERT_EQ(s.GetBitsPerPixel(), bytes * 8);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(PixelBytes(s, x, y), Pixel(2 * y + x, bytes)) << "at " << x << "," << y;
  // The low three bits give the base type, so 9 maps to 1, 10 to 2 and 11 to 3.
  const int base = c.imageType & 7;
  if (bytes == 2) { EXPECT_EQ(s.GetPixelFormat(), kPixel555); }
  // Pixel (1, 0) is Pixel(1, 1), whose first byte 0x20 is its map index.
  if (base == 1) { EXPECT_EQ(s.GetColor(s.GetPixel(1, 0)), 0xFF07DF20u); }  // entry 0x20: B, G, R = i, 255 - i, 7
  // Pixel (0, 1) is Pixel(2, 1), whose byte 0x30 becomes a grey of 0x30 in each channel.
  if (base == 3) { EXPECT_EQ(s.GetColor(s.GetPixel(0, 1)), 0xFF303030u); }
}

// Types 1, 3, 9 and 11 are tried only at 8 bits, and types 2 and 10 only at 15, 16, 24 and 32
// bits. Each of these 12 pairs runs with all ten descriptors, including the alpha-bit values, for
// 120 cases.
std::vector<LayoutCase> AllLayouts() {
  std::vector<LayoutCase> cases;
  for (int type : {1, 2, 3, 9, 10, 11})
    for (int depth : {8, 15, 16, 24, 32}) {
      if ((type & 7) != 2 && depth != 8) continue;
      if ((type & 7) == 2 && depth == 8) continue;
      for (int descriptor : {0x00, 0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x40, 0xC0}) cases.push_back({type, depth, descriptor});
    }
  return cases;
}

// Names each case from its fields, for example Type10_15Bit_Descriptor28.
INSTANTIATE_TEST_SUITE_P(EveryTypeDepthAndOrigin, TgaLayout, testing::ValuesIn(AllLayouts()),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           char name[64];
                           std::snprintf(name, sizeof name, "Type%d_%dBit_Descriptor%02X", info.param.imageType,
                                         info.param.depth, info.param.descriptor);
                           return std::string(name);
                         });

// ---------------------------------------------------------------------------
// Run-length packets

struct PacketCase {
  const char* name;
  int width, height;
  std::string packets;   // pixel data after the header (24-bit pixels)
  std::string expected;  // the surface's bytes, top row first
};

class TgaPackets : public testing::TestWithParam<PacketCase> {};

// Every case is a 24-bit, top-left, type-10 file. The test compares the surface's leading bytes
// with the expected pixels.
TEST_P(TgaPackets, ExpandToThePixels) {
  const PacketCase& c = GetParam();
  Tga tga;
  tga.imageType = 10, tga.depth = 24, tga.descriptor = 0x20, tga.width = c.width, tga.height = c.height;
  tga.pixels = c.packets;
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetBits()), c.expected.size()), c.expected);
}

// Four distinct 3-byte pixels used by the packet cases.
const std::string kP = "\x01\x02\x03", kQ = "\x0A\x0B\x0C", kR = "\x21\x22\x23", kS = "\x31\x32\x33";

// A count byte with the high bit set starts a run of (count & 0x7F) + 1 copies of one pixel, so
// 0x83 gives 4. Without the high bit it starts a literal packet of count + 1 pixels. RunAcrossRows
// has a run of 5 that carries over from row 0 into row 1 of a 3-wide picture. In the two "Cut"
// cases, a run of 128 or a literal of 2 is expected to stop at the picture's end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaPackets,
    testing::Values(PacketCase{"RunOf4", 2, 2, "\x83" + kP, kP + kP + kP + kP},
                    PacketCase{"LiteralOf4", 2, 2, "\x03" + kP + kQ + kR + kS, kP + kQ + kR + kS},
                    PacketCase{"RunAcrossRows", 3, 2, std::string("\x00", 1) + kQ + "\x84" + kP, kQ + kP + kP + kP + kP + kP},
                    PacketCase{"RunPastTheEndIsCut", 2, 1, "\xFF" + kR + "\x83" + kS, kR + kR},
                    PacketCase{"LiteralPastTheEndIsCut", 1, 1, "\x01" + kS + kP, kS},
                    PacketCase{"TrailingBytesIgnored", 1, 1, "\x80" + kQ + "junk", kQ}),
    [](const testing::TestParamInfo<PacketCase>& info) { return std::string(info.param.name); });

// Packet sizes at the limits on a 130-wide picture. The 0xFF run of 128 fills x 0 to 127 and the
// literal fills 128 and 129. The next 128-run and the two single runs then fill row 1 exactly.
TEST(TgaReader, RunLengthPacketsOfEveryDepth) {
  ErrorRecorder errors;
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    const int bytes = depth / 8;
    Tga tga;
    // 8-bit data uses type 11 because type 10 refuses 8-bit pixels.
    tga.imageType = depth == 8 ? 11 : 10, tga.depth = depth, tga.width = 130, tga.height = 2;
    // A run of 128, a literal of 2, then a run of 128 and two single runs.
    tga.pixels = "\xFF" + Pixel(0, bytes) + "\x01" + Pixel(1, bytes) + Pixel(2, bytes) + "\xFF" + Pixel(3, bytes) +
                 '\x80' + Pixel(1, bytes) + '\x80' + Pixel(2, bytes);
    CxDrawSurface s;
    ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
    EXPECT_EQ(PixelBytes(s, 127, 0), Pixel(0, bytes));
    EXPECT_EQ(PixelBytes(s, 128, 0), Pixel(1, bytes));
    EXPECT_EQ(PixelBytes(s, 129, 0), Pixel(2, bytes));
    EXPECT_EQ(PixelBytes(s, 0, 1), Pixel(3, bytes));
    EXPECT_EQ(PixelBytes(s, 127, 1), Pixel(3, bytes));
    EXPECT_EQ(PixelBytes(s, 128, 1), Pixel(1, bytes));
    EXPECT_EQ(PixelBytes(s, 129, 1), Pixel(2, bytes));
  }
}

// ---------------------------------------------------------------------------
// Colour maps

struct MapCase {
  int entrySize;
  std::string entries;  // two entries
};

class TgaColourMap : public testing::TestWithParam<MapCase> {};

// The map starts at index 3, so its two entries are expected in palette slots 3 and 4, which pixel
// values 3 and 4 select. The ID string checks that the ID field is skipped before the map is read.
TEST_P(TgaColourMap, EntriesLandFromTheFirstIndex) {
  const MapCase& c = GetParam();
  Tga tga;
  tga.imageType = 1, tga.depth = 8, tga.width = 2, tga.height = 1, tga.colorMapType = 1;
  tga.firstIndex = 3, tga.mapLength = 2, tga.entrySize = c.entrySize, tga.map = c.entries;
  tga.id = "made by a test";
  tga.pixels = "\x03\x04";
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
  // At every entry size, the first entry holds full red: 0x7C00 in 15 bits, 0xFC00 with the top
  // bit set in 16 bits, or B, G, R = 0, 0, 0xF8. The second entry's colour is expected to be
  // opaque even though the 32-bit entry's fourth byte is 0x22.
  EXPECT_EQ(s.GetColor(s.GetPixel(0, 0)), 0xFFF80000u);  // red
  EXPECT_EQ(s.GetColor(s.GetPixel(1, 0)), 0xFF0008F8u);  // a little green, much blue
  // Entries outside the map keep the surface's palette.
  EXPECT_EQ(0, std::memcmp(s.GetPalette(), CxDrawSurface::DefaultPalette(), 9));
  EXPECT_EQ(0, std::memcmp(s.GetPalette() + 15, CxDrawSurface::DefaultPalette() + 15, 768 - 15));
}

INSTANTIATE_TEST_SUITE_P(EntrySizes, TgaColourMap,
                         testing::Values(MapCase{15, std::string("\x00\x7C\x3F\x00", 4)},
                                         MapCase{16, std::string("\x00\xFC\x3F\x80", 4)},
                                         MapCase{24, std::string("\x00\x00\xF8\xF8\x08\x00", 6)},
                                         MapCase{32, std::string("\x00\x00\xF8\x11\xF8\x08\x00\x22", 8)}),
                         [](const testing::TestParamInfo<MapCase>& info) {
                           return std::to_string(info.param.entrySize) + "Bit";
                         });

// With first index 254 and four entries, only 254 and 255 fit. Pixel 255 takes the map's second
// entry, B, G, R = 4, 5, 6, giving 0xFF060504.
TEST(TgaReader, MapEntriesBeyond255AreDropped) {
  Tga tga;
  tga.imageType = 1, tga.depth = 8, tga.width = 1, tga.height = 1, tga.colorMapType = 1;
  tga.firstIndex = 254, tga.mapLength = 4, tga.entrySize = 24;
  tga.map = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
  tga.pixels = "\xFF";
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
  EXPECT_EQ(s.GetColor(s.GetPixel(0, 0)), 0xFF060504u);
}

TEST(TgaReader, GreyscaleGetsTheGreyRamp) {
  Tga tga;
  // Greyscale level L is expected to read as the opaque colour 0xFFLLLLLL.
  tga.imageType = 3, tga.depth = 8, tga.width = 4, tga.height = 1, tga.pixels = std::string("\x00\x05\xF7\xFF", 4);
  ErrorRecorder errors;
  CxDrawSurface s;
  ASSERT_EQ(Decode(&s, tga.Bytes()), 0);
  for (int x = 0; x < 4; ++x) {
    const uint32_t level = static_cast<uint8_t>(tga.pixels[x]);
    EXPECT_EQ(s.GetColor(s.GetPixel(x, 0)), 0xFF000000u | level << 16 | level << 8 | level);
  }
}

// ---------------------------------------------------------------------------
// Hostile and broken files

struct HostileCase {
  const char* name;
  std::string bytes;
  int code;
  const char* text;
  bool created;  // whether the surface may have been made before the fault showed
};

class TgaHostile : public testing::TestWithParam<HostileCase> {};

// Besides checking the code, the test expects exactly one error report with matching text.
// GetAllocatedSize must stay at 64 or below even when the header claims a picture of many
// megabytes.
TEST_P(TgaHostile, FailsWithItsErrorInBoundedMemory) {
  const HostileCase& c = GetParam();
  ErrorRecorder errors(true);
  CxDrawSurface s;
  EXPECT_EQ(Decode(&s, c.bytes), c.code);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, c.code);
  EXPECT_EQ(errors.Reports()[0].text, c.text);
  EXPECT_EQ(s.IsCreated(), c.created);
  EXPECT_LE(s.GetAllocatedSize(), 64);
}

// Starts from the default 2 × 2, 32-bit header with exactly 16 pixel bytes, so each case's change
// is its only fault.
Tga With(void (*change)(Tga&)) {
  Tga tga;
  tga.pixels = std::string(16, 'x');
  change(tga);
  return tga;
}

const char kTruncated[] = "Targa file is truncated.";

// ShortHeader is one byte short of the 18-byte header. The 16384 × 16384 cases pass the size limit
// but carry 16 or 5 bytes of data. They must fail before the surface exists, while the two
// run-length cases that fail later in the packets may leave it created.
INSTANTIATE_TEST_SUITE_P(
    Cases, TgaHostile,
    testing::Values(
        HostileCase{"Empty", "", 13, "Could not read TARGA header from buffer.", false},
        HostileCase{"ShortHeader", std::string(17, '\0'), 13, "Could not read TARGA header from buffer.", false},
        HostileCase{"TypeZero", With([](Tga& t) { t.imageType = 0; }).Bytes(), 10,
                    "Targa file does not contain image data!", false},
        HostileCase{"Type4", With([](Tga& t) { t.imageType = 4; }).Bytes(), 10, "Unsupported Targa file type!", false},
        HostileCase{"Type32", With([](Tga& t) { t.imageType = 32; }).Bytes(), 10, "Unsupported Targa file type!", false},
        HostileCase{"TrueColourAt8Bits", With([](Tga& t) { t.depth = 8; }).Bytes(), 10,
                    "Unsupported Targa pixel depth 8 for image type 2!", false},
        HostileCase{"ColourMappedAt24Bits", With([](Tga& t) { t.imageType = 9, t.depth = 24; }).Bytes(), 10,
                    "Unsupported Targa pixel depth 24 for image type 9!", false},
        HostileCase{"WidthTimesHeightBeyondTheLimit", With([](Tga& t) { t.width = t.height = 65535; }).Bytes(), 10,
                    "Targa image of 65535 x 65535 is larger than 16384 x 16384!", false},
        HostileCase{"PlainDataShorterThanThePicture", With([](Tga& t) { t.width = t.height = 16384; }).Bytes(), 13,
                    kTruncated, false},
        HostileCase{"PlainDataOneByteShort", With([](Tga& t) { t.pixels.pop_back(); }).Bytes(), 13, kTruncated, false},
        HostileCase{"RunLengthDataTooShortForThePicture",
                    With([](Tga& t) { t.imageType = 10, t.width = t.height = 16384, t.pixels = "\xFFxxxx"; }).Bytes(),
                    13, kTruncated, false},
        HostileCase{"RunLengthEndsEarly",
                    With([](Tga& t) { t.imageType = 10, t.pixels = "\x81" "abcd" "\x80" "ef"; }).Bytes(), 13,
                    kTruncated, true},
        HostileCase{"LiteralPacketPastTheData",
                    With([](Tga& t) { t.imageType = 10, t.pixels = "\x03" "abcdefghijklm"; }).Bytes(), 13, kTruncated,
                    true},
        HostileCase{"IdFieldPastTheData", With([](Tga& t) { t.idLength = 200; }).Bytes(), 13, kTruncated, false},
        HostileCase{"ColourMapPastTheData",
                    With([](Tga& t) {
                      // Claims 300 three-byte entries (900 bytes), but only 30 map bytes and 16
                      // pixel bytes follow.
                      t.colorMapType = 1, t.mapLength = 300, t.entrySize = 24, t.map = std::string(30, 'm');
                    }).Bytes(),
                    13, kTruncated, false},
        HostileCase{"ColourMapOfOddEntrySize",
                    With([](Tga& t) {
                      // An entry size of 8 is refused with code 10 before the data is checked.
                      t.colorMapType = 1, t.mapLength = 4, t.entrySize = 8, t.map = "abcd";
                    }).Bytes(),
                    10, "Unsupported Targa colour map entry size 8!", false},
        HostileCase{"ZeroWidth", With([](Tga& t) { t.width = 0; }).Bytes(), 16, "Invalid surface size 0 x 2", false}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The error returned is the file system's own not-found code, and the report is about the failed
// file read.
TEST(TgaReader, MissingFileReportsTheFileSystemsCode) {
  ErrorRecorder errors(true);
  CxDrawSurface s;
  EXPECT_EQ(CxTgaCodec::Load(&s, "<default>no/such/picture.tga", 0), kErrFileNotFound);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "LoadFile() failed");
}

// ---------------------------------------------------------------------------
// Through the registry and the file system

class TgaFiles : public testing::Test {
protected:
  // Clears every registered image filter ("*"), then registers only the engine codecs and mounts
  // the temporary directory as "<T>".
  void SetUp() override {
    CxImageFilters::Unregister("*");
    CxImageFilters::RegisterEngineCodecs();
    ElkNewFileSystem("<T>", dir.Path().c_str());
  }
  // Resets the screen pixel format to 0 and removes the mounts, so later tests see none of this
  // fixture's state.
  void TearDown() override {
    CxImageFilters::Unregister("*");
    ElkSetScreenPixelFormat(0);
    ElkRemoveAllFileSystems();
  }
  TempDir dir;
};

// The first pixel is 0xFC00: 555 red with bit 15 set. The second, 0x001F, is blue. With no screen
// format the surface stays 555. After a 565 screen format is set, the same pixels are expected as
// 0xF800 and 0x001F, and the upper-case name is expected to find the same file.
TEST_F(TgaFiles, SixteenBitLoadsAs555AndMeetsA565Screen) {
  ErrorRecorder errors;
  Tga tga;
  tga.depth = 16, tga.width = 2, tga.height = 1, tga.descriptor = 0;
  tga.pixels = std::string("\x00\xFC\x1F\x00", 4);  // red with the top bit set, blue
  dir.Write("a.tga", tga.Bytes());
  CxDrawSurface plain;
  ASSERT_EQ(plain.Load("<T>a.tga", 0), 0);
  EXPECT_EQ(plain.GetPixelFormat(), kPixel555);
  EXPECT_EQ(plain.GetColor(plain.GetPixel(0, 0)), 0xFFF80000u);  // top bit ignored

  ElkSetScreenPixelFormat(kPixel565);
  CxDrawSurface matched;
  ASSERT_EQ(matched.Load("<T>A.TGA", 0), 0);
  EXPECT_EQ(matched.GetPixelFormat(), kPixel565);
  EXPECT_EQ(matched.GetPixel(0, 0), 0xF800u);
  EXPECT_EQ(matched.GetPixel(1, 0), 0x001Fu);
}

TEST_F(TgaFiles, PicturesLoadFromAZipMount) {
  ErrorRecorder errors;
  Tga plain, packed;
  // Descriptor 0 stores rows bottom first, so C D then A B decodes to A B over C D.
  plain.descriptor = 0, plain.pixels = Pixel(2, 4) + Pixel(3, 4) + Pixel(0, 4) + Pixel(1, 4);
  // 0x83 is a run of four copies of one 32-bit pixel, filling the whole 2 × 2 picture.
  packed.imageType = 10, packed.pixels = "\x83" + Pixel(1, 4);
  ZipWriter zip;
  zip.AddFile("Common/arrow.tga", plain.Bytes());
  zip.AddFile("Common/packed.TGA", packed.Bytes(), 0);
  dir.Write("pack.zip", zip.Build());
  ASSERT_TRUE(ElkNewFileSystem("<Pack>", dir.File("pack.zip").c_str()));
  std::unique_ptr<CxDrawSurface> arrow(CxImageLoader::Load("<Pack>common/arrow.tga", 0));
  // The path has no mount prefix and differs in case from the stored name, yet it is expected to
  // load and keep the name exactly as given.
  std::unique_ptr<CxDrawSurface> run(CxImageLoader::Load("COMMON/packed.tga", 0));
  ASSERT_TRUE(arrow && run);
  ASSERT_EQ(arrow->GetError(), 0);
  ASSERT_EQ(run->GetError(), 0);
  EXPECT_EQ(PixelBytes(*arrow, 0, 0), Pixel(0, 4));
  EXPECT_EQ(PixelBytes(*arrow, 1, 1), Pixel(3, 4));
  EXPECT_EQ(PixelBytes(*run, 1, 1), Pixel(1, 4));
  EXPECT_STREQ(run->GetName(), "COMMON/packed.tga");
}

// ---------------------------------------------------------------------------
// The writer

namespace {

/// A surface with runs and single pixels, so both packet kinds appear.
void PaintForWriting(CxDrawSurface& s) {
  // Where (x / 7 + y) % 3 is 0, stretches of 7 equal pixels appear, which give runs. Elsewhere a
  // multiplicative mix makes neighbouring pixels differ, which gives literal packets.
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) {
      const uint32_t v = (x / 7 + y) % 3 == 0 ? 0x12345678u : static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
      s.SetPixel(x, y, v);
    }
}

}  // namespace

struct RoundTripCase {
  int bpp;
  int format;
  bool runLength;
};

// Reuses TgaFiles' mount and teardown for each parameter case.
class TgaRoundTrip : public TgaFiles, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(TgaRoundTrip, WriteThenReadIsBitIdentical) {
  const RoundTripCase& c = GetParam();
  ErrorRecorder errors;
  CxDrawSurface s, back;
  ASSERT_EQ(s.Create(300, 5, c.bpp, -1, nullptr, c.format), 0);
  PaintForWriting(s);
  if (c.bpp == 8) {
    uint8_t palette[768];
    // Fills the 256 × 3 palette with (i × 7 + 3) mod 256, so entries differ from the default
    // palette.
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7 + 3);
    s.SetPalette(palette, 768);
  }
  ASSERT_EQ(CxTgaCodec::Save(&s, "<T>round.tga", c.runLength ? CxTgaCodec::kRunLength : 0), 0);
  const std::string file = dir.Read("round.tga");
  ASSERT_GE(file.size(), 18u);
  // The image type at byte 2 is 1 for 8-bit (colour-mapped) or 2 otherwise, plus 8 for run-length.
  EXPECT_EQ(file[2], (c.bpp == 8 ? 1 : 2) + (c.runLength ? 8 : 0));
  // The descriptor at byte 17 is 0x20 (top left), plus 8 alpha bits for 32-bit surfaces.
  EXPECT_EQ(static_cast<uint8_t>(file[17]), c.bpp == 32 ? 0x28 : 0x20);
  // Run-length output must be smaller than the header, the palette and the raw pixels together.
  // For example, at 24 bits that total is 18 + 1500 × 3 = 4518 bytes.
  if (c.runLength) { EXPECT_LT(file.size(), 18 + (c.bpp == 8 ? 768 : 0) + 300u * 5 * c.bpp / 8); }

  ASSERT_EQ(back.Load("<T>round.tga", 0), 0);
  ASSERT_EQ(back.GetBitsPerPixel(), c.bpp);
  EXPECT_EQ(back.GetPixelFormat(), s.GetPixelFormat());
  for (int y = 0; y < 5; ++y)
    ASSERT_EQ(0, std::memcmp(back.GetPixelAddress(0, y), s.GetPixelAddress(0, y), 300u * c.bpp / 8)) << "row " << y;
  if (c.bpp == 8) { EXPECT_EQ(0, std::memcmp(back.GetPalette(), s.GetPalette(), 768)); }
}

INSTANTIATE_TEST_SUITE_P(Depths, TgaRoundTrip,
                         testing::Values(RoundTripCase{8, 0, false}, RoundTripCase{8, 0, true},
                                         RoundTripCase{16, kPixel555, false}, RoundTripCase{16, kPixel555, true},
                                         RoundTripCase{24, 0, false}, RoundTripCase{24, 0, true},
                                         RoundTripCase{32, 0, false}, RoundTripCase{32, 0, true}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) {
                           return std::to_string(info.param.bpp) + (info.param.runLength ? "BitRunLength" : "Bit");
                         });

// Layouts TGA cannot store are converted: 565 is written at 24 bits, 4444 at 32, and 4- and 1-bit
// surfaces at 8. Byte 16 holds the written depth. Results are compared as colours, since the
// read-back layout differs.
TEST_F(TgaFiles, OtherLayoutsAreWrittenAsTheirColours) {
  ErrorRecorder errors;
  struct Case {
    int bpp, format, writtenDepth;
  };
  for (const Case& c : {Case{16, kPixel565, 24}, Case{16, kPixel4444, 32}, Case{4, 0, 8}, Case{1, 0, 8}}) {
    SCOPED_TRACE(std::to_string(c.bpp) + "/" + std::to_string(c.format));
    CxDrawSurface s, back;
    ASSERT_EQ(s.Create(9, 3, c.bpp, -1, nullptr, c.format), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 9; ++x) s.SetPixel(x, y, static_cast<uint32_t>(x * 5 + y * 3 + 0x1234) * 2654435761u);
    std::string bytes;
    ASSERT_EQ(CxTgaCodec::Encode(&s, 0, &bytes), 0);
    EXPECT_EQ(bytes[16], c.writtenDepth);
    ASSERT_EQ(Decode(&back, bytes), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(back.GetColor(back.GetPixel(x, y)), s.GetColor(s.GetPixel(x, y)));
  }
}

// A surface that was never created is refused with kErrInvalidArgument. The output string is
// emptied, not left as "old".
TEST(TgaWriter, RefusesASurfaceWithoutPixels) {
  ErrorRecorder errors(true);
  CxDrawSurface empty;
  std::string bytes = "old";
  EXPECT_EQ(CxTgaCodec::Encode(&empty, 0, &bytes), kErrInvalidArgument);
  EXPECT_TRUE(bytes.empty());
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Cannot save a surface without pixels as TGA");
}

// The 5000-byte file must be replaced entirely. The result is 18 header bytes plus 2 × 2 × 3 pixel
// bytes = 30, so no old bytes remain.
TEST_F(TgaFiles, SaveReplacesAnExistingFile) {
  ErrorRecorder errors;
  dir.Write("shot.tga", std::string(5000, 'z'));
  CxDrawSurface s;
  ASSERT_EQ(s.Create(2, 2, 24), 0);
  ASSERT_EQ(CxTgaCodec::Save(&s, "<T>shot.tga", 0), 0);
  EXPECT_EQ(dir.Read("shot.tga").size(), 18u + 12u);
}
