#pragma once
// A movie's sound track on its way to the mixer: the movie decodes audio
// packets on the main thread and appends 16-bit frames here; a mixer voice
// reads them on the audio device's thread. While the movie has not yet
// delivered enough, the voice plays silence rather than ending.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "media/CxAudioDecoder.h"

class MovieSoundStream {
public:
  /// Sound kept waiting at most; older frames are dropped.
  static constexpr int kMaxBufferedSeconds = 2;

  MovieSoundStream(int rate, int channels) : m_rate(rate), m_channels(channels) {}

  int Rate() const { return m_rate; }
  int Channels() const { return m_channels; }
  /// Appends frames interleaved 16-bit frames.
  void Append(const int16_t* samples, int frames);
  /// Drops everything not yet played.
  void Clear();
  /// Frames waiting to be played.
  int Buffered();
  /// Up to frames frames into out; silence fills what is missing. Returns
  /// frames, or 0 once Finish was called and nothing is left.
  int Read(int16_t* out, int frames);
  /// No more frames will come: the voice ends once the rest is played.
  void Finish();
  /// Frames of real sound the voice has taken so far.
  int64_t FramesPlayed();

private:
  std::mutex m_mutex;
  std::deque<int16_t> m_samples;
  int m_rate;
  int m_channels;
  bool m_finished = false;
  int64_t m_played = 0;
};

/// The mixer's view of a stream (the voice owns it; the movie shares the stream).
class MovieSoundDecoder final : public CxAudioDecoder {
public:
  explicit MovieSoundDecoder(std::shared_ptr<MovieSoundStream> stream);
  int Read(int16_t* out, int frames) override { return m_stream->Read(out, frames); }
  bool Rewind() override { return false; }
  int64_t Length() const override { return -1; }

private:
  std::shared_ptr<MovieSoundStream> m_stream;
};
