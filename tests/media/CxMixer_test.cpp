/*
 * Tests CxMixer on a null audio device driven by a manual clock. Recorded mixes are compared
 * sample by sample with a floating-point reference for resampling, levels and mono/stereo folding.
 * Further tests check the voice lifecycle, loop counts, running out of voices, data that is no
 * sound, and 8-bit output. The clock is installed with ElkSetClock before the mixer opens and
 * removed only after the mixer is closed or destroyed. Advancing the clock is what produces mixed
 * output, so the captured length follows the time that has passed.
 */
#include "media/CxMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MediaTestKit.h"

namespace {

constexpr int kOutRate = 22050;

// One voice in a recorded case: its source data, when it starts, and its left and right levels.
struct VoiceSetup {
  int rate = kOutRate;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  int startMs = 0;
  float left = 1.0f, right = 1.0f;
  // A positive value replaces the rate the voice plays at; -1 keeps the file's rate.
  int rateOverride = -1;
};

struct MixCase {
  const char* name;
  int outChannels;
  float master;
  std::vector<VoiceSetup> voices;
  int runMs;
};

// The mix as the stated formula gives it: each voice steps through its source
// by source rate / output rate in 32.32 fixed point, interpolates linearly
// between neighbouring frames (holding the last), scales by its side levels;
// the sum is scaled by the master level and rounded.
std::vector<double> Reference(const MixCase& c, int outFrames) {
  std::vector<double> out(static_cast<size_t>(outFrames) * c.outChannels, 0.0);
  for (const VoiceSetup& v : c.voices) {
    const int frames = static_cast<int>(v.samples.size()) / v.channels;
    const int source = v.rateOverride > 0 ? v.rateOverride : v.rate;
    // This is the step per output frame in 32.32 fixed point. For example, an 11025 Hz source at
    // 22050 Hz out gives 2^31, half a source frame per output frame.
    const uint64_t step = (static_cast<uint64_t>(source) << 32) / kOutRate;
    // A voice that starts later adds nothing to the output frames before its start.
    const int start = FramesIn(kOutRate, v.startMs);
    for (int k = start; k < outFrames; ++k) {
      const uint64_t pos = static_cast<uint64_t>(k - start) * step;
      const uint64_t i = pos >> 32;
      // Past the last source frame the voice adds nothing more.
      if (i >= static_cast<uint64_t>(frames)) break;
      // The low 32 bits of the position are the fraction between frame i and frame i + 1.
      const double t = static_cast<double>(static_cast<uint32_t>(pos)) / 4294967296.0;
      double side[2] = {0.0, 0.0};
      for (int ch = 0; ch < v.channels; ++ch) {
        const double a = v.samples[i * v.channels + ch];
        // At the last frame there is no next frame to blend towards, so the value is held.
        const double b = i + 1 < static_cast<uint64_t>(frames) ? v.samples[(i + 1) * v.channels + ch] : a;
        side[ch] = a + (b - a) * t;
      }
      if (v.channels == 1) side[1] = side[0];
      double* o = &out[static_cast<size_t>(k) * c.outChannels];
      if (c.outChannels == 2) {
        o[0] += side[0] * v.left;
        o[1] += side[1] * v.right;
      } else if (v.channels == 2) {
        o[0] += (side[0] * v.left + side[1] * v.right) * 0.5;
      } else {
        // A mono source to mono output averages the two levels, so levels of 1 and 1 leave the
        // sample unchanged.
        o[0] += side[0] * (v.left + v.right) * 0.5;
      }
    }
  }
  // Rounding and clamping come after the master level, so two voices of 30000 sum to 60000 and
  // clip to 32767.
  for (double& s : out) s = std::clamp(std::round(s * c.master), -32768.0, 32767.0);
  return out;
}

class MixerRecording : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixerRecording, MatchesTheFormulaWithinOneStep) {
  const MixCase& c = GetParam();
  TempDir dir;
  NullClock clock;
  NullAudio audio;
  ElkSetClock(&clock);
  {
    CxMixer mixer;
    CxAudioFormat format;
    format.rate = kOutRate;
    format.channels = c.outChannels;
    ASSERT_TRUE(mixer.Open(&audio, format, true, 1024));
    mixer.SetMasterLevel(c.master);
    const std::string path = dir.File("mix.wav");
    audio.StartCapture(path);

    // The vector reserves space so that push_back never moves the strings, and the data pointer
    // passed for each earlier voice stays valid.
    std::vector<std::string> images;
    std::vector<const VoiceSetup*> order;
    for (const VoiceSetup& v : c.voices) order.push_back(&v);
    // The clock only moves forward, so voices are started in order of start time; stable_sort
    // keeps voices with equal times in their listed order.
    std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->startMs < b->startMs; });
    images.reserve(order.size());
    int now = 0;
    for (const VoiceSetup* v : order) {
      // Moving the clock to each start time before StartVoice makes the voice begin at that point
      // in the recording.
      clock.Advance(static_cast<uint32_t>(v->startMs - now));
      now = v->startMs;
      images.push_back(Pcm16Image(v->rate, v->channels, v->samples));
      const CxVoiceId id = mixer.AllocateVoice();
      ASSERT_NE(id, 0u);
      ASSERT_TRUE(mixer.SetVoiceFile(id, "v.wav", reinterpret_cast<const uint8_t*>(images.back().data()),
                                     images.back().size()));
      mixer.SetVoiceLevels(id, v->left, v->right);
      if (v->rateOverride > 0) mixer.SetVoiceRate(id, v->rateOverride);
      mixer.StartVoice(id);
    }
    clock.Advance(static_cast<uint32_t>(c.runMs - now));
    ASSERT_EQ(audio.StopCapture(), 0);

    const RecordedMix mix = ReadRecordedMix(path);
    ASSERT_EQ(mix.channels, c.outChannels);
    ASSERT_EQ(mix.rate, kOutRate);
    const int outFrames = FramesIn(kOutRate, c.runMs);
    ASSERT_EQ(static_cast<int>(mix.samples.size()), outFrames * c.outChannels);
    const std::vector<double> expected = Reference(c, outFrames);
    int bad = 0;
    // A difference over 1.0 is more than one step of rounding. The loop stops after five failures
    // to keep the report short.
    for (size_t i = 0; i < expected.size() && bad < 5; ++i) {
      if (std::abs(mix.samples[i] - expected[i]) > 1.0) {
        ADD_FAILURE() << "sample " << i << ": mixed " << mix.samples[i] << ", expected " << expected[i];
        ++bad;
      }
    }
  }
  // The inner scope destroys the mixer before the clock is removed.
  ElkSetClock(nullptr);
}

std::vector<int16_t> Interleave(const std::vector<int16_t>& l, const std::vector<int16_t>& r) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < l.size(); ++i) {
    out.push_back(l[i]);
    out.push_back(r[i]);
  }
  return out;
}

VoiceSetup Voice(int rate, std::vector<int16_t> samples, int startMs = 0, float level = 1.0f) {
  VoiceSetup v;
  v.rate = rate;
  v.samples = std::move(samples);
  v.startMs = startMs;
  v.left = v.right = level;
  return v;
}

std::vector<MixCase> MixCases() {
  std::vector<MixCase> cases;
  cases.push_back({"VolumeScales", 1, 1.0f, {Voice(kOutRate, Ramp(2000, -15000, 15), 0, 100.0f / 127)}, 120});
  cases.push_back({"MasterLevel", 1, 25.0f / 127, {Voice(kOutRate, Sine(3000, kOutRate, 300, 30000))}, 150});
  // An 11025 Hz ramp played at 22050 Hz takes half steps, so every other output sample is an
  // interpolated midpoint.
  cases.push_back({"UpsampleInterpolates", 1, 1.0f, {Voice(11025, Ramp(1000, -9000, 300))}, 200});
  cases.push_back({"DownsampleSkips", 1, 1.0f, {Voice(44100, Sine(4000, 44100, 500, 20000))}, 100});
  cases.push_back({"OddRateRatio", 1, 1.0f, {Voice(8000, Sine(1600, 8000, 440, 25000))}, 250});
  cases.push_back({"TwoVoicesOverlap",
                   1,
                   1.0f,
                   {Voice(kOutRate, Constant(2205, 6000), 0, 100.0f / 127),
                    Voice(kOutRate, Sine(2205, kOutRate, 700, 9000), 50, 64.0f / 127)},
                   200});
  cases.push_back(
      {"SumClips", 1, 1.0f, {Voice(kOutRate, Constant(500, 30000)), Voice(kOutRate, Constant(500, 30000))}, 40});
  VoiceSetup stereo = Voice(kOutRate, Interleave(Constant(1000, 8000), Ramp(1000, -4000, 4)));
  stereo.channels = 2;
  stereo.left = 1.0f;
  stereo.right = 0.5f;
  cases.push_back({"StereoSourceToMono", 1, 1.0f, {stereo}, 60});
  VoiceSetup mono = Voice(kOutRate, Ramp(1000, 100, 7));
  mono.left = 0.25f;
  mono.right = 0.75f;
  cases.push_back({"MonoSourceToStereo", 2, 1.0f, {mono}, 60});
  cases.push_back({"StereoToStereo", 2, 1.0f, {stereo}, 60});
  VoiceSetup slow = Voice(kOutRate, Ramp(1000, 0, 20));
  // Playing a 22050 Hz file at 11025 makes it last twice as long, with interpolation as in the
  // upsampling case.
  slow.rateOverride = 11025;
  cases.push_back({"PlaybackRateOverride", 1, 1.0f, {slow}, 120});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerRecording, ::testing::ValuesIn(MixCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A mixer on the null device with its own clock, for the behaviour tests.
class MixerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ElkSetClock(&clock);
    ASSERT_TRUE(mixer.Open(&audio, CxAudioFormat(), true, 1024));
  }
  void TearDown() override {
    mixer.Close();
    ElkSetClock(nullptr);
  }
  CxVoiceId Start(const std::string& image, int loops = 1) {
    images.push_back(image);
    const CxVoiceId id = mixer.AllocateVoice();
    EXPECT_TRUE(
        mixer.SetVoiceFile(id, "t.wav", reinterpret_cast<const uint8_t*>(images.back().data()), images.back().size()));
    mixer.SetVoiceLoopCount(id, loops);
    mixer.StartVoice(id);
    return id;
  }

  TempDir dir;
  NullClock clock;
  NullAudio audio;
  CxMixer mixer;
  std::vector<std::string> images = std::vector<std::string>();
};

TEST_F(MixerTest, StatusFollowsPlayPauseResumeAndEnd) {
  images.reserve(4);
  // The sound lasts 100 ms at the output rate.
  const CxVoiceId id = Start(Pcm16Image(kOutRate, 1, Constant(FramesIn(kOutRate, 100), 100)));
  EXPECT_EQ(mixer.VoiceStatus(id), kVoicePlaying);
  clock.Advance(40);
  mixer.StopVoice(id);
  // StopVoice pauses instead of ending the voice. Its position stays at the 40 ms already played,
  // even while 500 ms pass.
  EXPECT_EQ(mixer.VoiceStatus(id), kVoicePaused);
  const int64_t held = mixer.VoicePosition(id);
  EXPECT_EQ(held, FramesIn(kOutRate, 40));
  clock.Advance(500);
  EXPECT_EQ(mixer.VoicePosition(id), held);
  mixer.ResumeVoice(id);
  clock.Advance(59);
  // 40 + 59 = 99 ms of the 100 ms sound have played, so the voice is still going; 2 ms more ends
  // it.
  EXPECT_EQ(mixer.VoiceStatus(id), kVoicePlaying);
  clock.Advance(2);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoiceDone);
  mixer.ReleaseVoice(id);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoiceFree);
  // A released handle stays harmless even when its slot is reused.
  const CxVoiceId again = mixer.AllocateVoice();
  // The freshly allocated voice reports kVoiceDone, so StartVoice with the released handle did not
  // start the voice now in that slot.
  EXPECT_NE(again, id);
  mixer.StartVoice(id);
  EXPECT_EQ(mixer.VoiceStatus(again), kVoiceDone);
}

TEST_F(MixerTest, LoopCountPlaysThatManyTimesSeamlessly) {
  images.reserve(4);
  const std::string path = dir.File("loops.wav");
  audio.StartCapture(path);
  const int frames = 300;
  // 3 passes of 300 frames are 900 frames, about 41 ms at 22050 Hz, so the voice is done well
  // within 100 ms.
  const CxVoiceId id = Start(Pcm16Image(kOutRate, 1, Ramp(frames, 1000, 10)), 3);
  clock.Advance(100);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoiceDone);
  ASSERT_EQ(audio.StopCapture(), 0);
  const RecordedMix mix = ReadRecordedMix(path);
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < frames; ++i) ASSERT_EQ(mix.samples[static_cast<size_t>(pass * frames + i)], 1000 + 10 * i);
  // The first frame after the third pass is silent.
  EXPECT_EQ(mix.samples[3 * frames], 0);
  EXPECT_GT(mixer.VoicePosition(id), 0);
}

TEST_F(MixerTest, LoopCountZeroIsEndless) {
  images.reserve(2);
  const CxVoiceId id = Start(Pcm16Image(kOutRate, 1, Constant(100, 7)), 0);
  clock.Advance(60 * 1000);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoicePlaying);
  // In an endless loop the position counts all frames played, 22050 × 60 after a minute, rather
  // than wrapping at the 100-frame length.
  EXPECT_EQ(mixer.VoicePosition(id), static_cast<int64_t>(kOutRate) * 60);
}

TEST_F(MixerTest, EmptySoundEndsAtOnceEvenWhenEndless) {
  images.reserve(2);
  // With no frames there is nothing to loop, so even a loop count of 0 finishes.
  const CxVoiceId id = Start(Pcm16Image(kOutRate, 1, {}), 0);
  clock.Advance(10);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoiceDone);
}

TEST_F(MixerTest, PoolRunsOutAndRefills) {
  std::vector<CxVoiceId> ids;
  // All kVoiceCount allocations succeed with non-zero handles; the next one returns 0 and sets
  // LastError.
  for (int i = 0; i < CxMixer::kVoiceCount; ++i) ids.push_back(mixer.AllocateVoice());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
  EXPECT_EQ(mixer.AllocateVoice(), 0u);
  EXPECT_STREQ(mixer.LastError(), "all voices are in use");
  // Releasing any one voice, here number 17, frees a slot for the next allocation.
  mixer.ReleaseVoice(ids[17]);
  EXPECT_NE(mixer.AllocateVoice(), 0u);
}

TEST_F(MixerTest, RefusesDataThatIsNoSound) {
  const CxVoiceId id = mixer.AllocateVoice();
  const std::string junk = "this is plain text, no sound at all";
  // When SetVoiceFile fails, the voice has no sound, so StartVoice leaves it reported as done.
  EXPECT_FALSE(mixer.SetVoiceFile(id, "junk.mp3", reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
  EXPECT_STRNE(mixer.LastError(), "");
  mixer.StartVoice(id);
  EXPECT_EQ(mixer.VoiceStatus(id), kVoiceDone);
}

TEST(Mixer, EightBitOutputIsOffsetBinary) {
  TempDir dir;
  NullClock clock;
  NullAudio audio;
  ElkSetClock(&clock);
  {
    CxMixer mixer;
    CxAudioFormat format;
    format.bits = 8;
    ASSERT_TRUE(mixer.Open(&audio, format, true, 512));
    const std::string image = Pcm16Image(kOutRate, 1, Constant(100, -12800));
    const CxVoiceId id = mixer.AllocateVoice();
    ASSERT_TRUE(mixer.SetVoiceFile(id, "a.wav", reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    mixer.StartVoice(id);
    uint8_t out[120];
    mixer.Mix(out, 120);
    // -12800 / 256 = -50, and 8-bit output is offset by 128, giving 78 for the 100 frames of
    // sound.
    EXPECT_EQ(out[0], 128 - 50);
    EXPECT_EQ(out[99], 128 - 50);
    // Past the 100 frames nothing plays, so the byte is the 8-bit silence value 128.
    EXPECT_EQ(out[100], 128);
  }
  ElkSetClock(nullptr);
}

}  // namespace
