#pragma once
// A sound played by the engine's mixer: WAV (PCM, IMA ADPCM) or MP3 data
// handed to a mixer voice while it plays, plus WAV information and the
// conversion of the held data between PCM and IMA ADPCM.

#include <cstdint>

#include "media/CxMixer.h"
#include "media/CxSound.h"

struct CxWavInfo;

class CxWave : public CxSound {
public:
  CxWave() = default;
  /// Stops and releases its voice.
  ~CxWave() override;

  // Replaced operations.
  /// Whether a mixer voice is attached.
  bool IsPlaying() const override;
  /// True unless the voice reports playing or paused.
  bool IsDone() const override;
  /// Also applies at once to a playing voice (both sides at volume / 127).
  void SetVolume(int volume) override;
  /// Mixer off or nothing to play: returns without a voice (the caller then
  /// finishes the sound at once). No free voice: 13, "Could not allocate an
  /// HSAMPLE. (%s)".
  int PlatformStart() override;
  /// Releases the voice; with kFreeOnStop the data goes with it.
  int PlatformStop() override;
  int PlatformPause() override;
  int PlatformResume() override;

  // Added operations, in slot order.
  /// Replaces PCM data (8 or 16 bits) by IMA ADPCM; ADPCM data stays as it
  /// is. 13 when the data is no WAV, 1 when memory runs out.
  virtual int CompressADPCM();
  /// Replaces IMA ADPCM data by 16-bit PCM; PCM data stays as it is.
  virtual int DecompressADPCM();
  virtual bool IsADPCM() const;
  /// Zeroes info, then fills it from the held WAV data. 13, "Could not get
  /// WAV Info. (%s)", when the data is no WAV.
  virtual int GetWavInfo(CxWavInfo* info);
  /// Source frames played so far; 0 without a voice.
  virtual int64_t GetSamplePosition() const;
  /// The voice's status (CxVoiceStatus); 0 without a voice.
  virtual int GetSampleStatus() const;
  /// Source frames per second while playing; −1 returns to the file's own.
  virtual void SetPlaybackRate(int hz);
  /// 0 when not playing.
  virtual int GetPlaybackRate() const;

private:
  int Convert(bool compress);

  CxVoiceId m_sample = 0;
  int m_playbackRate = -1;
};
