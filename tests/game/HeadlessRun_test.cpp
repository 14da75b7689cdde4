// The real executable, headless, on small data folders made here: what a
// script or a sequence asks for is heard, seen and logged, the command line
// is honoured, and a run without a player never waits for one.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/CxRandom.h"
#include "game/GameFixtures.h"
#include "game/RunHeartline.h"
#include "media/CxWavInfo.h"
#include "support/MovieWriter.h"
#include "support/TestSupport.h"

namespace {

constexpr int kRate = 22050;

// Mono 16-bit PCM at the mixer's rate: frames samples of level.
std::string ConstantWav(int frames, int16_t level) {
  const std::vector<int16_t> samples(static_cast<size_t>(frames), level);
  return CxWavInfo::MakePcmImage(kRate, 16, 1, samples.data(), samples.size() * 2);
}

struct Heard {
  bool read = false;
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // the first channel
};

Heard ReadHeard(const std::string& bytes) {
  Heard heard;
  CxWavInfo info;
  const char* why = nullptr;
  if (!CxWavInfo::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info, &why)) return heard;
  if (info.bits != 16 || info.channels < 1) return heard;
  heard.read = true;
  heard.rate = info.rate;
  heard.channels = info.channels;
  const size_t frameBytes = static_cast<size_t>(2 * info.channels);
  for (size_t at = info.dataOffset; at + frameBytes <= info.dataOffset + info.dataSize; at += frameBytes) {
    int16_t sample;
    std::memcpy(&sample, bytes.data() + at, 2);
    heard.samples.push_back(sample);
  }
  return heard;
}

// The longest run of samples within one step of level.
int LongestRunOf(const std::vector<int16_t>& samples, double level) {
  int longest = 0, run = 0;
  for (int16_t s : samples) {
    run = s >= level - 1.0 && s <= level + 1.0 ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  return longest;
}

// Every value printed as "name=value" on the log, in order.
std::vector<std::string> Printed(const std::string& log, const std::string& name) {
  std::vector<std::string> values;
  const std::regex line(name + "=([^\\n]*)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    values.push_back((*it)[1]);
  return values;
}

class HeadlessRun : public testing::Test {
protected:
  void SetUp() override { WriteGameData(data); }  // every run loads them

  // Runs the data folder headless on a clock of 16 ms per frame.
  int Run(std::vector<std::string> args, std::string* errors) {
    std::vector<std::string> all = {"--headless", "--fixed-step", "16", "--data", data.Path(), "--options",
                                    home.File("Heartline.ini")};
    all.insert(all.end(), args.begin(), args.end());
    return RunHeartline(all, home, errors);
  }

  TempDir home;
  TempDir data;
};

}  // namespace

// --audio-out writes what the null mixer played: a sound played from a
// script or an event is there, sample for sample, for its whole length.
TEST_F(HeadlessRun, WhatScriptsAndEventsPlayIsInTheAudioOut) {
  constexpr int kFrames = kRate / 2;
  constexpr int16_t kLevel = 6000;
  data.Write("x.wav", ConstantWav(kFrames, kLevel));
  const struct {
    const char* how;
    const char* script;
  } cases[] = {
      {"script PlaySound", "PlaySound(\"x.wav\")\n"},
      {"script PlaySound after PreLoadSound", "PreLoadSound(\"x.wav\")\nPlaySound(\"x.wav\")\n"},
      {"sound event", "DoEvent(\"system.PlaySound(1, x.wav)\")\n"},
  };
  for (const auto& c : cases) {
    data.Write("startup.lua", c.script);
    const std::string out = home.File("heard.wav");
    std::string errors;
    ASSERT_EQ(Run({"--frames", "60", "--audio-out", out, "--set", "Engine.Sound/MasterVolume=127"}, &errors), 0)
        << c.how << "\n" << errors;
    const Heard heard = ReadHeard(home.Read("heard.wav"));
    ASSERT_TRUE(heard.read) << c.how;
    EXPECT_EQ(heard.rate, kRate) << c.how;
    // 60 frames of 16 ms: about a second was mixed, half of it the sound.
    EXPECT_GE(static_cast<int>(heard.samples.size()), kRate * 9 / 10) << c.how;
    // A sound plays at its own volume, 100 of 127, under the master volume
    // the game sets at start-up, 25 of 127 (after the setting).
    EXPECT_EQ(LongestRunOf(heard.samples, kLevel * 100.0 / 127.0 * 25.0 / 127.0), kFrames) << c.how;
  }
}

TEST_F(HeadlessRun, AudioOutIsRefusedWithAWindow) {
  std::string errors;
  EXPECT_EQ(RunHeartline({"--audio-out", home.File("heard.wav")}, home, &errors), 2);
  EXPECT_NE(errors.find("--audio-out"), std::string::npos) << errors;
}

// Error boxes opened while no player is there are logged and answered with
// their first button; the frame limit also ends the loops of boxes, dialogs
// and the credits opened after it was reached.
TEST_F(HeadlessRun, NeverWaitsForAPlayer) {
  const struct {
    const char* name;
    const char* startup;
    const char* orbIni;
    std::vector<std::string> logged;
  } cases[] = {
      {"two bad event texts",
       "DoEvent(\"system.PlaySound(1)\")\n"
       "DoEvent(\"system.PlayMovie(only-a-name)\")\n",
       "",
       {"system.PlaySound(1)", "system.PlayMovie(only-a-name)",
        "Event Create Procedure returned NULL [answered \"Continue\"]"}},
      {"credits only a player ends", "", "[Credits]\nScrollTimeInterval=10\n", {}},
  };
  for (const auto& c : cases) {
    data.Write("startup.lua", c.startup);
    data.Write("orb.ini", c.orbIni);
    std::string errors;
    // The engine's own error boxes: the game's error hook would end the run
    // at the first error instead of opening one.
    ASSERT_EQ(Run({"--frames", "50", "--set", "Options/CustomErrorHandler=0"}, &errors), 0) << c.name << "\n" << errors;
    for (const std::string& text : c.logged) EXPECT_NE(errors.find(text), std::string::npos) << c.name << ": " << text;
  }
}

// A sequence's movie event holds the next line for the movie's length: the
// data names "m.bik", the project ships its animated PNG.
TEST_F(HeadlessRun, AMovieInASequenceHoldsTheNextLineForItsLength) {
  ApngRecipe recipe;
  recipe.width = 40;
  recipe.height = 30;
  recipe.delayMs = 100;
  recipe.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  data.Write("m.apng", WriteApng(recipe));
  data.Write("seq.txt",
             "Event system.PlayMovie(m.bik, -1, -1, 0, 0)\n"
             "Lua print('after=' .. ticks)\n");
  data.Write("startup.lua",
             "ticks = 0\n"
             "DoLuaTimerEvent(100000, 16, 'ticks = ticks + 16', CreateChannel())\n"
             "DoSequence('seq.txt')\n");
  std::string log;
  ASSERT_EQ(Run({"--frames", "60"}, &log), 0) << log;
  const std::vector<std::string> after = Printed(log, "after");
  ASSERT_EQ(after.size(), 1u) << log;
  // Three frames of 100 ms: the last one is due at 200 ms, and the movie
  // ends on the update after it.
  // The counter runs one timer step behind, and the first frames, before
  // the window is active, each sleep 60 ms (the engine's 50, the game's 10)
  // with one step counted.
  EXPECT_GE(std::stoi(after[0]), 200 - 2 * 16) << log;
  EXPECT_LT(std::stoi(after[0]), 400) << log;
  EXPECT_EQ(log.find("Event Create Procedure"), std::string::npos) << log;
  EXPECT_EQ(log.find("Message box"), std::string::npos) << log;
}

// The seed given with --set is the one the run uses: the same seed gives the
// same numbers, and a recording of the run replays to the same numbers.
TEST_F(HeadlessRun, TheSeedGivenOnTheCommandLineHolds) {
  data.Write("startup.lua",
             "DoEvent(\"system.SetVarRandom(pick, 1, 1000000)\")\n"
             "DoLuaEvent(\"print('pick=' .. Interpolate('$pick'))\")\n");
  std::string log;
  std::vector<std::vector<std::string>> picks;
  for (const char* seed : {"5", "5", "6"}) {
    ASSERT_EQ(Run({"--frames", "10", "--set", std::string("Engine/RandomNumberSeed=") + seed}, &log), 0) << log;
    picks.push_back(Printed(log, "pick"));
    ASSERT_EQ(picks.back().size(), 1u) << log;
  }
  CxRandom::Seed(5);
  EXPECT_EQ(picks[0][0], std::to_string(CxRandom::Range(1, 1000000)));
  EXPECT_EQ(picks[1], picks[0]);
  EXPECT_NE(picks[2], picks[0]);

  const std::string recording = home.File("run.replay");
  ASSERT_EQ(Run({"--frames", "10", "--set", "Engine/RandomNumberSeed=5", "--record", recording}, &log), 0) << log;
  EXPECT_EQ(Printed(log, "pick"), picks[0]);
  ASSERT_EQ(RunHeartline({"--replay", recording, "--data", data.Path()}, home, &log), 0) << log;
  EXPECT_EQ(Printed(log, "pick"), picks[0]);
}

// A player's run whose window cannot be made ends with the window error's
// code and says why on standard error (a desktop would also show it).
TEST(PlayerRun, WithoutAWindowEndsWithTheWindowErrorAndSaysWhy) {
  TempDir home;
  std::string errors;
  EXPECT_EQ(RunHeartline({"--options", home.File("Heartline.ini"), "--frames", "5"}, home, &errors,
                         {"SDL_VIDEODRIVER=bogus", "SDL_AUDIODRIVER=dummy"}),
            13);
  EXPECT_NE(errors.find("Unable to CreateWindow(Heartline)"), std::string::npos) << errors;
  EXPECT_NE(errors.find("SDL video could not start"), std::string::npos) << errors;
}
