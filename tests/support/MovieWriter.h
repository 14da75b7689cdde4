#pragma once
// Writes small movie files in memory for tests: Smacker (a palette per frame
// and a type tree whose one leaf fills every block with palette index 1),
// Bink 1 (every 8×8 block of each plane filled with one value, optionally an
// alpha plane and a DCT sound track of constant level) and animated PNG.
// Each frame of these movies is one flat colour, so decoded pixels can be
// checked against the colour given.

#include <cstdint>
#include <string>
#include <vector>

struct SmackerRecipe {
  int width = 64;   // multiples of 4
  int height = 48;
  int frameMs = 50;
  /// One colour per frame, 0xRRGGBB; channels are stored with 6 bits, so
  /// only values whose low two bits repeat the top two come back exactly
  /// (0x00, 0x55, 0xAA, 0xFF do).
  std::vector<uint32_t> colours;
  /// 16-bit mono PCM sound at this rate, soundLevel in every sample; 0: none.
  int soundRate = 0;
  int16_t soundLevel = 1000;
};

struct BinkRecipe {
  int width = 64;  // multiples of 16
  int height = 48;
  int fpsNum = 20;
  int fpsDen = 1;
  /// One colour per frame, 0xAARRGGBB, stored as BT.601 limited-range YUV
  /// (and alpha when alpha is set).
  std::vector<uint32_t> colours;
  bool alpha = false;
  /// A DCT sound track of this rate (mono): soundBlocks blocks per frame.
  int soundRate = 0;
  int soundBlocks = 1;
  /// Replaces every sound packet by 40 zero bytes, less than one block: a
  /// packet the DCT sound decoder has been seen to loop on for ever.
  bool malformedSound = false;
  /// The fourth signature byte ('b' … 'i' are the first generation).
  char revision = 'i';
};

struct ApngRecipe {
  int width = 64;
  int height = 48;
  int delayMs = 50;
  /// One colour per frame, 0xAARRGGBB, stored exactly: as RGBA when some
  /// pixel is translucent, else as RGB.
  std::vector<uint32_t> colours;
  /// Optional: the frames' own pixels (0xAARRGGBB, width × height each)
  /// instead of flat colours.
  std::vector<std::vector<uint32_t>> pixels;
};

std::string WriteSmacker(const SmackerRecipe& recipe);
std::string WriteBink(const BinkRecipe& recipe);
std::string WriteApng(const ApngRecipe& recipe);

/// Y, Cb, Cr (BT.601, limited range) of an 0xRRGGBB colour.
void RgbToYuv(uint32_t rgb, int* y, int* u, int* v);
/// The level of each sample of a WriteBink sound track (after decoding to 16 bits).
constexpr int kBinkSoundSample = 256;
