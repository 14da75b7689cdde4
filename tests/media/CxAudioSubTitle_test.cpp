/*
 * Tests CxAudioSubTitle: parsing "duration,text" lines from memory, and timed playback on
 * SoundWorld's manual clock with pausing, a waiting Play and a missing file. The parsing cases
 * list each input with the (duration, text) pairs expected from it. The play tests advance the
 * clock by hand and call Update, so line changes happen exactly at the clock values chosen. Each
 * play test runs with an 800 × 600 display tree, and the last one checks that nothing was added to
 * its root.
 */
#include "media/CxAudioSubTitle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestKit.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawText.h"

namespace {

// Counts completion callbacks; SetUp resets it, so each play test sees only its own calls.
int g_completions = 0;
void CountCompletion(int, CxSound*) { ++g_completions; }

struct ParseCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::string>> lines;  // duration, text
};

class SubTitleParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SubTitleParsing, ReadsDurationsAndTexts) {
  CxAudioSubTitle subtitle;
  ASSERT_EQ(subtitle.OpenMemory(GetParam().text.data(), GetParam().text.size(), true), 0);
  ASSERT_EQ(subtitle.GetLineCount(), static_cast<int>(GetParam().lines.size()));
  for (int i = 0; i < subtitle.GetLineCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(subtitle.GetLine(i).duration, GetParam().lines[static_cast<size_t>(i)].first);
    EXPECT_STREQ(subtitle.GetLine(i).text.c_str(), GetParam().lines[static_cast<size_t>(i)].second.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SubTitleParsing,
    ::testing::Values(ParseCase{"TwoLines", "1000,Hello\n-1,Bye\n", {{1000, "Hello"}, {150, "Bye"}}},
                      ParseCase{"LeadingSpacesAndCrLf", "250,   Hi there\r\n-1,  a, b\r\n", {{250, "Hi there"}, {200, "a, b"}}},
                      ParseCase{"StopsAtALineWithoutComma", "10,one\nno comma here\n20,two\n", {{10, "one"}}},
                      ParseCase{"LastLineWithoutNewline", "5,x\n7,y", {{5, "x"}, {7, "y"}}},
                      ParseCase{"EmptyText", "-1,\n", {{0, ""}}},
                      ParseCase{"OtherNegativesCountTheText", "-7,abcd\n", {{200, "abcd"}}},
                      ParseCase{"HugeDurationsAreCut", "99999999999999,forever\n", {{CxAudioSubTitle::kMaxDuration, "forever"}}},
                      ParseCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

class SubTitlePlay : public ::testing::Test {
protected:
  void SetUp() override {
    CxDisplayTree::SetUp(CxSize{800, 600}, 1);
    g_completions = 0;
  }
  void TearDown() override { CxDisplayTree::TearDown(); }
  SoundWorld world;
};

TEST_F(SubTitlePlay, PausingHoldsTheLine) {
  CxAudioSubTitle subtitle;
  ASSERT_EQ(subtitle.Open(world.WriteFile("talk.txt", "100,a\n100,b\n").c_str()), 0);
  subtitle.Play();
  world.clock.Advance(50);
  // 50 units pass before the pause. The 1000 units while paused do not count, so after Resume the
  // line needs 50 more.
  subtitle.Pause();
  world.clock.Advance(1000);
  subtitle.Update();
  EXPECT_EQ(subtitle.GetCurrentLine(), 0);
  subtitle.Resume();
  world.clock.Advance(49);
  subtitle.Update();
  // 50 + 49 = 99 is still short of the 100 the first line lasts.
  EXPECT_EQ(subtitle.GetCurrentLine(), 0);
  world.clock.Advance(1);
  subtitle.Update();
  EXPECT_EQ(subtitle.GetCurrentLine(), 1);
}

TEST_F(SubTitlePlay, AWaitingPlayReturnsWhenTheLastLineIsOver) {
  CxAudioSubTitle subtitle;
  ASSERT_EQ(subtitle.Open(world.WriteFile("talk.txt", "300,a\n-1,bcd\n").c_str()), 0);
  // kWait makes Play block until the last line is over. That is 300 + "bcd" at 50 per character =
  // 450 on the clock, after which the completion function has run once.
  subtitle.SetFlags(CxSound::kWait);
  subtitle.SetCompletionFunction(&CountCompletion);
  const uint32_t start = world.clock.Ticks();
  EXPECT_EQ(subtitle.Play(), 0);
  EXPECT_EQ(world.clock.Ticks() - start, 450u);
  EXPECT_FALSE(subtitle.IsPlaying());
  EXPECT_EQ(g_completions, 1);
}

TEST_F(SubTitlePlay, AMissingFileHasNoLinesAndFinishesAtOnce) {
  ErrorRecorder errors;
  CxAudioSubTitle subtitle;
  // A missing file is not an error for Open; it gives zero lines, and ErrorRecorder takes whatever
  // error gets reported.
  EXPECT_EQ(subtitle.Open(world.dir.File("absent.txt").c_str()), 0);
  EXPECT_EQ(subtitle.GetLineCount(), 0);
  subtitle.SetCompletionFunction(&CountCompletion);
  EXPECT_EQ(subtitle.Play(), 0);
  EXPECT_FALSE(subtitle.IsPlaying());
  EXPECT_EQ(g_completions, 1);
  EXPECT_EQ(CxDisplayTree::Root()->CountChildren(0), 0);
}

}  // namespace
