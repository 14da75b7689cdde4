#pragma once
// The engine's own software mixer: a fixed pool of voices, each streaming a
// sound file image through its decoder with a per-voice rate step and linear
// interpolation (which also converts the file's rate to the output rate),
// left and right levels, a loop count and a status. An audio device pulls
// the mix; every call here from the engine holds the device's lock.

#include <cstdint>
#include <memory>
#include <string>

#include "media/CxAudioDevice.h"

class CxAudioDecoder;

/// Status of a voice as the sound code reads it.
enum CxVoiceStatus : int {
  kVoiceFree = 1,  // not allocated (or a stale handle)
  kVoiceDone = 2,  // allocated, not started or played to its end
  kVoicePlaying = 4,
  kVoicePaused = 16,  // stopped in mid-play; resumes where it was
};

/// Handle of an allocated voice; 0 is none. A released handle stays harmless:
/// it no longer matches any voice.
using CxVoiceId = uint32_t;

class CxMixer final : public CxAudioSource {
public:
  static constexpr int kVoiceCount = 64;

  CxMixer();
  ~CxMixer() override;
  CxMixer(const CxMixer&) = delete;
  CxMixer& operator=(const CxMixer&) = delete;

  /// Opens device (borrowed until Close) in format and starts mixing into it.
  /// False when the device cannot open; LastError tells why.
  bool Open(CxAudioDevice* device, const CxAudioFormat& format, bool primary, int bufferFrames);
  /// Releases every voice and closes the device.
  void Close();
  bool IsOpen() const { return m_device != nullptr; }
  const CxAudioFormat& Format() const { return m_format; }
  CxAudioDevice* Device() const { return m_device; }

  /// Output gain applied to the sum of all voices; kept exactly as given.
  void SetMasterLevel(float level);
  float GetMasterLevel() const { return m_master; }

  /// 0 when every voice is taken.
  CxVoiceId AllocateVoice();
  void ReleaseVoice(CxVoiceId voice);
  /// Gives the voice a file image to play (borrowed until the voice is
  /// released or given another). False, with LastError set, when the image
  /// is no sound the decoders know.
  bool SetVoiceFile(CxVoiceId voice, const char* name, const uint8_t* bytes, size_t size);
  /// Gives the voice a decoder of its own to play (a stream fed as it
  /// plays, such as a movie's sound). False for a stale voice or no decoder.
  bool SetVoiceDecoder(CxVoiceId voice, std::unique_ptr<CxAudioDecoder> decoder);
  /// Plays in all: 1 once, n times, 0 endlessly.
  void SetVoiceLoopCount(CxVoiceId voice, int count);
  /// Levels 0..1 of the left and right side.
  void SetVoiceLevels(CxVoiceId voice, float left, float right);
  /// Source frames per second; the file's own rate until set.
  void SetVoiceRate(CxVoiceId voice, int hz);
  int GetVoiceRate(CxVoiceId voice);
  /// Plays from the start.
  void StartVoice(CxVoiceId voice);
  /// Pauses a playing voice where it is.
  void StopVoice(CxVoiceId voice);
  void ResumeVoice(CxVoiceId voice);
  CxVoiceStatus VoiceStatus(CxVoiceId voice);
  /// Source frames played since the start, loops included.
  int64_t VoicePosition(CxVoiceId voice);
  int ActiveVoices();

  const char* LastError() const { return m_lastError.c_str(); }
  void SetLastError(const char* text) { m_lastError = text ? text : ""; }

  /// Mixes frames frames of the output format into out (the device calls
  /// this with its lock held; tests and benchmarks may call it directly).
  void Mix(uint8_t* out, int frames) override;

private:
  struct Voice;
  Voice* Find(CxVoiceId voice);
  void MixVoice(Voice& voice, float* sum, int frames);
  void Refill(Voice& voice);
  void UpdateStep(Voice& voice);
  /// whyNone is the last error when decoder is null.
  bool InstallDecoder(CxVoiceId id, std::unique_ptr<CxAudioDecoder> decoder, const char* whyNone);

  CxAudioDevice* m_device = nullptr;
  CxAudioFormat m_format;
  float m_master = 1.0f;
  uint32_t m_generation = 0;
  std::unique_ptr<Voice[]> m_voices;
  std::unique_ptr<float[]> m_sum;
  std::string m_lastError;
};
