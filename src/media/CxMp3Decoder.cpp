#include "media/CxMp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kFeedBytes = 16384;      // image bytes handed over at a time
constexpr size_t kPendingSamples = 8192;  // more than one MPEG frame of stereo output
// Calls to mpg123_read that give neither samples nor need input before the
// stream counts as broken; a healthy stream needs a handful at most.
constexpr int kIdleReadLimit = 64;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

CxMp3Decoder::CxMp3Decoder(const uint8_t* bytes, size_t size)
    : m_bytes(bytes), m_size(size), m_pending(new int16_t[kPendingSamples]) {}

CxMp3Decoder::~CxMp3Decoder() {
  if (m_handle) mpg123_delete(m_handle);
}

std::unique_ptr<CxAudioDecoder> CxMp3Decoder::Open(const uint8_t* bytes, size_t size, std::string* why) {
  if (!bytes || size == 0) {
    *why = "empty file";
    return nullptr;
  }
  InitLibrary();
  std::unique_ptr<CxMp3Decoder> decoder(new CxMp3Decoder(bytes, size));
  int error = MPG123_OK;
  decoder->m_handle = mpg123_new(nullptr, &error);
  if (!decoder->m_handle) {
    *why = "cannot create an MP3 decoder";
    return nullptr;
  }
  mpg123_handle* h = decoder->m_handle;
  // A fixed output format for the whole stream (no stitched streams), exact
  // lengths from the encoder's info frame, and no printing of our own.
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (!decoder->Start(why)) return nullptr;
  return decoder;
}

bool CxMp3Decoder::Start(std::string* why) {
  m_fed = 0;
  m_ended = false;
  m_pendingCount = m_pendingPos = 0;
  if (mpg123_open_feed(m_handle) != MPG123_OK) {
    if (why) *why = "cannot start the MP3 decoder";
    return false;
  }
  if (!DecodeMore()) {
    if (why) *why = "no MPEG audio found";
    m_ended = true;
    return false;
  }
  return true;
}

bool CxMp3Decoder::DecodeMore() {
  m_pendingCount = m_pendingPos = 0;
  int idleReads = 0;
  while (!m_ended) {
    size_t done = 0;
    const int rc = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(m_pending.get()),
                               kPendingSamples * sizeof(int16_t), &done);
    if (done > 0 && m_channels > 0) {
      const size_t samples = done / sizeof(int16_t);
      m_pendingCount = samples - samples % static_cast<size_t>(m_channels);
      if (rc == MPG123_DONE) m_ended = true;
      if (m_pendingCount > 0) return true;
    }
    switch (rc) {
      case MPG123_NEW_FORMAT: {
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(m_handle, &rate, &channels, &encoding);
        const bool usable = encoding == MPG123_ENC_SIGNED_16 && (channels == 1 || channels == 2) && rate > 0;
        if (!usable || (m_channels != 0 && (rate != m_rate || channels != m_channels))) {
          m_ended = true;  // a stream whose format changes midway ends there
          break;
        }
        m_rate = static_cast<int>(rate);
        m_channels = channels;
        break;
      }
      case MPG123_NEED_MORE:
        if (m_fed >= m_size) {
          m_ended = true;
          break;
        }
        {
          const size_t piece = std::min(kFeedBytes, m_size - m_fed);
          if (mpg123_feed(m_handle, m_bytes + m_fed, piece) != MPG123_OK) m_ended = true;
          m_fed += piece;
          idleReads = 0;
        }
        continue;
      case MPG123_OK:
        break;
      default:  // MPG123_DONE, errors
        m_ended = true;
        break;
    }
    if (++idleReads > kIdleReadLimit) m_ended = true;
  }
  return false;
}

int CxMp3Decoder::Read(int16_t* out, int frames) {
  if (m_channels == 0 || frames <= 0) return 0;
  const size_t channels = static_cast<size_t>(m_channels);
  size_t wanted = static_cast<size_t>(frames) * channels;
  size_t done = 0;
  while (done < wanted) {
    if (m_pendingPos >= m_pendingCount && !DecodeMore()) break;
    const size_t take = std::min(wanted - done, m_pendingCount - m_pendingPos);
    std::memcpy(out + done, m_pending.get() + m_pendingPos, take * sizeof(int16_t));
    done += take;
    m_pendingPos += take;
  }
  return static_cast<int>(done / channels);
}

bool CxMp3Decoder::Rewind() {
  // The format stays known: a reopened feed need not announce it again.
  if (Start(nullptr)) return true;
  m_ended = true;
  m_pendingCount = m_pendingPos = 0;
  return false;
}
