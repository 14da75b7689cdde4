/*
 * Shared helpers for the media tests: builders for PCM and MP3-in-WAV images, sample generators, a
 * reader for the recorder's WAV output, and SoundWorld. SoundWorld sets up a simulated clock and
 * audio device around CxSound and installs Registrar in place of the previous idle registrar. Step
 * then advances the clock and calls the captured idle function, so a test drives sound by stepping
 * time. The constructor calls Setup, and the destructor calls Shutdown and restores the registrar,
 * device and clock.
 */
#include "MediaTestKit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/CxAudioDevice.h"
#include "media/CxWavInfo.h"

namespace {

// Only one idle function is held, and a removal clears it whatever was passed. The counters are
// file-local and never reset, so they total across every SoundWorld in the process.
CxSoundIdleFunction g_idle = nullptr;
int g_adds = 0;
int g_removes = 0;

void Registrar(CxSoundIdleFunction function, bool add) {
  if (add) {
    g_idle = function;
    ++g_adds;
  } else {
    g_idle = nullptr;
    ++g_removes;
  }
}

}  // namespace

std::string Pcm16Image(int rate, int channels, const std::vector<int16_t>& samples) {
  std::string bytes;
  // Each sample is stored as two little-endian bytes in the order given, so channels share the
  // vector frame by frame.
  for (int16_t s : samples) ElkAppendLe16(&bytes, static_cast<uint16_t>(s));
  return CxWavInfo::MakePcmImage(rate, 16, channels, bytes.data(), bytes.size());
}

std::string Pcm8Image(int rate, int channels, const std::vector<uint8_t>& samples) {
  return CxWavInfo::MakePcmImage(rate, 8, channels, samples.data(), samples.size());
}

std::vector<int16_t> Constant(int frames, int16_t value) {
  return std::vector<int16_t>(static_cast<size_t>(frames), value);
}

std::vector<int16_t> Ramp(int frames, int start, int step) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) out[static_cast<size_t>(i)] = static_cast<int16_t>(start + i * step);
  return out;
}

std::vector<int16_t> Sine(int frames, int rate, double hz, double amplitude) {
  std::vector<int16_t> out(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
  return out;
}

// The product is taken in 64 bits so a large rate times a long duration cannot overflow int. For
// example, 44100 Hz for 250 ms gives 11025 frames, truncated toward zero.
int FramesIn(int rate, int ms) { return static_cast<int>(static_cast<int64_t>(rate) * ms / 1000); }

// Looks only at the first channel of each frame, starting at frame from, and accepts values within
// 1 of the target; returns -1 if none matches.
int RecordedMix::First(int value, int from) const {
  for (size_t f = static_cast<size_t>(from); f * channels < samples.size(); ++f)
    if (std::abs(samples[f * channels] - value) <= 1) return static_cast<int>(f);
  return -1;
}

int RecordedMix::Last(int value, int from) const {
  int last = -1;
  for (size_t f = static_cast<size_t>(from); f * channels < samples.size(); ++f)
    if (std::abs(samples[f * channels] - value) <= 1) last = static_cast<int>(f);
  return last;
}

// Reads the whole file into memory, then relies on the fixed offsets of the 44-byte header:
// channels at 22, rate at 24, bits at 34 and the data byte count at 40. A missing or malformed
// file adds a test failure and returns an empty mix.
RecordedMix ReadRecordedMix(const std::string& path) {
  std::string bytes;
  {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
      ADD_FAILURE() << "no recorded mix at " << path;
      return {};
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    std::fclose(file);
  }
  RecordedMix mix;
  // The recorder writes the canonical 44-byte header.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) {
    ADD_FAILURE() << "recorded mix is not a canonical WAV";
    return mix;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  mix.channels = ElkReadLe16(p + 22);
  mix.rate = static_cast<int>(ElkReadLe32(p + 24));
  EXPECT_EQ(ElkReadLe16(p + 34), 16);
  // The data byte count is halved to 16-bit samples; the next check flags a count that runs past
  // the bytes read.
  const size_t count = ElkReadLe32(p + 40) / 2;
  EXPECT_LE(44 + count * 2, bytes.size());
  for (size_t i = 0; i < count; ++i) mix.samples.push_back(static_cast<int16_t>(ElkReadLe16(p + 44 + 2 * i)));
  return mix;
}

// Returns the first of the three candidate paths that is executable, or an empty string when none
// is.
std::string FindLame() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    const std::string path = std::string(dir) + "lame";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// Wraps raw MP3 bytes in a RIFF image with an MPEG layer 3 "fmt " chunk, a fact chunk giving the
// frame count, and a data chunk padded to even length.
std::string Mp3InWav(const std::string& mp3, int rate, int channels, int frames) {
  std::string fmt;
  ElkAppendLe16(&fmt, 0x55);
  ElkAppendLe16(&fmt, static_cast<uint32_t>(channels));
  ElkAppendLe32(&fmt, static_cast<uint32_t>(rate));
  ElkAppendLe32(&fmt, 16000);                                             // average bytes per second at 128 kbit/s
  ElkAppendLe16(&fmt, 1);                                                 // block align
  ElkAppendLe16(&fmt, 0);                                                 // bits per sample
  ElkAppendLe16(&fmt, 12);                                                // extra bytes: the layer 3 fields
  ElkAppendLe16(&fmt, 1);                                                 // MPEG layer 3 id
  ElkAppendLe32(&fmt, 2);                                                 // no padding flags
  ElkAppendLe16(&fmt, static_cast<uint32_t>(rate >= 32000 ? 418 : 209));  // bytes per frame
  ElkAppendLe16(&fmt, 1);                                                 // frames per block
  ElkAppendLe16(&fmt, 1393);                                              // codec delay
  std::string body = "WAVEfmt ";
  ElkAppendLe32(&body, static_cast<uint32_t>(fmt.size()));
  body += fmt + "fact";
  ElkAppendLe32(&body, 4);
  ElkAppendLe32(&body, static_cast<uint32_t>(frames));
  body += "data";
  ElkAppendLe32(&body, static_cast<uint32_t>(mp3.size()));
  body += mp3;
  if (mp3.size() & 1) body += '\0';
  std::string image = "RIFF";
  ElkAppendLe32(&image, static_cast<uint32_t>(body.size()));
  return image + body;
}

SoundWorld::SoundWorld(const std::string& optionsText) {
  ElkSetClock(&clock);
  ElkSetAudioDevice(&audio);
  // The previous registrar is saved so the destructor can restore it. Setup runs last, after
  // clock, device and registrar are in place, so any idle function it registers lands in
  // Registrar.
  m_previousRegistrar = CxSound::GetIdleRegistrar();
  CxSound::SetIdleRegistrar(&Registrar);
  options.LoadFromText(optionsText.data(), optionsText.size());
  // The master volume outlives a shutdown (a restarted game keeps it):
  // each world starts from the default, whatever ran before it.
  CxSound::SetMasterVolume(100);
  setupResult = CxSound::Setup(options);
}

SoundWorld::~SoundWorld() {
  // Shutdown runs first, while the simulated device and clock are still installed, and the rest is
  // undone in reverse order of setup.
  CxSound::Shutdown();
  CxSound::SetIdleRegistrar(m_previousRegistrar);
  ElkSetAudioDevice(nullptr);
  ElkSetClock(nullptr);
}

void SoundWorld::Step(uint32_t ms) {
  clock.Advance(ms);
  // Time moves before the idle function runs, so it sees the clock already advanced.
  if (g_idle) g_idle();
}

void SoundWorld::RunFor(uint32_t ms, uint32_t frameMs) {
  // Steps are whole frames, so a length that is not a multiple overshoots: 100 ms in 30 ms frames
  // makes four steps, 120 ms.
  for (uint32_t t = 0; t < ms; t += frameMs) Step(frameMs);
}

bool SoundWorld::IdleRegistered() { return g_idle != nullptr; }
int SoundWorld::IdleAdds() { return g_adds; }
int SoundWorld::IdleRemoves() { return g_removes; }
