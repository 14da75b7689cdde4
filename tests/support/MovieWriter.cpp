/*
 * Builds small test movies in memory: Smacker, Bink and animated PNG files in which each frame is
 * one flat colour (or, for APNG, given pixels), with optional constant-level sound. The byte
 * helpers append little- or big-endian integers. BitWriter collects bits least significant first
 * and packs them into bytes for the Smacker trees and the Bink video and sound streams. Each
 * writer first builds the payload of every frame, then the header and frame index whose sizes or
 * offsets depend on those payloads, and then appends the payloads.
 */
#include "support/MovieWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "support/PngWriter.h"

namespace {

// Appends the low byte first: 0x01020304 becomes 04 03 02 01.
void Le32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Le16(std::string* out, uint32_t v) {
  for (int i = 0; i < 2; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Appends the high byte first, as the PNG chunk fields need.
void Be32(std::string* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>((v >> shift) & 0xFF));
}
void Be16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
  out->push_back(static_cast<char>(v & 0xFF));
}

/// Bits written least significant first, as both formats read them.
class BitWriter {
public:
  // Appends the lowest count bits of value, bit 0 first; any higher bits are ignored.
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) m_bits.push_back(static_cast<uint8_t>((value >> i) & 1));
  }
  // Pads with zero bits up to a multiple of multiple bits: 32 for the Bink planes and blocks, and
  // 8 before packing into bytes.
  void Align(int multiple) {
    while (m_bits.size() % static_cast<size_t>(multiple) != 0) m_bits.push_back(0);
  }
  // Also aligns the stored bits. Bit j of each group of eight becomes bit j of its byte, so
  // Put(1,1), Put(0,1), Put(1,1) packs to 0x05.
  std::string Bytes() {
    Align(8);
    std::string out;
    for (size_t i = 0; i < m_bits.size(); i += 8) {
      int byte = 0;
      for (int j = 0; j < 8; ++j) byte |= m_bits[i + static_cast<size_t>(j)] << j;
      out.push_back(static_cast<char>(byte));
    }
    return out;
  }

private:
  std::vector<uint8_t> m_bits;
};

// Returns the floor of the base-2 logarithm, or -1 for zero or less: 511 gives 8 and 512 gives 9.
int Log2(int x) {
  int n = -1;
  while (x > 0) {
    x >>= 1;
    ++n;
  }
  return n;
}

// One Bink plane whose every block is a fill block of value: identity trees
// for all bundles, then on the first block row counts covering the whole
// plane (later rows then read nothing), then 32-bit alignment.
void BinkPlane(BitWriter* bits, int width, int height, bool chroma, int value) {
  // Counts blocks of 8 pixels for luma and 16 for chroma; a width of 100 gives 13 luma and 7
  // chroma blocks.
  const int bw = chroma ? (width + 15) >> 4 : (width + 7) >> 3;
  const int bh = chroma ? (height + 15) >> 4 : (height + 7) >> 3;
  const int planeWidth = std::max(chroma ? width >> 1 : width, 8);
  const int width8 = (planeWidth + 7) & ~7;
  // Each count field is Log2(n + 511) + 1 bits wide. For width8 104, n is 13, 524 gives 9, so the
  // field is 10 bits.
  const int typesBits = Log2((width8 >> 3) + 511) + 1;
  const int subTypesBits = Log2((width8 >> 4) + 511) + 1;
  const int coloursBits = Log2(bw * 64 + 511) + 1;
  const int patternBits = Log2((bw << 3) + 511) + 1;
  const int runBits = Log2(bw * 48 + 511) + 1;
  // Writes 23 trees, each as four zero bits.
  for (int tree = 0; tree < 2 + 16 + 1 + 1 + 2 + 1; ++tree) bits->Put(0, 4);
  const int blocks = bw * bh;
  // The type bundle holds the block count, then a set bit and the 4-bit type 6.
  bits->Put(static_cast<uint32_t>(blocks), typesBits);
  bits->Put(1, 1);
  bits->Put(6, 4);  // fill
  bits->Put(0, subTypesBits);
  bits->Put(static_cast<uint32_t>(blocks), coloursBits);
  bits->Put(1, 1);
  // The fill value goes out in two nibbles, high one first, so 0xA7 is written as 0xA and then 7.
  bits->Put(static_cast<uint32_t>(value >> 4), 4);
  bits->Put(static_cast<uint32_t>(value & 15), 4);
  bits->Put(0, patternBits);
  // The remaining bundles get zero counts, because fill blocks read nothing from them.
  for (int i = 0; i < 4; ++i) bits->Put(0, typesBits);  // motion x, y; intra and inter DC
  bits->Put(0, runBits);
  bits->Align(32);
}

// Bink DCT sound blocks of a constant level: DC coefficient only, every
// band's coefficients coded as runs of zeros; each block ends on a 32-bit
// boundary and the packet ends with the last block.
std::string BinkSoundPacket(int rate, int blocks) {
  // The frame length depends on the rate: 22050 Hz gives 1024.
  const int frameLength = rate < 22050 ? 512 : rate < 44100 ? 1024 : 2048;
  static const int kCritical[] = {100,  200,  300,  400,  510,  630,  770,  920,  1080, 1270, 1480,  1720, 2000,
                                  2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 9500, 12000, 15500, 24500};
  // bands is the first position whose table entry is at least half the rate. For 22050 Hz, half is
  // 11025, which first fits the 23rd entry, so bands is 23.
  const int half = (rate + 1) / 2;
  int bands = 1;
  for (; bands < 25; ++bands)
    if (half <= kCritical[bands - 1]) break;
  BitWriter bits;
  // The leading field is blocks × (frameLength − frameLength / 16) × 2: two blocks at 1024 give
  // 3840.
  bits.Put(static_cast<uint32_t>(blocks * (frameLength - frameLength / 16) * 2), 32);
  for (int b = 0; b < blocks; ++b) {
    bits.Put(0, 2);
    bits.Put(23, 5);
    bits.Put(4096, 23);
    bits.Put(0, 1);
    bits.Put(0, 29);
    // Writes one 8-bit zero per band.
    for (int i = 0; i < bands; ++i) bits.Put(0, 8);
    // Writes one run per 512 coefficients: at 1024 the loop runs for i = 2 and 514, so two runs.
    for (int i = 2; i < frameLength; i += 512) {
      bits.Put(1, 1);
      bits.Put(15, 4);  // a run of 64 × 8 coefficients
      bits.Put(0, 4);   // all zero
    }
    bits.Align(32);
  }
  return bits.Bytes();
}

}  // namespace

// For example, white gives y 235, u 128, v 128, and black gives 16, 128, 128.
void RgbToYuv(uint32_t rgb, int* y, int* u, int* v) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  *y = static_cast<int>(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
  *u = static_cast<int>(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
  *v = static_cast<int>(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
}

std::string WriteSmacker(const SmackerRecipe& recipe) {
  // Trees: map, colour and full absent; the type tree has one leaf, value
  // 0x01FF: fill (type 3) 2048 blocks (run code 63) with palette index 1.
  BitWriter trees;
  // Builds the trees that the comment above describes, field by field.
  trees.Put(0, 3);
  trees.Put(1, 1);
  const uint32_t leaf = 0x01FF;
  trees.Put(1, 1), trees.Put(0, 1), trees.Put(leaf & 0xFF, 8), trees.Put(0, 1);
  trees.Put(1, 1), trees.Put(0, 1), trees.Put(leaf >> 8, 8), trees.Put(0, 1);
  trees.Put(0, 16), trees.Put(0, 16), trees.Put(0, 16);  // escape values
  trees.Put(0, 1);                                        // the big tree: one leaf
  trees.Put(0, 1);
  std::string treeBytes = trees.Bytes();
  while (treeBytes.size() % 4) treeBytes.push_back('\0');

  // Sound samples per frame come from rate × frameMs / 1000, truncated: 22050 Hz at 40 ms gives
  // 882.
  const int soundFrames = recipe.soundRate > 0 ? recipe.soundRate * recipe.frameMs / 1000 : 0;
  std::vector<std::string> frames;
  for (uint32_t colour : recipe.colours) {
    std::string frame;
    // The palette chunk length byte 193 stands for 193 × 4 = 772 bytes, which is why the frame is
    // resized to 772 below.
    frame.push_back(static_cast<char>(193));  // palette chunk: 193 × 4 bytes
    frame.append("\0\0\0", 3);                // index 0 black
    // Each channel keeps its top six bits: 0xFF becomes 63.
    frame.push_back(static_cast<char>(((colour >> 16) & 0xFF) >> 2));
    frame.push_back(static_cast<char>(((colour >> 8) & 0xFF) >> 2));
    frame.push_back(static_cast<char>((colour & 0xFF) >> 2));
    frame.push_back(static_cast<char>(0x80 | 127));  // keep 128 entries
    frame.push_back(static_cast<char>(0x80 | 125));  // keep 126 more
    frame.resize(772, '\0');
    if (soundFrames > 0) {
      // The length counts its own four bytes plus two bytes per 16-bit sample of the constant
      // level.
      Le32(&frame, static_cast<uint32_t>(4 + 2 * soundFrames));
      for (int i = 0; i < soundFrames; ++i) Le16(&frame, static_cast<uint16_t>(recipe.soundLevel));
    }
    frame.append(4, '\0');
    frames.push_back(frame);
  }
  std::string out = "SMK2";
  Le32(&out, static_cast<uint32_t>(recipe.width));
  Le32(&out, static_cast<uint32_t>(recipe.height));
  Le32(&out, static_cast<uint32_t>(frames.size()));
  Le32(&out, static_cast<uint32_t>(recipe.frameMs));
  Le32(&out, 0);  // flags
  // Gives the sound size in bytes per frame: two bytes per sample.
  Le32(&out, static_cast<uint32_t>(soundFrames * 2));
  for (int i = 1; i < 7; ++i) Le32(&out, 0);
  Le32(&out, static_cast<uint32_t>(treeBytes.size()));
  Le32(&out, 0), Le32(&out, 0), Le32(&out, 0), Le32(&out, 16);  // tree sizes: map, colour, full, type
  Le32(&out, soundFrames > 0 ? static_cast<uint32_t>(recipe.soundRate) | 0x60000000u : 0);  // present, 16-bit
  for (int i = 1; i < 7; ++i) Le32(&out, 0);
  Le32(&out, 0);
  // Writes each frame's size, with bit 0 also set on the first frame's entry.
  for (size_t i = 0; i < frames.size(); ++i) Le32(&out, static_cast<uint32_t>(frames[i].size()) | (i == 0 ? 1 : 0));
  // The per-frame type byte is 3 when sound is present and 1 when there is none.
  for (size_t i = 0; i < frames.size(); ++i) out.push_back(static_cast<char>(soundFrames > 0 ? 3 : 1));
  out += treeBytes;
  for (const std::string& frame : frames) out += frame;
  return out;
}

std::string WriteBink(const BinkRecipe& recipe) {
  const int tracks = recipe.soundRate > 0 ? 1 : 0;
  std::vector<std::string> payloads;
  for (uint32_t colour : recipe.colours) {
    std::string payload;
    if (tracks) {
      const std::string sound =
          recipe.malformedSound ? std::string(40, '\0') : BinkSoundPacket(recipe.soundRate, recipe.soundBlocks);
      Le32(&payload, static_cast<uint32_t>(sound.size()));
      payload += sound;
    }
    BitWriter video;
    // The optional alpha plane comes first and is filled with the colour's top byte; each plane
    // group starts with a zero 32-bit word.
    if (recipe.alpha) {
      video.Put(0, 32);
      BinkPlane(&video, recipe.width, recipe.height, false, static_cast<int>(colour >> 24));
    }
    video.Put(0, 32);
    int y, u, v;
    RgbToYuv(colour & 0xFFFFFF, &y, &u, &v);
    BinkPlane(&video, recipe.width, recipe.height, false, y);
    // The chroma planes are written V before U.
    BinkPlane(&video, recipe.width, recipe.height, true, v);
    BinkPlane(&video, recipe.width, recipe.height, true, u);
    payload += video.Bytes();
    payloads.push_back(payload);
  }
  const int count = static_cast<int>(payloads.size());
  // The header is 44 bytes, plus 12 per track, plus 4 per index entry, including the closing one:
  // three frames with sound give 44 + 12 + 16 = 72.
  const uint32_t headerSize = static_cast<uint32_t>(44 + 12 * tracks + 4 * (count + 1));
  std::vector<uint32_t> index;
  uint32_t position = headerSize;
  size_t largest = 0;
  for (int i = 0; i < count; ++i) {
    // Frame offsets start right after the header, and bit 0 is set on the first frame's entry. The
    // closing entry is the total file size.
    index.push_back(position | (i == 0 ? 1u : 0u));
    position += static_cast<uint32_t>(payloads[static_cast<size_t>(i)].size());
    largest = std::max(largest, payloads[static_cast<size_t>(i)].size());
  }
  index.push_back(position);
  std::string out = "BIK";
  out.push_back(recipe.revision);
  // Writes the total size minus 8.
  Le32(&out, position - 8);
  Le32(&out, static_cast<uint32_t>(count));
  Le32(&out, static_cast<uint32_t>(largest));
  Le32(&out, static_cast<uint32_t>(count));
  Le32(&out, static_cast<uint32_t>(recipe.width));
  Le32(&out, static_cast<uint32_t>(recipe.height));
  Le32(&out, static_cast<uint32_t>(recipe.fpsNum));
  Le32(&out, static_cast<uint32_t>(recipe.fpsDen));
  Le32(&out, recipe.alpha ? 0x00100000u : 0u);
  Le32(&out, static_cast<uint32_t>(tracks));
  if (tracks) {
    Le32(&out, 8192);  // largest decoded sound packet
    Le16(&out, static_cast<uint32_t>(recipe.soundRate));
    Le16(&out, 0x1000);  // DCT, mono
    Le32(&out, 0);       // track id
  }
  for (uint32_t entry : index) Le32(&out, entry);
  for (const std::string& payload : payloads) out += payload;
  return out;
}

std::string WriteApng(const ApngRecipe& recipe) {
  // Frame count is the number of pixel frames if any are given, otherwise one frame per colour.
  const size_t count = recipe.pixels.empty() ? recipe.colours.size() : recipe.pixels.size();
  auto pixel = [&](size_t f, int x, int y) {
    return recipe.pixels.empty() ? recipe.colours[f] : recipe.pixels[f][static_cast<size_t>(y) * recipe.width + x];
  };
  bool alpha = false;
  for (size_t f = 0; f < count; ++f)
    for (int y = 0; y < recipe.height; ++y)
      for (int x = 0; x < recipe.width; ++x) alpha = alpha || (pixel(f, x, y) >> 24) != 0xFF;
  std::string out = PngSignature();
  out += PngChunk("IHDR", PngHeaderData(static_cast<uint32_t>(recipe.width), static_cast<uint32_t>(recipe.height), 8,
                                        alpha ? 6 : 2));
  std::string control;
  Be32(&control, static_cast<uint32_t>(count));
  Be32(&control, 0);  // play for ever
  out += PngChunk("acTL", control);
  uint32_t sequence = 0;
  for (size_t f = 0; f < count; ++f) {
    std::string frameControl;
    // One sequence counter serves both fcTL and fdAT chunks: frame 0 takes 0, and frame 1 takes 1
    // for fcTL and 2 for fdAT.
    Be32(&frameControl, sequence++);
    Be32(&frameControl, static_cast<uint32_t>(recipe.width));
    Be32(&frameControl, static_cast<uint32_t>(recipe.height));
    Be32(&frameControl, 0);
    Be32(&frameControl, 0);
    // The delay is written as delayMs over a denominator of 1000.
    Be16(&frameControl, static_cast<uint32_t>(recipe.delayMs));
    Be16(&frameControl, 1000);
    frameControl.push_back('\0');  // dispose: none
    frameControl.push_back('\0');  // blend: source (replace)
    out += PngChunk("fcTL", frameControl);
    std::string raw;
    for (int y = 0; y < recipe.height; ++y) {
      // Each row starts with its filter-type byte.
      raw.push_back('\0');  // filter: none
      for (int x = 0; x < recipe.width; ++x) {
        const uint32_t argb = pixel(f, x, y);
        raw.push_back(static_cast<char>((argb >> 16) & 0xFF));
        raw.push_back(static_cast<char>((argb >> 8) & 0xFF));
        raw.push_back(static_cast<char>(argb & 0xFF));
        if (alpha) raw.push_back(static_cast<char>(argb >> 24));
      }
    }
    // The buffer is sized by compressBound and then shrunk to the length compress2 reports.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    packed.resize(size);
    // The first frame's data goes into IDAT. Later frames use fdAT, which puts the sequence number
    // in front of the data.
    if (f == 0) {
      out += PngChunk("IDAT", packed);
    } else {
      std::string data;
      Be32(&data, sequence++);
      out += PngChunk("fdAT", data + packed);
    }
  }
  out += PngChunk("IEND", "");
  return out;
}
