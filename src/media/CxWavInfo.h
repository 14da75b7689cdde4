#pragma once
// What a RIFF WAVE file image holds: its sample format and where its sample
// data lies. The reader is strict: a chunk that claims more bytes than the
// image has (a truncated file, a header that lies about its size) is refused
// rather than read past its end. Sizes left unknown by a writer that could
// not seek back (0 or 0xFFFFFFFF, or sox's 0x7FFFF000 for the data chunk)
// take the data to the end of the file.

#include <cstddef>
#include <cstdint>
#include <string>

struct CxWavInfo {
  static constexpr int kFormatPcm = 1;
  static constexpr int kFormatImaAdpcm = 17;
  static constexpr int kFormatMpegLayer3 = 0x55;  // MP3 frames in the data chunk

  int rate = 0;             // frames per second
  int bits = 0;             // bits per sample: 8 or 16 for PCM, 4 for IMA ADPCM, 0 for MP3
  int channels = 0;         // 1 or 2
  int samples = 0;          // sample frames (one sample per channel each); MP3: the fact chunk's, or 0
  int blockSize = 0;        // bytes of one frame (PCM) or one block (ADPCM)
  bool isAdpcm = false;     // format tag 17
  int formatTag = 0;        // 1, 17 or 0x55 (an extensible header is resolved to its sub-format)
  int samplesPerBlock = 0;  // ADPCM frames per block, 1 for PCM, 0 for MP3
  size_t dataOffset = 0;    // sample data inside the image
  size_t dataSize = 0;

  /// Reads the image's header and chunk list. On failure returns false, leaves
  /// out zeroed and points why at a short static text.
  static bool Read(const uint8_t* bytes, size_t size, CxWavInfo* out, const char** why);

  /// A complete PCM WAV image (header and samples, little-endian as given).
  static std::string MakePcmImage(int rate, int bits, int channels, const void* samples, size_t bytes);
};

// Little-endian helpers shared by the WAV reader and writers.
inline uint16_t ElkReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ElkReadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void ElkAppendLe16(std::string* out, uint32_t value);
void ElkAppendLe32(std::string* out, uint32_t value);
