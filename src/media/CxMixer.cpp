/*
 * Mixes up to kVoiceCount voices into the device's format. Each voice owns a decoder and a buffer
 * of decoded frames, and steps through the buffer with a 32.32 fixed-point position scaled by
 * source rate over output rate, interpolating linearly between neighbouring frames. The engine's
 * calls (allocate, set file, start, stop, release) change voices under the device lock. The device
 * calls Mix, which sums the voices in blocks of 512 frames into floats, applies the master level
 * and converts to 8 or 16 bits. Voice ids carry the slot in the low byte and a generation above
 * it, so a released id no longer matches a reused slot.
 */
#include "media/CxMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/CxAudioDecoder.h"

namespace {

constexpr int kChunkFrames = 1024;  // decoded frames a voice keeps ahead
constexpr int kBlockFrames = 512;   // output frames mixed per pass
constexpr int kMinRate = 100;
constexpr int kMaxRate = 400000;
// Turns the low 32 bits of a position into a fraction in [0, 1).
constexpr float kFraction = 1.0f / 4294967296.0f;

}  // namespace

struct CxMixer::Voice {
  CxVoiceId id = 0;
  CxVoiceStatus status = kVoiceFree;
  std::unique_ptr<CxAudioDecoder> decoder;
  bool used = false;  // read since opened: a new start must rewind it
  int channels = 1;
  int rate = -1;  // playback rate override; −1 = the file's own
  // 1.0 in 32.32, which is one source frame per output frame.
  uint64_t step = 1ull << 32;
  uint64_t pos = 0;  // 32.32 fixed point, in frames from buffer[0]
  int64_t base = 0;  // source frames dropped from the buffer so far
  // Room for a full chunk plus the repeated last frame, at up to 2 channels.
  std::vector<int16_t> buffer = std::vector<int16_t>((kChunkFrames + 1) * 2);
  int frames = 0;      // decoded frames in the buffer
  bool ended = false;  // the decoder has nothing more to give
  int loopCount = 1;
  int loopsLeft = 1;
  // Counts frames read since the last rewind; 0 when a pass ends means that pass gave nothing.
  int64_t readSinceRewind = 0;
  float left = 1.0f;
  float right = 1.0f;

  void Reset() {
    decoder.reset();
    used = false;
    channels = 1;
    rate = -1;
    step = 1ull << 32;
    pos = 0;
    base = 0;
    frames = 0;
    ended = false;
    loopCount = loopsLeft = 1;
    readSinceRewind = 0;
    left = right = 1.0f;
  }
};

// m_sum holds one block of float sums, sized for stereo output.
CxMixer::CxMixer() : m_voices(new Voice[kVoiceCount]), m_sum(new float[static_cast<size_t>(kBlockFrames) * 2]) {}

CxMixer::~CxMixer() { Close(); }

bool CxMixer::Open(CxAudioDevice* device, const CxAudioFormat& format, bool primary, int bufferFrames) {
  Close();
  if (!device) {
    SetLastError("no audio device");
    return false;
  }
  m_format = format;
  // The mixer itself is the source the device pulls from.
  if (!device->Open(format, primary, bufferFrames, this)) {
    SetLastError(device->LastError());
    return false;
  }
  // The device may only have approximated the format; mix in what it took.
  // A device with its own thread is already pulling: change it under the lock.
  {
    CxAudioLock lock(device);
    m_format = device->GetFormat();
  }
  m_device = device;
  SetLastError("");
  return true;
}

void CxMixer::Close() {
  // Without a device nothing is open, and the voices are left as they are.
  if (!m_device) return;
  {
    CxAudioLock lock(m_device);
    for (int i = 0; i < kVoiceCount; ++i) {
      m_voices[i].Reset();
      m_voices[i].status = kVoiceFree;
      m_voices[i].id = 0;
    }
  }
  m_device->Close();
  m_device = nullptr;
}

void CxMixer::SetMasterLevel(float level) {
  CxAudioLock lock(m_device);
  m_master = std::clamp(level, 0.0f, 1.0f);
}

CxMixer::Voice* CxMixer::Find(CxVoiceId id) {
  // The low byte is the slot plus one, so id 0x305 names slot 4 of generation 3. A stale id from
  // an earlier generation fails the id check.
  const int index = static_cast<int>(id & 0xFF) - 1;
  if (index < 0 || index >= kVoiceCount) return nullptr;
  Voice& voice = m_voices[index];
  if (voice.id != id || voice.status == kVoiceFree) return nullptr;
  return &voice;
}

CxVoiceId CxMixer::AllocateVoice() {
  CxAudioLock lock(m_device);
  for (int i = 0; i < kVoiceCount; ++i) {
    Voice& voice = m_voices[i];
    if (voice.status != kVoiceFree) continue;
    voice.Reset();
    // The generation is 24 bits. The slot byte is at least 1, so a valid id is never 0, which
    // stays the failure value.
    m_generation = (m_generation + 1) & 0xFFFFFF;
    voice.id = (m_generation << 8) | static_cast<uint32_t>(i + 1);
    // Done marks the slot as taken but silent until a decoder is set and the voice is started.
    voice.status = kVoiceDone;
    return voice.id;
  }
  SetLastError("all voices are in use");
  return 0;
}

void CxMixer::ReleaseVoice(CxVoiceId id) {
  std::unique_ptr<CxAudioDecoder> old;
  {
    CxAudioLock lock(m_device);
    Voice* voice = Find(id);
    if (!voice) return;
    // The decoder is moved out so that it is destroyed when the function returns, after the lock
    // is released.
    old = std::move(voice->decoder);
    voice->Reset();
    voice->status = kVoiceFree;
    voice->id = 0;
  }
}

bool CxMixer::SetVoiceFile(CxVoiceId id, const char* name, const uint8_t* bytes, size_t size) {
  std::string why;
  std::unique_ptr<CxAudioDecoder> decoder = CxAudioDecoder::Open(bytes, size, name, &why);
  // When the image is refused, decoder is null, and why becomes the last error.
  return InstallDecoder(id, std::move(decoder), why.c_str());
}

bool CxMixer::SetVoiceDecoder(CxVoiceId id, std::unique_ptr<CxAudioDecoder> decoder) {
  return InstallDecoder(id, std::move(decoder), "no decoder");
}

bool CxMixer::InstallDecoder(CxVoiceId id, std::unique_ptr<CxAudioDecoder> decoder, const char* whyNone) {
  // The voice's previous decoder ends up in decoder and is freed when this
  // returns, after the audio lock is let go.
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  if (!voice || !decoder) {
    SetLastError(voice ? whyNone : "invalid voice");
    return false;
  }
  voice->status = kVoiceDone;
  voice->decoder.swap(decoder);
  voice->used = false;
  voice->channels = voice->decoder->Channels();
  voice->frames = 0;
  voice->pos = 0;
  voice->base = 0;
  UpdateStep(*voice);
  return true;
}

void CxMixer::SetVoiceLoopCount(CxVoiceId id, int count) {
  CxAudioLock lock(m_device);
  // 0 repeats forever (see Refill), and a negative count also becomes 0; 1 plays the file once.
  if (Voice* voice = Find(id)) voice->loopCount = voice->loopsLeft = std::max(count, 0);
}

void CxMixer::SetVoiceLevels(CxVoiceId id, float left, float right) {
  CxAudioLock lock(m_device);
  if (Voice* voice = Find(id)) {
    voice->left = std::clamp(left, 0.0f, 1.0f);
    voice->right = std::clamp(right, 0.0f, 1.0f);
  }
}

void CxMixer::SetVoiceRate(CxVoiceId id, int hz) {
  CxAudioLock lock(m_device);
  if (Voice* voice = Find(id)) {
    // A rate of 0 or less goes back to the file's own rate.
    voice->rate = hz <= 0 ? -1 : std::clamp(hz, kMinRate, kMaxRate);
    UpdateStep(*voice);
  }
}

int CxMixer::GetVoiceRate(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  if (!voice) return 0;
  if (voice->rate > 0) return voice->rate;
  return voice->decoder ? voice->decoder->Rate() : 0;
}

void CxMixer::UpdateStep(Voice& voice) {
  // With no decoder the output rate is used, which gives a step of 1.0.
  const int source = voice.rate > 0 ? voice.rate : (voice.decoder ? voice.decoder->Rate() : m_format.rate);
  // Source frames per output frame in 32.32: 11025 Hz into 22050 Hz output gives 0x80000000, half
  // a frame per output frame.
  voice.step = (static_cast<uint64_t>(std::clamp(source, kMinRate, kMaxRate)) << 32) /
               static_cast<uint64_t>(std::max(m_format.rate, 1));
}

void CxMixer::StartVoice(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  if (!voice) return;
  // A newly installed decoder plays without a rewind. Later starts must rewind, and a decoder that
  // cannot rewind leaves the voice done.
  if (!voice->decoder || (voice->used && !voice->decoder->Rewind())) {
    voice->status = kVoiceDone;
    return;
  }
  voice->used = true;
  voice->frames = 0;
  voice->pos = 0;
  voice->base = 0;
  voice->ended = false;
  voice->loopsLeft = voice->loopCount;
  voice->readSinceRewind = 0;
  UpdateStep(*voice);
  voice->status = kVoicePlaying;
}

void CxMixer::StopVoice(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  // Only a playing voice pauses, and only a paused one resumes; done voices stay done.
  if (voice && voice->status == kVoicePlaying) voice->status = kVoicePaused;
}

void CxMixer::ResumeVoice(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  if (voice && voice->status == kVoicePaused) voice->status = kVoicePlaying;
}

CxVoiceStatus CxMixer::VoiceStatus(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  return voice ? voice->status : kVoiceFree;
}

int64_t CxMixer::VoicePosition(CxVoiceId id) {
  CxAudioLock lock(m_device);
  Voice* voice = Find(id);
  // Counts source frames since the start and keeps counting across loop passes, since a rewind
  // never resets base; the index in the buffer is capped at frames.
  return voice ? voice->base + static_cast<int64_t>(std::min<uint64_t>(voice->pos >> 32, voice->frames)) : 0;
}

int CxMixer::ActiveVoices() {
  CxAudioLock lock(m_device);
  int count = 0;
  for (int i = 0; i < kVoiceCount; ++i) count += m_voices[i].status == kVoicePlaying;
  return count;
}

// Keeps the frame under the read position at the front of the buffer and
// decodes behind it. At the source's end a voice with loops left rewinds, so
// interpolation runs smoothly across the loop seam; once the last pass ends
// the final frame is repeated once, so the mixing loop may always read frame
// i + 1.
void CxMixer::Refill(Voice& voice) {
  const int channels = voice.channels;
  const uint64_t index = voice.pos >> 32;
  // Frames wholly behind the read position are dropped. pos at 1023.4 with 1024 frames buffered
  // drops 1023, leaving one frame and pos 0.4.
  const int drop = static_cast<int>(std::min<uint64_t>(index, static_cast<uint64_t>(voice.frames)));
  if (drop > 0) {
    std::memmove(voice.buffer.data(), voice.buffer.data() + static_cast<size_t>(drop) * channels,
                 static_cast<size_t>(voice.frames - drop) * channels * sizeof(int16_t));
    voice.frames -= drop;
    voice.pos -= static_cast<uint64_t>(drop) << 32;
    voice.base += drop;
  }
  while (voice.frames < kChunkFrames && !voice.ended) {
    const int got = voice.decoder->Read(voice.buffer.data() + static_cast<size_t>(voice.frames) * channels,
                                        kChunkFrames - voice.frames);
    if (got > 0) {
      voice.frames += got;
      voice.readSinceRewind += got;
      continue;
    }
    // A pass that gave nothing would rewind forever: end there.
    const bool again = voice.readSinceRewind > 0 && (voice.loopCount == 0 || voice.loopsLeft > 1);
    if (again && voice.decoder->Rewind()) {
      if (voice.loopCount > 0) --voice.loopsLeft;
      voice.readSinceRewind = 0;
      continue;
    }
    voice.ended = true;
  }
  // The repeated frame sits at index frames, which the buffer's spare frame makes room for.
  if (voice.ended && voice.frames > 0) {
    int16_t* last = voice.buffer.data() + static_cast<size_t>(voice.frames - 1) * channels;
    std::copy(last, last + channels, last + channels);
  }
}

void CxMixer::MixVoice(Voice& voice, float* sum, int frames) {
  const int outChannels = m_format.channels;
  // Gains per output channel; a stereo source mixed to mono averages its sides.
  float gain0, gain1;
  if (outChannels == 2) {
    gain0 = voice.left;
    gain1 = voice.right;
  } else if (voice.channels == 2) {
    gain0 = voice.left * 0.5f;
    gain1 = voice.right * 0.5f;
  } else {
    // Mono into mono averages the two levels into one gain.
    gain0 = gain1 = (voice.left + voice.right) * 0.5f;
  }
  int done = 0;
  while (done < frames) {
    // The frame to interpolate towards is not buffered yet.
    if (!voice.ended && (voice.pos >> 32) + 1 >= static_cast<uint64_t>(voice.frames)) {
      Refill(voice);
      continue;
    }
    // Frames below limit have a successor to interpolate towards.
    const uint64_t limit = voice.ended ? static_cast<uint64_t>(voice.frames) : static_cast<uint64_t>(voice.frames - 1);
    // Once the voice has ended, the duplicated frame is the successor of the last real one, so
    // every frame counts; before that, the last buffered frame waits for more.
    const uint64_t end = limit << 32;
    if (voice.pos >= end) {
      if (voice.ended) {
        voice.status = kVoiceDone;
        return;
      }
      continue;
    }
    const int16_t* buffer = voice.buffer.data();
    uint64_t pos = voice.pos;
    const uint64_t step = voice.step;
    float* out = sum + static_cast<size_t>(done) * outChannels;
    int n = 0;
    const int room = frames - done;
    if (voice.channels == 1) {
      for (; n < room && pos < end; ++n, pos += step) {
        const int16_t* a = buffer + (pos >> 32);
        // pos 2.25 reads frames 2 and 3 with t 0.25, so s = a0 + 0.25·(a1 − a0).
        const float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFraction;
        const float s = a[0] + (a[1] - a[0]) * t;
        if (outChannels == 2) {
          out[2 * n] += s * gain0;
          out[2 * n + 1] += s * gain1;
        } else {
          out[n] += s * gain0;
        }
      }
    } else {
      for (; n < room && pos < end; ++n, pos += step) {
        // Stereo frames are two samples wide, so a[2] and a[3] are the next frame's left and
        // right.
        const int16_t* a = buffer + 2 * (pos >> 32);
        const float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFraction;
        const float l = a[0] + (a[2] - a[0]) * t;
        const float r = a[1] + (a[3] - a[1]) * t;
        if (outChannels == 2) {
          out[2 * n] += l * gain0;
          out[2 * n + 1] += r * gain1;
        } else {
          out[n] += l * gain0 + r * gain1;
        }
      }
    }
    voice.pos = pos;
    done += n;
    // Done as soon as the last frame is out, not one mixing pass later.
    if (voice.ended && pos >= end) {
      voice.status = kVoiceDone;
      return;
    }
  }
}

void CxMixer::Mix(uint8_t* out, int frames) {
  const int channels = m_format.channels;
  while (frames > 0) {
    // Blocks of at most 512 frames keep the float sum within m_sum.
    const int n = std::min(frames, kBlockFrames);
    const size_t samples = static_cast<size_t>(n) * channels;
    float* sum = m_sum.get();
    std::fill(sum, sum + samples, 0.0f);
    for (int i = 0; i < kVoiceCount; ++i)
      if (m_voices[i].status == kVoicePlaying) MixVoice(m_voices[i], sum, n);
    if (m_format.bits == 8) {
      for (size_t i = 0; i < samples; ++i) {
        // 8-bit output is unsigned: a sum of 16384 at full level gives 64, stored as 192, and a
        // full-scale negative sum gives 0.
        const float value = std::clamp(sum[i] * m_master / 256.0f, -128.0f, 127.0f);
        out[i] = static_cast<uint8_t>(std::lrint(value) + 128);
      }
      out += samples;
    } else {
      for (size_t i = 0; i < samples; ++i) {
        const int16_t value = static_cast<int16_t>(std::lrint(std::clamp(sum[i] * m_master, -32768.0f, 32767.0f)));
        // memcpy writes the sample in the host's byte order, and out need not be aligned.
        std::memcpy(out + 2 * i, &value, sizeof value);
      }
      out += 2 * samples;
    }
    frames -= n;
  }
}
