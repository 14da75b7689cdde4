/*
 * Chooses a decoder for a sound image by its content and streams it as interleaved 16-bit frames.
 * A RIFF image is parsed by CxWavInfo: MP3 frames inside a WAV go to the MP3 decoder over the data
 * chunk alone, and PCM or IMA ADPCM go to CxWavDecoder, which reads straight from the borrowed
 * bytes. CxWavDecoder counts delivered frames in m_frame against the header's sample count. For
 * ADPCM it also keeps one decoded block and a read position in it, refilled block by block in file
 * order.
 */
#include "media/CxAudioDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/CxImaAdpcm.h"
#include "media/CxMp3Decoder.h"
#include "media/CxWavInfo.h"

namespace {

// PCM and IMA ADPCM straight from the image: PCM is converted as it is read,
// ADPCM one block at a time.
class CxWavDecoder final : public CxAudioDecoder {
public:
  // m_block holds one whole decoded ADPCM block with every channel interleaved; PCM needs no
  // buffer because it is converted straight from the image.
  CxWavDecoder(const uint8_t* bytes, const CxWavInfo& info) : m_data(bytes + info.dataOffset), m_info(info) {
    m_rate = info.rate;
    m_channels = info.channels;
    if (info.isAdpcm) m_block.resize(static_cast<size_t>(info.samplesPerBlock) * static_cast<size_t>(info.channels));
  }

  int Read(int16_t* out, int frames) override {
    // The header's frame count caps every read, so the padding in a last ADPCM block never reaches
    // the caller.
    const int left = m_info.samples - m_frame;
    frames = std::min(frames, left);
    if (frames <= 0) return 0;
    if (m_info.isAdpcm) return ReadAdpcm(out, frames);
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(m_channels);
    const size_t first = static_cast<size_t>(m_frame) * static_cast<size_t>(m_channels);
    if (m_info.bits == 8) {
      const uint8_t* p = m_data + first;
      // 8-bit WAV samples are unsigned: byte 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>((p[i] - 128) * 256);
    } else {
      const uint8_t* p = m_data + first * 2;
      // 16-bit samples are stored little-endian; the value read is cast back to signed.
      for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(ElkReadLe16(p + 2 * i));
    }
    m_frame += frames;
    return frames;
  }

  // Setting m_blockPos equal to m_blockFrames (both 0) makes the next ADPCM read decode block 0
  // afresh.
  bool Rewind() override {
    m_frame = 0;
    m_blockFrames = 0;
    m_blockPos = 0;
    m_nextBlock = 0;
    return true;
  }

  int64_t Length() const override { return m_info.samples; }

private:
  int ReadAdpcm(int16_t* out, int frames) {
    int done = 0;
    while (done < frames) {
      if (m_blockPos >= m_blockFrames) {
        const size_t blockSize = static_cast<size_t>(m_info.blockSize);
        const size_t offset = m_nextBlock * blockSize;
        // Past the data chunk the loop stops, and the frames gathered so far are returned, fewer
        // than asked.
        if (offset >= m_info.dataSize) break;
        // A last block may be shorter than blockSize; DecodeBlock then yields fewer frames from
        // it.
        const size_t bytes = std::min(blockSize, m_info.dataSize - offset);
        m_blockFrames =
            CxImaAdpcm::DecodeBlock(m_data + offset, bytes, m_channels, m_block.data(), m_info.samplesPerBlock);
        m_blockPos = 0;
        ++m_nextBlock;
        if (m_blockFrames == 0) break;
      }
      // Takes as many frames as both the request and the block still hold. Asking for 300 with 100
      // left in the block takes 100, then decodes the next block for the remaining 200.
      const int take = std::min(frames - done, m_blockFrames - m_blockPos);
      std::memcpy(out + static_cast<size_t>(done) * m_channels,
                  m_block.data() + static_cast<size_t>(m_blockPos) * m_channels,
                  static_cast<size_t>(take) * static_cast<size_t>(m_channels) * sizeof(int16_t));
      done += take;
      m_blockPos += take;
    }
    m_frame += done;
    return done;
  }

  const uint8_t* m_data;
  CxWavInfo m_info;
  int m_frame = 0;
  std::vector<int16_t> m_block;
  int m_blockFrames = 0;
  int m_blockPos = 0;
  size_t m_nextBlock = 0;
};

// The suffix must be lower case, because only the text's characters are folded: a suffix of ".WAV"
// never matches.
bool EndsWithNoCase(const char* text, const char* suffix) {
  const size_t n = std::strlen(text), m = std::strlen(suffix);
  if (n < m) return false;
  for (size_t i = 0; i < m; ++i) {
    char c = text[n - m + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<CxAudioDecoder> CxAudioDecoder::Open(const uint8_t* bytes, size_t size, const char* name,
                                                     std::string* why) {
  // Only the first four bytes decide, so a RIFF image that CxWavInfo rejects is refused rather
  // than tried as MP3.
  if (bytes && size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
    CxWavInfo info;
    const char* reason = "";
    if (!CxWavInfo::Read(bytes, size, &info, &reason)) {
      *why = reason;
      return nullptr;
    }
    if (info.formatTag == CxWavInfo::kFormatMpegLayer3)
      return CxMp3Decoder::Open(bytes + info.dataOffset, info.dataSize, why);
    return std::make_unique<CxWavDecoder>(bytes, info);
  }
  // A non-RIFF image named .wav, in any case, is refused instead of being handed to the MP3
  // decoder.
  if (name && EndsWithNoCase(name, ".wav")) {
    *why = "not a RIFF WAVE file";
    return nullptr;
  }
  // Everything else, including an image with no bytes, is handed to the MP3 decoder.
  return CxMp3Decoder::Open(bytes, size, why);
}
