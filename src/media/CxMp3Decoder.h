#pragma once
// MP3 through libmpg123's feed interface: the image is handed over in small
// pieces as decoding needs them, with gapless trimming, so minutes of music
// cost only the image and a few kilobytes of decoder state.

#include <memory>

#include "media/CxAudioDecoder.h"

struct mpg123_handle_struct;

class CxMp3Decoder final : public CxAudioDecoder {
public:
  /// Borrows bytes. nullptr, with why set, when no MPEG audio frame decodes
  /// from the start of the image.
  static std::unique_ptr<CxAudioDecoder> Open(const uint8_t* bytes, size_t size, std::string* why);
  ~CxMp3Decoder() override;

  int Read(int16_t* out, int frames) override;
  bool Rewind() override;
  int64_t Length() const override { return -1; }

private:
  CxMp3Decoder(const uint8_t* bytes, size_t size);
  /// Restarts the stream and decodes until the format is known and the first
  /// samples are waiting. False when the image yields none.
  bool Start(std::string* why);
  /// Decodes the next piece into m_pending; false at the end of the stream.
  bool DecodeMore();

  mpg123_handle_struct* m_handle = nullptr;
  const uint8_t* m_bytes;
  size_t m_size;
  size_t m_fed = 0;
  bool m_ended = false;
  std::unique_ptr<int16_t[]> m_pending;
  size_t m_pendingCount = 0;  // samples (not frames) waiting
  size_t m_pendingPos = 0;
};
