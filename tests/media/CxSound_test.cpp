/*
 * Tests CxSound and CxWave on the null mixer and a manual clock, through SoundWorld. SoundWorld is
 * built from an options text, owns the temp directory, the error recorder and the captured audio
 * output, and its RunFor drives the main loop. Generated files are mono 16-bit PCM at kRate that
 * hold one constant sample value, so a captured mix can be searched for where each sound begins
 * and ends. Completion calls go through a global list that a Finished object installs for its
 * lifetime. The suites cover queues, loops, exclusive play, output setup, bad files, and each
 * stage of a sound's life.
 */
#include "media/CxSound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MediaTestKit.h"
#include "media/CxMixer.h"
#include "media/CxWavInfo.h"
#include "media/CxWave.h"

namespace {

// Every generated file uses this rate; FramesIn(kRate, ms) converts milliseconds to frames, for
// example 300 ms to 6615.
constexpr int kRate = 22050;

// Completion calls, in order, for the sounds of one test.
std::vector<CxSound*>* g_finished = nullptr;
// Records each completion in call order, and only while a Finished object is alive; outside one
// the pointer is null.
void RecordFinish(int code, CxSound* sound) {
  EXPECT_EQ(code, 0);
  if (g_finished) g_finished->push_back(sound);
}

// Only one may be alive at a time, because the destructor resets the global pointer whichever
// object set it. Count tallies repeats, such as three completions from one looped sound.
struct Finished {
  Finished() { g_finished = &list; }
  ~Finished() { g_finished = nullptr; }
  int Count(CxSound* sound) const { return static_cast<int>(std::count(list.begin(), list.end(), sound)); }
  std::vector<CxSound*> list;
};

// A sound file of ms milliseconds holding one value, opened from disk.
std::unique_ptr<CxWave> MakeWave(SoundWorld& world, const std::string& name, int ms, int16_t value,
                                 uint32_t flags = 0) {
  // Flags are set after Open and the volume is set to the full 127, so with a master volume of 127
  // a captured sample equals the written value.
  const std::string path = world.WriteFile(name, Pcm16Image(kRate, 1, Constant(FramesIn(kRate, ms), value)));
  auto wave = std::make_unique<CxWave>();
  EXPECT_EQ(wave->Open(path.c_str()), 0);
  wave->SetFlags(flags);
  wave->SetCompletionFunction(&RecordFinish);
  wave->SetVolume(127);
  return wave;
}

// ---------------------------------------------------------------------------
// The edge cases of sounds and queues, run on the null mixer and the manual
// clock with a main loop of 10 ms iterations.

struct EdgeCase {
  const char* name;
  const char* options;
  std::function<void(SoundWorld&)> run;
};

class SoundEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(SoundEdgeCases, Behave) {
  // The options text is read at setup; an empty text leaves every setting at its default.
  SoundWorld world(GetParam().options);
  GetParam().run(world);
}

void QueueChoiceTakesTheEmptiestHighest(SoundWorld& world) {
  ASSERT_EQ(world.setupResult, 0);
  // The empty queues are 1, 3, 4 and 6, and the unassigned sound (queue -1) is expected to take 6,
  // the highest of them. Each sound lasts 5 s, so none finishes and changes the lengths during the
  // test.
  const int waiting[8] = {2, 0, 1, 0, 0, 3, 0, 1};
  std::vector<std::unique_ptr<CxWave>> sounds;
  for (int q = 0; q < 8; ++q) {
    for (int n = 0; n < waiting[q]; ++n) {
      sounds.push_back(MakeWave(world, "q.wav", 5000, 100, CxSound::kQueued));
      sounds.back()->SetQueue(q);
      sounds.back()->Play();
    }
  }
  for (int q = 0; q < 8; ++q) ASSERT_EQ(CxSound::QueueLength(q), waiting[q]) << "queue " << q;
  auto chosen = MakeWave(world, "q.wav", 5000, 100, CxSound::kQueued);
  ASSERT_EQ(chosen->GetQueue(), -1);
  chosen->Play();
  EXPECT_EQ(chosen->GetQueue(), 6);
  EXPECT_TRUE(chosen->IsPlaying());  // queue 6 was empty: it starts at once
  EXPECT_EQ(CxSound::QueueLength(6), 1);
}

// Three tones with distinct values go on queue 2. The first plays at once and the other two wait;
// 1500 ms covers three 300 ms plays plus the gaps.
void QueuedSoundsPlayOneAfterAnother(SoundWorld& world) {
  Finished finished;
  CxSound::SetMasterVolume(127);
  const std::string mixPath = world.dir.File("queue.wav");
  world.audio.StartCapture(mixPath);
  const int16_t values[3] = {4000, 8000, 12000};
  std::vector<std::unique_ptr<CxWave>> sounds;
  for (int16_t value : values) {
    sounds.push_back(MakeWave(world, "s" + std::to_string(value) + ".wav", 300, value, CxSound::kQueued));
    sounds.back()->SetQueue(2);
    sounds.back()->Play();
  }
  EXPECT_TRUE(sounds[0]->IsPlaying());
  EXPECT_FALSE(sounds[1]->IsPlaying());
  EXPECT_TRUE(sounds[1]->IsQueued());
  world.RunFor(1500);
  ASSERT_EQ(finished.list.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(finished.list[static_cast<size_t>(i)], sounds[static_cast<size_t>(i)].get());
  EXPECT_TRUE(CxSound::IsQueueEmpty(2));
  ASSERT_EQ(world.audio.StopCapture(), 0);

  // What a player hears: three tones of exactly 300 ms, each starting within
  // about 100 ms (one idle update plus one loop iteration) after the last.
  const RecordedMix mix = ReadRecordedMix(mixPath);
  // Each tone must span exactly 6615 frames. The first starts at frame 0, and each later tone
  // follows its predecessor within FramesIn(kRate, 111).
  const int length = FramesIn(kRate, 300);
  int previousEnd = -1;
  for (int16_t value : values) {
    const int first = mix.First(value);
    const int last = mix.Last(value);
    ASSERT_GE(first, 0) << value;
    EXPECT_EQ(last - first + 1, length) << value;
    if (previousEnd < 0) {
      EXPECT_EQ(first, 0);
    } else {
      EXPECT_GT(first, previousEnd);
      EXPECT_LE(first - previousEnd, FramesIn(kRate, 100 + 10 + 1)) << value;
    }
    previousEnd = last;
  }
}

// StopQueue(2) stops the playing sound and drops the two waiting ones, leaves queue 3 alone, and
// the dropped sounds never complete later.
void StopQueueDropsTheWaitingOnes(SoundWorld& world) {
  Finished finished;
  std::vector<std::unique_ptr<CxWave>> sounds;
  for (int i = 0; i < 3; ++i) {
    sounds.push_back(MakeWave(world, "w.wav", 400, 3000, CxSound::kQueued));
    sounds.back()->SetQueue(2);
    sounds.back()->Play();
  }
  auto other = MakeWave(world, "o.wav", 2000, 500, CxSound::kQueued);
  other->SetQueue(3);
  other->Play();
  world.RunFor(100);
  ASSERT_TRUE(sounds[0]->IsPlaying());
  CxSound::StopQueue(2);
  EXPECT_TRUE(CxSound::IsQueueEmpty(2));
  for (auto& sound : sounds) {
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsQueued());
  }
  EXPECT_TRUE(other->IsPlaying());
  world.RunFor(1500);
  for (auto& sound : sounds) EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(finished.Count(sounds[1].get()), 0);
  EXPECT_EQ(finished.Count(sounds[2].get()), 0);
}

void CountedLoopPlaysThreeTimes(SoundWorld& world) {
  Finished finished;
  CxSound::SetMasterVolume(127);
  const std::string mixPath = world.dir.File("loop.wav");
  world.audio.StartCapture(mixPath);
  // The counted-loop flag makes the idle update restart the sound. Each restart reports a
  // completion, so three plays give three completions and zero loops left.
  auto sound = MakeWave(world, "l.wav", 200, 5000, CxSound::kCountedLoop);
  sound->SetLoopCount(3);
  sound->Play();
  world.RunFor(2000);
  EXPECT_EQ(finished.Count(sound.get()), 3);
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(sound->GetLoopsLeft(), 0);
  ASSERT_EQ(world.audio.StopCapture(), 0);
  // Three separate plays of 200 ms, restarted by the idle update.
  const RecordedMix mix = ReadRecordedMix(mixPath);
  int plays = 0;
  // Finds each run of 5000 samples, measures it, then continues the search past the run's end;
  // plays is incremented after each run is found.
  for (int from = 0; (from = mix.First(5000, from)) >= 0; ++plays) {
    int end = from;
    while (end + 1 < static_cast<int>(mix.samples.size()) && mix.samples[static_cast<size_t>(end + 1)] == 5000) ++end;
    EXPECT_EQ(end - from + 1, FramesIn(kRate, 200));
    from = end + 1;
  }
  EXPECT_EQ(plays, 3);
}

// Without the counted-loop flag, a loop count of 0 loops inside the mixer. Nothing completes, and
// the sample position keeps counting past the 150 ms file: after 5000 ms it is 110250 frames, not
// a position within one play.
void LoopCountZeroLoopsInTheMixer(SoundWorld& world) {
  Finished finished;
  auto sound = MakeWave(world, "e.wav", 150, 2500);
  sound->SetLoopCount(0);
  sound->Play();
  world.RunFor(5000);
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_FALSE(sound->IsDone());
  EXPECT_EQ(finished.list.size(), 0u);
  EXPECT_EQ(sound->GetSamplePosition(), FramesIn(kRate, 5000));
}

void ExclusiveSoundPausesItsGroup(SoundWorld& world) {
  Finished finished;
  auto background = MakeWave(world, "bg.wav", 3000, 3000);
  background->SetGroup(1);
  auto elsewhere = MakeWave(world, "other.wav", 3000, 0);
  elsewhere->SetGroup(2);
  auto voice = MakeWave(world, "voice.wav", 500, 9000, CxSound::kExclusive);
  voice->SetGroup(1);
  // Static because the completion function is a captureless lambda converted to a function
  // pointer, and such a lambda can only reach statics.
  static bool pausedDuring, otherPausedDuring;
  static CxSound* watched[2];
  watched[0] = background.get();
  watched[1] = elsewhere.get();
  // Samples the pause state of both other sounds while the voice is finishing.
  voice->SetCompletionFunction([](int, CxSound*) {
    pausedDuring = watched[0]->IsPaused();
    otherPausedDuring = watched[1]->IsPaused();
  });
  CxSound::SetMasterVolume(127);
  const std::string mixPath = world.dir.File("exclusive.wav");
  world.audio.StartCapture(mixPath);
  background->Play();
  elsewhere->Play();
  world.RunFor(200);
  const uint32_t before = world.clock.Ticks();
  // An exclusive Play blocks for the voice's 500 ms. It pauses the other group 1 sound and leaves
  // group 2 playing, and the background plays again once it returns.
  voice->Play();  // waits until the voice has ended
  const uint32_t waited = world.clock.Ticks() - before;
  EXPECT_GE(waited, 500u);
  EXPECT_LE(waited, 502u);
  EXPECT_TRUE(pausedDuring);
  EXPECT_FALSE(otherPausedDuring);
  EXPECT_FALSE(background->IsPaused());
  EXPECT_TRUE(background->IsPlaying());
  world.RunFor(100);
  ASSERT_EQ(world.audio.StopCapture(), 0);
  // The background is silent for exactly the voice's length.
  const RecordedMix mix = ReadRecordedMix(mixPath);
  // The group 2 sound holds the value 0 and adds nothing to the mix, so the voice shows as exactly
  // 9000 and the background alone as 3000. The background sample just before the voice, and none
  // of it within the voice, show the pause starts and ends with the voice.
  const int voiceFirst = mix.First(9000);
  const int voiceLast = mix.Last(9000);
  ASSERT_GE(voiceFirst, 0);
  EXPECT_EQ(voiceLast - voiceFirst + 1, FramesIn(kRate, 500));
  EXPECT_EQ(mix.Last(3000, 0) > voiceLast, true);
  EXPECT_EQ(mix.First(3000, voiceFirst) > voiceLast, true);
  EXPECT_EQ(mix.samples[static_cast<size_t>(voiceFirst - 1)], 3000);
}

void LegacyOutputWhenPrimaryIsOff(SoundWorld& world) {
  // UseDirectSound=0 opens the output without the primary mode, and setup still succeeds.
  EXPECT_EQ(world.setupResult, 0);
  EXPECT_TRUE(world.audio.IsOpen());
  EXPECT_FALSE(world.audio.OpenedPrimary());
}

void PrimaryOutputWithItsFragments(SoundWorld& world) {
  EXPECT_TRUE(world.audio.OpenedPrimary());
  // MixFragmentCount=4 gives a buffer of 4 × 128 frames. Rate, channel count, number of queues and
  // master volume all come from the options text.
  EXPECT_EQ(world.audio.BufferFrames(), 4 * 128);
  EXPECT_EQ(world.audio.GetFormat().rate, 44100);
  EXPECT_EQ(world.audio.GetFormat().channels, 2);
  EXPECT_EQ(CxSound::GetNumQueues(), 3);
  EXPECT_EQ(CxSound::GetMasterVolume(), 90);
}

void MasterVolumeReadsBackExactly(SoundWorld& world) {
  CxSound::SetMasterVolume(127);
  EXPECT_EQ(CxSound::GetMasterVolume(), 127);
  EXPECT_FLOAT_EQ(CxSound::GetMixer()->GetMasterLevel(), 1.0f);
  // Every value from 0 to 127 must read back unchanged; 127 maps to a mixer level of exactly 1.0,
  // and values outside the range are clamped to 0 or 127.
  for (int v = 0; v <= 127; ++v) {
    CxSound::SetMasterVolume(v);
    ASSERT_EQ(CxSound::GetMasterVolume(), v);
  }
  CxSound::SetMasterVolume(300);
  EXPECT_EQ(CxSound::GetMasterVolume(), 127);
  CxSound::SetMasterVolume(-4);
  EXPECT_EQ(CxSound::GetMasterVolume(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoundEdgeCases,
    ::testing::Values(EdgeCase{"QueueChoiceTakesTheEmptiestHighest", "", QueueChoiceTakesTheEmptiestHighest},
                      EdgeCase{"QueuedSoundsPlayOneAfterAnother", "", QueuedSoundsPlayOneAfterAnother},
                      EdgeCase{"StopQueueDropsTheWaitingOnes", "", StopQueueDropsTheWaitingOnes},
                      EdgeCase{"CountedLoopPlaysThreeTimes", "", CountedLoopPlaysThreeTimes},
                      EdgeCase{"LoopCountZeroLoopsInTheMixer", "", LoopCountZeroLoopsInTheMixer},
                      EdgeCase{"ExclusiveSoundPausesItsGroup", "", ExclusiveSoundPausesItsGroup},
                      EdgeCase{"LegacyOutputWhenPrimaryIsOff", "[Engine]\nUseDirectSound=0\n",
                               LegacyOutputWhenPrimaryIsOff},
                      EdgeCase{"PrimaryOutputWithItsFragments",
                               "[Engine.Sound]\nMixFragmentCount=4\nFrequency=44100\nNumChannels=2\nNumQueues=3\n"
                               "MasterVolume=90\n",
                               PrimaryOutputWithItsFragments},
                      EdgeCase{"MasterVolumeReadsBackExactly", "", MasterVolumeReadsBackExactly}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files that are no playable sound.

struct BadFile {
  const char* name;
  const char* fileName;
  std::function<std::string()> bytes;
};

// 2000 frames of a 440 Hz sine, a valid file for the cases below to cut or alter.
std::string GoodWav() { return Pcm16Image(kRate, 1, Sine(2000, kRate, 440, 10000)); }

class SoundBadInput : public ::testing::TestWithParam<BadFile> {};

// Every bad file gives code 2 and one report naming the path. Play then returns 2 without playing,
// and the info query still returns 0, with rate 0.
TEST_P(SoundBadInput, GivesTheOpenErrorAndNeverPlays) {
  SoundWorld world;
  world.errors.ExpectErrors(true);
  LogCapture log;
  const std::string path = world.WriteFile(GetParam().fileName, GetParam().bytes());
  CxWave wave;
  EXPECT_EQ(wave.Open(path.c_str()), 2);
  ASSERT_EQ(world.errors.Reports().size(), 1u);
  EXPECT_EQ(world.errors.Reports()[0].text, "Could not open sound file: " + path);
  EXPECT_FALSE(wave.IsOpen());
  EXPECT_EQ(wave.Play(), 2);
  EXPECT_FALSE(wave.IsPlaying());
  world.RunFor(300);
  CxWavInfo info;
  EXPECT_EQ(wave.GetWavInfo(&info), 0);
  EXPECT_EQ(info.rate, 0);
}

// The cases are cut bodies, cut headers, a size that runs past the end, non-audio content named
// ".mp3", an empty file, and bytes with no RIFF header.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundBadInput,
    ::testing::Values(BadFile{"TruncatedWav", "cut.wav", [] { return GoodWav().substr(0, 1000); }},
                      BadFile{"TruncatedHeader", "short.wav", [] { return GoodWav().substr(0, 20); }},
                      BadFile{"HeaderLiesAboutSize", "lying.wav",
                              [] {
                                std::string image = GoodWav();
                                image[40] = '\x7F';  // data chunk size grows far past the end
                                image[43] = '\x10';
                                return image;
                              }},
                      BadFile{"TextNamedMp3", "notes.mp3",
                              [] { return std::string("These are meeting notes, not music.\n", 37); }},
                      BadFile{"PngNamedMp3", "picture.mp3",
                              [] { return std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10", 20); }},
                      BadFile{"EmptyFile", "empty.wav", [] { return std::string(); }},
                      BadFile{"MissingRiffNamedWav", "raw.wav", [] { return std::string(4000, '\x11'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file gives the same code and text as a file whose content is bad.
TEST(Sound, MissingFileGivesTheOpenError) {
  SoundWorld world;
  world.errors.ExpectErrors(true);
  CxWave wave;
  const std::string path = world.dir.File("nowhere.wav");
  EXPECT_EQ(wave.Open(path.c_str()), 2);
  ASSERT_EQ(world.errors.Reports().size(), 1u);
  EXPECT_EQ(world.errors.Reports()[0].text, "Could not open sound file: " + path);
}

TEST(Sound, MemoryThatIsNoSoundGivesTheOpenError) {
  SoundWorld world;
  world.errors.ExpectErrors(true);
  LogCapture log;
  CxWave wave;
  // A RIFF/WAVE header of 12 bytes and nothing after it. The report says "(memory)" where a path
  // would go, and null data of length 0 also gives 2.
  const char junk[] = "RIFF\x04\0\0\0WAVE";
  EXPECT_EQ(wave.OpenMemory(junk, sizeof junk - 1, false), 2);
  EXPECT_EQ(world.errors.Reports().at(0).text, "Could not open sound file: (memory)");
  EXPECT_EQ(wave.OpenMemory(nullptr, 0, true), 2);
}

// ---------------------------------------------------------------------------
// The rest of the sound's life.

TEST(Sound, IdleFunctionExistsWhileSoundsDo) {
  // The idle function is added once for the first sound, not again for the second, and removed
  // once after both are gone.
  SoundWorld world;
  const int adds = SoundWorld::IdleAdds();
  const int removes = SoundWorld::IdleRemoves();
  EXPECT_FALSE(SoundWorld::IdleRegistered());
  {
    CxWave first;
    EXPECT_TRUE(SoundWorld::IdleRegistered());
    CxWave second;
    EXPECT_EQ(SoundWorld::IdleAdds(), adds + 1);
  }
  EXPECT_FALSE(SoundWorld::IdleRegistered());
  EXPECT_EQ(SoundWorld::IdleRemoves(), removes + 1);
}

// Counts how often the idle update reaches it.
class CountingWave : public CxWave {
public:
  // Counts the call, then keeps the normal update behaviour.
  int Update() override {
    ++updates;
    return CxWave::Update();
  }
  int updates = 0;
};

TEST(Sound, IdleUpdateRunsAtMostTenTimesASecond) {
  SoundWorld world;
  CountingWave wave;
  // Over 2 s the wave must see 18 to 20 updates, which is the limit of ten a second.
  world.RunFor(2000, 1);
  EXPECT_GE(wave.updates, 18);
  EXPECT_LE(wave.updates, 20);
}

TEST(Sound, FireAndForgetSoundIsDeletedOnceFinished) {
  SoundWorld world;
  Finished finished;
  const int before = CxSound::SoundCount();
  // Ownership is released: the sound deletes itself. At 50 ms it still exists, and by 250 ms (100
  // ms of sound plus up to one idle period) it is gone, after one completion.
  CxWave* wave = MakeWave(world, "f.wav", 100, 1000, CxSound::kDeleteWhenDone).release();
  wave->Play();
  EXPECT_EQ(CxSound::SoundCount(), before + 1);
  world.RunFor(50);
  EXPECT_EQ(CxSound::SoundCount(), before + 1);
  world.RunFor(200);
  EXPECT_EQ(CxSound::SoundCount(), before);
  EXPECT_EQ(finished.list.size(), 1u);
}

TEST(Sound, ShutdownDeletesFireAndForgetSoundsOnly) {
  auto world = std::make_unique<SoundWorld>();
  auto kept = MakeWave(*world, "k.wav", 1000, 1000);
  MakeWave(*world, "f.wav", 1000, 1000, CxSound::kDeleteWhenDone).release()->Play();
  kept->Play();
  EXPECT_EQ(CxSound::SoundCount(), 2);
  // Shutting down deletes only the fire-and-forget sound. The kept one is stopped but stays open,
  // and it outlives the world.
  world.reset();
  EXPECT_EQ(CxSound::SoundCount(), 1);
  EXPECT_FALSE(kept->IsPlaying());
  EXPECT_TRUE(kept->IsOpen());
}

TEST(Sound, WaitingPlayReturnsAfterTheSound) {
  SoundWorld world;
  Finished finished;
  auto wave = MakeWave(world, "w.wav", 250, 1000, CxSound::kWait);
  const uint32_t before = world.clock.Ticks();
  // A waiting Play returns only after the 250 ms sound has ended and its completion has run.
  EXPECT_EQ(wave->Play(), 0);
  EXPECT_GE(world.clock.Ticks() - before, 250u);
  EXPECT_LE(world.clock.Ticks() - before, 251u);
  EXPECT_EQ(finished.Count(wave.get()), 1);
  EXPECT_FALSE(wave->IsPlaying());
}

TEST(Sound, WaitingPlayOfAnEndlessSoundPlaysItOnce) {
  SoundWorld world;
  auto wave = MakeWave(world, "w.wav", 100, 1000, CxSound::kWait);
  // With an endless loop count, a waiting Play still returns after about one play (at most 102 ms)
  // instead of blocking forever.
  wave->SetLoopCount(0);
  const uint32_t before = world.clock.Ticks();
  wave->Play();
  EXPECT_LE(world.clock.Ticks() - before, 102u);
}

TEST(Sound, WithoutAnOutputSoundsFinishAtOnce) {
  SoundWorld world("[Engine]\nUseDirectSound=1\n");
  CxSound::Shutdown();
  world.audio.SetRefuseAll(true);
  LogCapture log;
  // Refused outputs make Setup return 13, yet the system counts as initialised, and a master
  // volume of -1 marks it as having no output.
  EXPECT_EQ(CxSound::Setup(world.options), 13);
  EXPECT_TRUE(CxSound::IsInitialised());
  EXPECT_EQ(CxSound::GetMasterVolume(), -1);
  Finished finished;
  auto plain = MakeWave(world, "a.wav", 1000, 1000);
  auto queued = MakeWave(world, "b.wav", 1000, 1000, CxSound::kQueued);
  auto second = MakeWave(world, "c.wav", 1000, 1000, CxSound::kQueued);
  queued->SetQueue(1);
  second->SetQueue(1);
  auto waiting = MakeWave(world, "d.wav", 1000, 1000, CxSound::kWait);
  plain->Play();
  queued->Play();
  second->Play();
  waiting->Play();
  // Every Play completes at once, the waiting and queued ones included, and the queue ends empty.
  // The count stays at four afterwards, so nothing completes twice.
  EXPECT_EQ(finished.list.size(), 4u);
  EXPECT_TRUE(CxSound::IsQueueEmpty(1));
  world.RunFor(500);
  EXPECT_EQ(finished.list.size(), 4u);
}

TEST(Sound, PrimaryRefusedFallsBackToLegacy) {
  SoundWorld world;
  CxSound::Shutdown();
  world.audio.SetRefusePrimary(true);
  EXPECT_EQ(CxSound::Setup(world.options), 0);
  EXPECT_FALSE(world.audio.OpenedPrimary());
  // The fallback succeeds, and the master volume reads 100 here.
  EXPECT_EQ(CxSound::GetMasterVolume(), 100);
}

TEST(Sound, NotInitialisedPlaysNothing) {
  SoundWorld world;
  CxSound::Shutdown();
  auto wave = MakeWave(world, "n.wav", 100, 1000, CxSound::kQueued);
  // Before Setup, Play returns 0 but neither plays nor queues. IsQueueEmpty reports false both for
  // queue 0 and for queue 16.
  EXPECT_EQ(wave->Play(), 0);
  EXPECT_FALSE(wave->IsPlaying());
  EXPECT_FALSE(wave->IsQueued());
  EXPECT_FALSE(CxSound::IsQueueEmpty(0));
  EXPECT_FALSE(CxSound::IsQueueEmpty(16));
}

TEST(Sound, NoFreeVoiceGivesError13) {
  SoundWorld world;
  std::vector<std::unique_ptr<CxWave>> waves;
  // Occupies every mixer voice with a 1 s sound, so the next Play finds none free.
  for (int i = 0; i < CxMixer::kVoiceCount; ++i) {
    waves.push_back(MakeWave(world, "v.wav", 1000, 10));
    waves.back()->Play();
  }
  Finished finished;
  auto extra = MakeWave(world, "x.wav", 1000, 10);
  world.errors.ExpectErrors(true);
  EXPECT_EQ(extra->Play(), 13);
  ASSERT_EQ(world.errors.Reports().size(), 1u);
  EXPECT_EQ(world.errors.Reports()[0].text, "Could not allocate an HSAMPLE. (all voices are in use)");
  EXPECT_FALSE(extra->IsPlaying());
  EXPECT_EQ(finished.Count(extra.get()), 1);
  // A sound in error does not play again until it is opened anew.
  waves.front()->Stop();
  EXPECT_EQ(extra->Play(), 13);
  EXPECT_FALSE(extra->IsPlaying());
  EXPECT_EQ(extra->Open(world.dir.File("x.wav").c_str()), 0);
  EXPECT_EQ(extra->Play(), 0);
  EXPECT_TRUE(extra->IsPlaying());
}

TEST(Sound, VolumeIsClampedAndAppliesToThePlayingVoice) {
  SoundWorld world;
  const std::string mixPath = world.dir.File("vol.wav");
  world.audio.StartCapture(mixPath);
  auto wave = MakeWave(world, "v.wav", 1000, 12700);
  // Volume is clamped to 0–127. With master 127, the value 12700 at volume 100 mixes to 12700 ×
  // 100 / 127 = 10000.
  wave->SetVolume(200);
  EXPECT_EQ(wave->GetVolume(), 127);
  wave->SetVolume(-3);
  EXPECT_EQ(wave->GetVolume(), 0);
  wave->SetVolume(100);
  CxSound::SetMasterVolume(127);
  wave->Play();
  world.RunFor(100);
  // Lowering the volume at 100 ms reaches the playing voice: at 150 ms the sample is about 5000.
  wave->SetVolume(50);
  EXPECT_EQ(wave->GetVolume(), 50);
  world.RunFor(100);
  ASSERT_EQ(world.audio.StopCapture(), 0);
  const RecordedMix mix = ReadRecordedMix(mixPath);
  EXPECT_NEAR(mix.samples[10], 10000, 1);
  EXPECT_NEAR(mix.samples[static_cast<size_t>(FramesIn(kRate, 150))], 5000, 1);
}

TEST(Sound, PauseAndResumeHoldThePlace) {
  SoundWorld world;
  auto wave = MakeWave(world, "p.wav", 1000, 1000);
  wave->Play();
  world.RunFor(100);
  wave->Pause();
  EXPECT_TRUE(wave->IsPaused());
  EXPECT_FALSE(wave->IsDone());
  // The position held after the pause must not move during 2 s paused. After Resume the remaining
  // 900 ms play out within the next 1000 ms.
  const int64_t held = wave->GetSamplePosition();
  world.RunFor(2000);
  EXPECT_EQ(wave->GetSamplePosition(), held);
  EXPECT_EQ(wave->GetSampleStatus(), kVoicePaused);
  wave->Resume();
  EXPECT_FALSE(wave->IsPaused());
  world.RunFor(1000);
  EXPECT_FALSE(wave->IsPlaying());
}

TEST(Sound, FreeOnStopDropsTheDataAndReadsItAgainByName) {
  SoundWorld world;
  auto wave = MakeWave(world, "d.wav", 100, 1000, CxSound::kFreeOnStop);
  EXPECT_EQ(wave->Play(), 0);
  EXPECT_TRUE(wave->IsPlaying());
  world.RunFor(300);
  // Once finished, the data is freed and the sound reads as closed; Play reopens it by its file
  // name.
  EXPECT_FALSE(wave->IsOpen());
  EXPECT_EQ(wave->Play(), 0);
  EXPECT_TRUE(wave->IsPlaying());
  EXPECT_TRUE(wave->IsOpen());
}

TEST(Sound, OpenMemoryCopiesOrBorrows) {
  SoundWorld world;
  std::string image = Pcm16Image(kRate, 1, Constant(FramesIn(kRate, 100), 1234));
  CxWave copied, borrowed;
  ASSERT_EQ(copied.OpenMemory(image.data(), image.size(), false), 0);
  ASSERT_EQ(borrowed.OpenMemory(image.data(), image.size(), true), 0);
  // OpenMemory with false copies the data to a new address, while true keeps the caller's pointer;
  // either way the sound has no name.
  EXPECT_NE(copied.GetData(), reinterpret_cast<const uint8_t*>(image.data()));
  EXPECT_EQ(borrowed.GetData(), reinterpret_cast<const uint8_t*>(image.data()));
  EXPECT_TRUE(copied.GetName().IsEmpty());
  copied.SetFlags(CxSound::kFreeOnStop);  // no name: the data must survive Play's own stop
  EXPECT_EQ(copied.Play(), 0);
  EXPECT_TRUE(copied.IsPlaying());
}

TEST(Sound, PlaybackRateChangesPitchAndLength) {
  SoundWorld world;
  auto wave = MakeWave(world, "r.wav", 200, 1000);
  // A rate of 0 means none has been set. At 11025, half of kRate, the 200 ms file plays for 400
  // ms: still playing at 300 ms and ended by 550 ms.
  EXPECT_EQ(wave->GetPlaybackRate(), 0);
  wave->SetPlaybackRate(11025);
  wave->Play();
  EXPECT_EQ(wave->GetPlaybackRate(), 11025);
  world.RunFor(300);
  EXPECT_TRUE(wave->IsPlaying());
  world.RunFor(250);
  EXPECT_FALSE(wave->IsPlaying());
}

TEST(Sound, CompressedSoundPlaysAndReportsItsInfo) {
  SoundWorld world;
  auto wave = MakeWave(world, "c.wav", 500, 0);
  // Reopens the same object with a sine, so the data to be compressed is not constant.
  const std::string path =
      world.WriteFile("sine.wav", Pcm16Image(kRate, 1, Sine(FramesIn(kRate, 500), kRate, 440, 9000)));
  ASSERT_EQ(wave->Open(path.c_str()), 0);
  const size_t pcmSize = wave->GetDataSize();
  EXPECT_FALSE(wave->IsADPCM());
  EXPECT_EQ(wave->CompressADPCM(), 0);
  EXPECT_TRUE(wave->IsADPCM());
  // At 4 bits per sample, ADPCM data must be under a third of the 16-bit size. A second
  // CompressADPCM returns 0 and changes nothing.
  EXPECT_LT(wave->GetDataSize(), pcmSize / 3);
  EXPECT_EQ(wave->CompressADPCM(), 0);  // already compressed: stays as it is
  CxWavInfo info;
  ASSERT_EQ(wave->GetWavInfo(&info), 0);
  EXPECT_TRUE(info.isAdpcm);
  EXPECT_EQ(info.samples, FramesIn(kRate, 500));
  EXPECT_EQ(info.rate, kRate);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.bits, 4);
  EXPECT_EQ(info.blockSize, 512);

  Finished finished;
  wave->SetFlags(CxSound::kWait);
  const uint32_t before = world.clock.Ticks();
  wave->Play();
  EXPECT_GE(world.clock.Ticks() - before, 500u);
  EXPECT_LE(world.clock.Ticks() - before, 501u);
  EXPECT_EQ(finished.Count(wave.get()), 1);

  // Decompression restores 16-bit data with the same sample count of 11025.
  EXPECT_EQ(wave->DecompressADPCM(), 0);
  ASSERT_EQ(wave->GetWavInfo(&info), 0);
  EXPECT_FALSE(info.isAdpcm);
  EXPECT_EQ(info.bits, 16);
  EXPECT_EQ(info.samples, FramesIn(kRate, 500));
}

TEST(Sound, WavInfoOfNoWavIsError13) {
  SoundWorld world;
  const std::string lame = FindLame();
  // Skipped, not failed, when the encoder is not installed.
  if (lame.empty()) GTEST_SKIP() << "no MP3 encoder (Debian package lame) installed";
  const std::string wav = world.WriteFile("m.wav", Pcm16Image(kRate, 1, Sine(kRate / 2, kRate, 440, 9000)));
  const std::string mp3 = world.dir.File("m.mp3");
  ASSERT_EQ(std::system((lame + " --quiet -m m -b 64 " + wav + " " + mp3).c_str()), 0);
  CxWave wave;
  ASSERT_EQ(wave.Open(mp3.c_str()), 0);
  world.errors.ExpectErrors(true);
  CxWavInfo info;
  // An MP3 opens and plays, but the WAV info query and ADPCM compression both return 13 for it.
  EXPECT_EQ(wave.GetWavInfo(&info), 13);
  EXPECT_EQ(world.errors.Reports().at(0).text, "Could not get WAV Info. (not a RIFF WAVE file)");
  EXPECT_EQ(wave.CompressADPCM(), 13);
}

TEST(Sound, Mp3PlaysForItsExactLength) {
  SoundWorld world;
  const std::string lame = FindLame();
  if (lame.empty()) GTEST_SKIP() << "no MP3 encoder (Debian package lame) installed";
  const std::string wav = world.WriteFile("one.wav", Pcm16Image(kRate, 1, Sine(kRate, kRate, 440, 12000)));
  const std::string mp3 = world.dir.File("one.mp3");
  ASSERT_EQ(std::system((lame + " --quiet -m m -b 64 " + wav + " " + mp3).c_str()), 0);
  auto wave = std::make_unique<CxWave>();
  ASSERT_EQ(wave->Open(mp3.c_str()), 0);
  wave->SetFlags(CxSound::kWait);
  const uint32_t before = world.clock.Ticks();
  wave->Play();
  // Gapless decoding: 22050 frames, one second, not a frame of encoder padding more.
  EXPECT_GE(world.clock.Ticks() - before, 1000u);
  EXPECT_LE(world.clock.Ticks() - before, 1001u);
}

TEST(Sound, Mp3InAWavFilePlaysForItsExactLength) {
  SoundWorld world;
  const std::string lame = FindLame();
  if (lame.empty()) GTEST_SKIP() << "no MP3 encoder (Debian package lame) installed";
  const std::string wav = world.WriteFile("one.wav", Pcm16Image(kRate, 1, Sine(kRate, kRate, 440, 12000)));
  const std::string mp3 = world.dir.File("one.mp3");
  ASSERT_EQ(std::system((lame + " --quiet -m m -b 64 " + wav + " " + mp3).c_str()), 0);
  // The MP3 bytes wrapped in a WAV container must play for the same exact length.
  const std::string wrapped = world.WriteFile("wrapped.wav", Mp3InWav(world.dir.Read("one.mp3"), kRate, 1, kRate));
  auto wave = std::make_unique<CxWave>();
  ASSERT_EQ(wave->Open(wrapped.c_str()), 0);
  wave->SetFlags(CxSound::kWait);
  const uint32_t before = world.clock.Ticks();
  wave->Play();
  EXPECT_GE(world.clock.Ticks() - before, 1000u);
  EXPECT_LE(world.clock.Ticks() - before, 1001u);
}

}  // namespace
