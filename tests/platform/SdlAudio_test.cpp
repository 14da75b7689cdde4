#include "platform/sdl/SdlAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/CxClock.h"
#include "core/CxOptions.h"
#include "media/CxMixer.h"
#include "media/CxSound.h"
#include "media/CxWavInfo.h"
#include "media/CxWave.h"
#include "support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Generous: a loaded test machine may run far behind real time. Only a
// failure waits this long.
constexpr auto kPatience = std::chrono::seconds(20);

// ---------------------------------------------------------------------------
// The driver chain and the buffer size, as plain functions.

const std::vector<std::string> kDebianDrivers = {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "disk", "dummy"};

struct ChainCase {
  const char* name;
  std::string defaultDriver;
  std::vector<std::string> compiled;
  std::vector<std::string> expected;
};

class SdlAudioChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(SdlAudioChain, TriesDefaultThenOthersThenDummy) {
  EXPECT_EQ(SdlAudioDriverChain(GetParam().defaultDriver, GetParam().compiled), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAudioChain,
    ::testing::Values(
        ChainCase{
            "DefaultFirst", "pulseaudio", kDebianDrivers, {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "dummy"}},
        ChainCase{"DefaultFromTheMiddle",
                  "alsa",
                  kDebianDrivers,
                  {"alsa", "pulseaudio", "sndio", "pipewire", "dsp", "dummy"}},
        ChainCase{"NoDefaultStarted", "", kDebianDrivers, {"pulseaudio", "alsa", "sndio", "pipewire", "dsp", "dummy"}},
        // The disk driver writes a file into the working folder: only when asked for.
        ChainCase{"DiskOnlyWhenAskedFor",
                  "disk",
                  kDebianDrivers,
                  {"disk", "pulseaudio", "alsa", "sndio", "pipewire", "dsp", "dummy"}},
        ChainCase{
            "DummyAskedFor", "dummy", kDebianDrivers, {"dummy", "pulseaudio", "alsa", "sndio", "pipewire", "dsp"}},
        ChainCase{"NamesIgnoreCase", "ALSA", {"alsa", "Dummy"}, {"ALSA", "dummy"}},
        ChainCase{"DummyEvenWhenNotListed", "", {"alsa"}, {"alsa", "dummy"}},
        ChainCase{"NothingCompiled", "", {}, {"dummy"}},
        ChainCase{"DuplicatesOnce", "", {"alsa", "alsa", "", "dsp"}, {"alsa", "dsp", "dummy"}}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(SdlAudioBuffer, PowerOfTwoWithinSdlLimits) {
  const struct {
    int wished, frames;
  } cases[] = {{0, 1024},    {-5, 1024},   {1, 256},     {256, 256},    {257, 512},
               {1024, 1024}, {1025, 2048}, {8192, 8192}, {100000, 8192}};
  for (const auto& c : cases) EXPECT_EQ(SdlAudioBufferFrames(c.wished), c.frames) << c.wished;
}

// ---------------------------------------------------------------------------
// The device on SDL's dummy driver: silent, but pulled in real time.

// Sets an environment variable for a scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_had = true;
      m_old = old;
    }
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

private:
  std::string m_name;
  bool m_had = false;
  std::string m_old;
};

// Counts what the device pulls; writes a recognisable pattern.
class CountingSource final : public CxAudioSource {
public:
  void Mix(uint8_t* out, int frames) override {
    for (int i = 0; i < frames * m_frameBytes; ++i) out[i] = 0x11;
    calls.fetch_add(1);
    frames_.fetch_add(frames);
  }
  void SetFrameBytes(int bytes) { m_frameBytes = bytes; }
  std::atomic<int> calls{0};
  std::atomic<int64_t> frames_{0};

private:
  int m_frameBytes = 2;
};

// Waits until done() holds; false when patience runs out.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + kPatience;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

class SdlAudioDummy : public ::testing::Test {
protected:
  ScopedEnv m_driver{"SDL_AUDIODRIVER", "dummy"};
  ErrorRecorder m_errors;
  SdlAudio m_audio;
  CountingSource m_source;
};

TEST_F(SdlAudioDummy, OpensInTheAskedFormatAndPulls) {
  CxAudioFormat format;
  format.rate = 22050;
  format.bits = 16;
  format.channels = 1;
  ASSERT_TRUE(m_audio.Open(format, true, 1024, &m_source)) << m_audio.LastError();
  EXPECT_TRUE(m_audio.IsOpen());
  EXPECT_STREQ(m_audio.DriverName(), "dummy");
  EXPECT_STREQ(m_audio.LastError(), "");
  EXPECT_TRUE(m_audio.OpenedPrimary());
  EXPECT_EQ(m_audio.BufferFrames(), 1024);
  EXPECT_EQ(m_audio.GetFormat().rate, 22050);
  EXPECT_EQ(m_audio.GetFormat().bits, 16);
  EXPECT_EQ(m_audio.GetFormat().channels, 1);
  EXPECT_TRUE(WaitFor([&] { return m_source.frames_.load() >= 4096; }));
  m_audio.Close();
  EXPECT_FALSE(m_audio.IsOpen());
  EXPECT_STREQ(m_audio.DriverName(), "");
  // Closed means the source is never called again.
  const int calls = m_source.calls.load();
  std::this_thread::sleep_for(milliseconds(100));
  EXPECT_EQ(m_source.calls.load(), calls);
}

TEST_F(SdlAudioDummy, EightBitStereoLegacyAndReopen) {
  CxAudioFormat format;
  format.rate = 44100;
  format.bits = 8;
  format.channels = 2;
  m_source.SetFrameBytes(2);
  ASSERT_TRUE(m_audio.Open(format, false, 2048, &m_source)) << m_audio.LastError();
  EXPECT_FALSE(m_audio.OpenedPrimary());
  EXPECT_EQ(m_audio.BufferFrames(), 2048);
  EXPECT_EQ(m_audio.GetFormat().bits, 8);
  EXPECT_EQ(m_audio.GetFormat().channels, 2);
  EXPECT_TRUE(WaitFor([&] { return m_source.calls.load() > 0; }));
  // A second Open closes the first and starts the driver again.
  format.bits = 16;
  m_source.SetFrameBytes(4);
  ASSERT_TRUE(m_audio.Open(format, true, 512, &m_source)) << m_audio.LastError();
  EXPECT_EQ(m_audio.BufferFrames(), 512);
  const int calls = m_source.calls.load();
  EXPECT_TRUE(WaitFor([&] { return m_source.calls.load() > calls; }));
}

TEST_F(SdlAudioDummy, RefusesWhatItCannotPlay) {
  CxAudioFormat bad;
  bad.channels = 3;
  EXPECT_FALSE(m_audio.Open(bad, true, 1024, &m_source));
  EXPECT_STRNE(m_audio.LastError(), "");
  EXPECT_FALSE(m_audio.IsOpen());
  EXPECT_FALSE(m_audio.Open(CxAudioFormat(), true, 1024, nullptr));
  EXPECT_FALSE(m_audio.IsOpen());
  // Lock and pause on a closed device are harmless.
  m_audio.Lock();
  m_audio.SetPaused(true);
  m_audio.Unlock();
  m_audio.Unlock();
}

TEST_F(SdlAudioDummy, LockKeepsTheCallbackOut) {
  ASSERT_TRUE(m_audio.Open(CxAudioFormat(), true, 256, &m_source)) << m_audio.LastError();
  ASSERT_TRUE(WaitFor([&] { return m_source.calls.load() > 0; }));
  m_audio.Lock();
  m_audio.Lock();  // nested pairs are allowed
  const int calls = m_source.calls.load();
  std::this_thread::sleep_for(milliseconds(150));  // several buffers' worth
  EXPECT_EQ(m_source.calls.load(), calls);
  m_audio.Unlock();
  EXPECT_EQ(m_source.calls.load(), calls);
  m_audio.Unlock();
  EXPECT_TRUE(WaitFor([&] { return m_source.calls.load() > calls; }));
}

// Closing with the lock still held must not wait forever for SDL's callback
// thread, which by then waits for that very lock.
TEST_F(SdlAudioDummy, CloseWhileLockedDoesNotHang) {
  ASSERT_TRUE(m_audio.Open(CxAudioFormat(), true, 256, &m_source)) << m_audio.LastError();
  ASSERT_TRUE(WaitFor([&] { return m_source.calls.load() > 0; }));
  m_audio.Lock();
  std::this_thread::sleep_for(milliseconds(100));  // the callback thread now waits for the lock
  m_audio.Close();
  m_audio.Unlock();  // the matching unlock finds nothing left to release
  EXPECT_FALSE(m_audio.IsOpen());
  ASSERT_TRUE(m_audio.Open(CxAudioFormat(), true, 256, &m_source)) << m_audio.LastError();
  const int calls = m_source.calls.load();
  EXPECT_TRUE(WaitFor([&] { return m_source.calls.load() > calls; }));
}

TEST_F(SdlAudioDummy, PausedPullsNothing) {
  ASSERT_TRUE(m_audio.Open(CxAudioFormat(), true, 256, &m_source)) << m_audio.LastError();
  ASSERT_TRUE(WaitFor([&] { return m_source.calls.load() > 0; }));
  m_audio.SetPaused(true);
  EXPECT_TRUE(m_audio.IsPaused());
  const int calls = m_source.calls.load();
  std::this_thread::sleep_for(milliseconds(150));
  EXPECT_EQ(m_source.calls.load(), calls);
  m_audio.SetPaused(false);
  EXPECT_TRUE(WaitFor([&] { return m_source.calls.load() > calls; }));
}

// The default driver cannot start and the next one is missing too: the
// chain ends on the dummy driver, and the log says why.
TEST(SdlAudioFallback, EndsOnDummyWhenOthersFail) {
  ScopedEnv driver("SDL_AUDIODRIVER", "elk-no-such-driver");
  ErrorRecorder errors;
  LogCapture log;
  SdlAudio audio;
  audio.SetFallbackDrivers({"elk-missing-too", "disk"});
  CountingSource source;
  ASSERT_TRUE(audio.Open(CxAudioFormat(), true, 1024, &source)) << audio.LastError();
  EXPECT_STREQ(audio.DriverName(), "dummy");
  EXPECT_STREQ(audio.LastError(), "");
  EXPECT_TRUE(log.Contains("elk-missing-too")) << "the log names the drivers that failed";
  EXPECT_TRUE(WaitFor([&] { return source.calls.load() > 0; }));
  audio.Close();
  // Started by name (SDL's own start failed): closing stops that driver.
  ASSERT_TRUE(audio.Open(CxAudioFormat(), true, 1024, &source)) << audio.LastError();
  EXPECT_STREQ(audio.DriverName(), "dummy");
}

// ---------------------------------------------------------------------------
// Sounds through the real path: the sound system on the SDL device, the
// mixer pulled by SDL's thread, finishing noticed by the idle update.

int* g_finished = nullptr;
void CountFinish(int code, CxSound*) {
  EXPECT_EQ(code, 0);
  if (g_finished) ++*g_finished;
}

// A 16-bit mono WAV image holding a sine of ms milliseconds.
std::string SineWave(int rate, int ms) {
  const int frames = static_cast<int>(static_cast<int64_t>(rate) * ms / 1000);
  std::string bytes;
  for (int i = 0; i < frames; ++i) {
    const int16_t value = static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * 440.0 * i / rate)));
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  return CxWavInfo::MakePcmImage(rate, 16, 1, bytes.data(), bytes.size());
}

class SdlAudioSound : public ::testing::Test {
protected:
  void SetUp() override {
    ElkSetClock(nullptr);  // the real clock: the device plays in real time
    ElkSetAudioDevice(&m_audio);
    m_previousRegistrar = CxSound::GetIdleRegistrar();
    CxSound::SetIdleRegistrar(nullptr);  // each test runs the idle update itself
    g_finished = &m_finished;
  }
  void TearDown() override {
    CxSound::Shutdown();
    CxSound::SetIdleRegistrar(m_previousRegistrar);
    ElkSetAudioDevice(nullptr);
    g_finished = nullptr;
  }
  CxSoundIdleRegistrar m_previousRegistrar = nullptr;
  int Setup(const std::string& optionsText) {
    m_options.LoadFromText(optionsText.data(), optionsText.size());
    return CxSound::Setup(m_options);
  }

  ScopedEnv m_driver{"SDL_AUDIODRIVER", "dummy"};
  ErrorRecorder m_errors;
  TempDir m_dir;
  SdlAudio m_audio;
  CxOptions m_options;
  int m_finished = 0;
};

struct SetupCase {
  const char* name;
  const char* options;
  bool primary;
  int bufferFrames;
  int rate;
  int channels;
};

class SdlAudioSetup : public SdlAudioSound, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SdlAudioSetup, OpensTheMixerOnTheDevice) {
  const SetupCase& c = GetParam();
  ASSERT_EQ(Setup(c.options), 0) << m_audio.LastError();
  CxMixer* mixer = CxSound::GetMixer();
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(mixer->Device(), &m_audio);
  EXPECT_STREQ(m_audio.DriverName(), "dummy");
  EXPECT_EQ(m_audio.OpenedPrimary(), c.primary);
  EXPECT_EQ(m_audio.BufferFrames(), c.bufferFrames);
  EXPECT_EQ(m_audio.GetFormat().rate, c.rate);
  EXPECT_EQ(m_audio.GetFormat().channels, c.channels);
  CxSound::SetMasterVolume(127);
  EXPECT_EQ(CxSound::GetMasterVolume(), 127);
  CxSound::Shutdown();
  EXPECT_FALSE(m_audio.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SdlAudioSetup,
    ::testing::Values(SetupCase{"Defaults", "", true, 1024, 22050, 1},
                      SetupCase{"LegacyOutput", "[Engine]\nUseDirectSound=0\n", false, 2048, 22050, 1},
                      SetupCase{"TwoFragments", "[Engine.Sound]\nMixFragmentCount=2\n", true, 256, 22050, 1},
                      SetupCase{"CdQuality", "[Engine.Sound]\nFrequency=44100\nNumChannels=2\n", true, 1024, 44100, 2}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.name); });

// A sound of kSoundMs played through the mixer on SDL's thread: it must end
// (the idle update or the waiting play notices), and not before most of its
// length has played, since the dummy driver pulls in real time.
constexpr int kSoundMs = 400;

struct PlayCase {
  const char* name;
  uint32_t flags;
};

class SdlAudioPlay : public SdlAudioSound, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SdlAudioPlay, SoundEndsAfterItsRealLength) {
  ASSERT_EQ(Setup(""), 0) << m_audio.LastError();
  const std::string path = m_dir.Write("beep.wav", SineWave(22050, kSoundMs));
  CxWave wave;
  ASSERT_EQ(wave.Open(path.c_str()), 0);
  wave.SetFlags(GetParam().flags);
  wave.SetCompletionFunction(&CountFinish);

  const auto start = Clock::now();
  ASSERT_EQ(wave.Play(), 0);
  if (!(GetParam().flags & CxSound::kWait)) {
    EXPECT_TRUE(wave.IsPlaying());
    EXPECT_FALSE(wave.IsDone());
    ASSERT_TRUE(WaitFor([&] {
      CxSound::UpdateAll();
      return m_finished > 0;
    })) << "the sound never finished";
  }
  const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  EXPECT_EQ(m_finished, 1);
  EXPECT_FALSE(wave.IsPlaying());
  EXPECT_TRUE(wave.IsDone());
  // It really played: a mixer that is off would finish it at once.
  EXPECT_GE(took.count(), kSoundMs / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlAudioPlay,
                         ::testing::Values(PlayCase{"IdleUpdate", 0}, PlayCase{"WaitingPlay", CxSound::kWait},
                                           PlayCase{"Queued", CxSound::kQueued}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

}  // namespace
