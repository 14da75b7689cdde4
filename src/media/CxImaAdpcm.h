#pragma once
// IMA ADPCM (WAV format tag 17): decoding and encoding of blocks, and the
// conversion of whole WAV images between 16-bit PCM and IMA ADPCM, which
// keeps sound effects at a quarter of their size in memory.

#include <cstddef>
#include <cstdint>
#include <string>

struct CxWavInfo;

class CxImaAdpcm {
public:
  /// Predictor state of one channel.
  struct State {
    int predictor = 0;
    int index = 0;  // 0..88
  };

  /// Decodes one block (a short last block too) of channels interleaved
  /// channels into out, at most maxFrames frames. Returns the frames written.
  static int DecodeBlock(const uint8_t* block, size_t bytes, int channels, int16_t* out, int maxFrames);

  /// Encodes frames interleaved frames (1..samples per block) into one whole
  /// block of blockAlign bytes; a short last block is padded by holding its
  /// last frame. state carries each channel's step index from block to block.
  static void EncodeBlock(const int16_t* in, int frames, int channels, int blockAlign, State* state, uint8_t* out);

  /// Samples per block of a block size.
  static int SamplesPerBlock(int blockAlign, int channels) {
    return (blockAlign - 4 * channels) / (4 * channels) * 8 + 1;
  }
  /// Block size the converter chooses for a rate: 256 bytes per channel up to
  /// 11025 Hz, 512 up to 22050 Hz, 1024 above.
  static int BlockAlignFor(int rate, int channels);

  /// New IMA ADPCM image of a PCM (8- or 16-bit) image. False with why set
  /// when the image is not PCM.
  static bool Compress(const uint8_t* bytes, size_t size, std::string* out, const char** why);
  /// New 16-bit PCM image of an IMA ADPCM image. False with why set when the
  /// image is not IMA ADPCM.
  static bool Decompress(const uint8_t* bytes, size_t size, std::string* out, const char** why);
};
