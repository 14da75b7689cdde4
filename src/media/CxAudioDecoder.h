#pragma once
// A sound file image decoded piece by piece into 16-bit frames, so the mixer
// streams even long music from the image instead of decoding it whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CxAudioDecoder {
public:
  virtual ~CxAudioDecoder() = default;

  /// Opens the decoder that fits the image: RIFF WAVE images (PCM 8/16, IMA
  /// ADPCM) as WAV, RIFF WAVE images of MP3 frames (format 0x55) and
  /// anything else as MP3. A non-RIFF image whose name ends in
  /// ".wav" is refused without a try. Borrows bytes for the decoder's life.
  /// nullptr, with why set, when the image is no sound this engine plays.
  static std::unique_ptr<CxAudioDecoder> Open(const uint8_t* bytes, size_t size, const char* name, std::string* why);

  int Rate() const { return m_rate; }
  int Channels() const { return m_channels; }

  /// Writes up to frames interleaved frames to out (room for frames ×
  /// Channels() samples); returns how many, 0 once the end is reached.
  virtual int Read(int16_t* out, int frames) = 0;
  /// Back to the first frame; false when the decoder cannot restart.
  virtual bool Rewind() = 0;
  /// Frames in all, or −1 when only the end will tell.
  virtual int64_t Length() const = 0;

protected:
  int m_rate = 0;
  int m_channels = 0;
};
