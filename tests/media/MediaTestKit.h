#pragma once
// Helpers for the sound tests: WAV images made from sample lists, reading
// back a mix recorded by the null audio device, and a sound system set up on
// the null platform with a manual clock and a stand-in main loop.

#include <cstdint>
#include <string>
#include <vector>

#include "core/CxOptions.h"
#include "media/CxSound.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"
#include "support/TestSupport.h"

std::string Pcm16Image(int rate, int channels, const std::vector<int16_t>& samples);
std::string Pcm8Image(int rate, int channels, const std::vector<uint8_t>& samples);
std::vector<int16_t> Constant(int frames, int16_t value);
/// start, start + step, … (wrapping into 16 bits is the caller's business).
std::vector<int16_t> Ramp(int frames, int start, int step);
std::vector<int16_t> Sine(int frames, int rate, double hz, double amplitude);
/// Frames in ms milliseconds at rate (rounded down).
int FramesIn(int rate, int ms);

/// A 16-bit mix recorded by NullAudio, read back from its WAV file.
struct RecordedMix {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  /// First and last frame (inclusive) whose first channel is value ± 1; −1 when none.
  int First(int value, int from = 0) const;
  int Last(int value, int from = 0) const;
};
RecordedMix ReadRecordedMix(const std::string& path);

/// Path of an MP3 encoder from Debian's "lame" package, or "" when absent.
std::string FindLame();
/// The MP3 stream wrapped as Windows' codecs write it: a RIFF WAVE file of
/// format 0x55 (MPEG layer 3) with a fact chunk of frames.
std::string Mp3InWav(const std::string& mp3, int rate, int channels, int frames);

class SoundWorld {
public:
  /// optionsText: lines of an options file read by the set-up.
  explicit SoundWorld(const std::string& optionsText = "");
  ~SoundWorld();
  SoundWorld(const SoundWorld&) = delete;
  SoundWorld& operator=(const SoundWorld&) = delete;

  /// One iteration of a main loop: the clock moves, the idle functions run.
  void Step(uint32_t ms);
  /// Iterations of frameMs until ms have passed.
  void RunFor(uint32_t ms, uint32_t frameMs = 10);
  std::string WriteFile(const std::string& name, const std::string& bytes) { return dir.Write(name, bytes); }

  static bool IdleRegistered();
  static int IdleAdds();
  static int IdleRemoves();

  TempDir dir;
  ErrorRecorder errors;
  NullClock clock;
  NullAudio audio;
  CxOptions options;
  int setupResult = -1;

private:
  // Put back at the end: later tests in the same process play through the
  // main loop again.
  CxSoundIdleRegistrar m_previousRegistrar = nullptr;
};
