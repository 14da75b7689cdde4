/*
 * Buffers interleaved 16-bit sound between the movie, which appends, and a mixer voice, which
 * reads; every method takes the one mutex because the two sides run on different threads. Read
 * drains real frames and pads with silence until Finish is called, and FramesPlayed counts only
 * the real frames.
 */
#include "platform/ffmpeg/MovieSoundStream.h"

#include <algorithm>

void MovieSoundStream::Append(const int16_t* samples, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_samples.insert(m_samples.end(), samples, samples + static_cast<size_t>(frames) * m_channels);
  // A voice that is not being played (a paused device) must not let the
  // stream grow with the movie: the oldest sound goes, the pictures set the pace.
  const size_t limit = static_cast<size_t>(m_rate) * kMaxBufferedSeconds * m_channels;
  if (m_samples.size() > limit)
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_samples.size() - limit));
}

void MovieSoundStream::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_samples.clear();
}

int MovieSoundStream::Buffered() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<int>(m_samples.size() / static_cast<size_t>(m_channels));
}

int MovieSoundStream::Read(int16_t* out, int frames) {
  std::lock_guard<std::mutex> lock(m_mutex);
  const size_t wanted = static_cast<size_t>(frames) * m_channels;
  const size_t have = std::min(wanted, m_samples.size());
  if (have == 0 && m_finished) return 0;
  std::copy(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(have), out);
  m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(have));
  m_played += static_cast<int64_t>(have / m_channels);
  // Once finished, a short read returns just the real frames so the voice can end; before that the
  // rest is zeroed and a full count is returned.
  if (m_finished) return static_cast<int>(have / m_channels);
  std::fill(out + have, out + wanted, int16_t{0});
  return frames;
}

void MovieSoundStream::Finish() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_finished = true;
}

int64_t MovieSoundStream::FramesPlayed() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_played;
}

MovieSoundDecoder::MovieSoundDecoder(std::shared_ptr<MovieSoundStream> stream) : m_stream(std::move(stream)) {
  m_rate = m_stream->Rate();
  m_channels = m_stream->Channels();
}
