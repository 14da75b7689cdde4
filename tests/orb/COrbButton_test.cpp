/*
 * Tests COrbButton placed on a 100 × 100 display tree, with a strip picture of n frames of 8 × 8
 * side by side. Make builds a button and shows it at (10, 10); Run moves time in 10 ms steps of
 * the SoundWorld's clock, each followed by a run of the idle functions, and MoveTo sends mouse
 * moves through the display tree. The tests cover which frames each button state shows, the hover
 * loop, clamping of state frame ranges, blit parameters by colour depth, flashing, the delayed
 * rollover sound, its suppression during movies and the hover cursor.
 */
#include "orb/COrbButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "media/CxWave.h"
#include "media/MediaTestKit.h"

namespace {

// A sound system on the null device, a display tree, and buttons whose
// pictures hold n frames of 8 × 8 at (10, 10). Time moves in frames of 10 ms
// that run the sound update and every idle function (timers, animations).
class OrbButtonTest : public testing::Test {
protected:
  void SetUp() override { CxDisplayTree::SetUp(CxSize{100, 100}, 1); }
  void TearDown() override {
    // The button goes before the tree is torn down, so it is destroyed while the tree it is
    // attached to still exists.
    button.reset();
    CxDisplayTree::TearDown();
  }
  // Replaces any earlier button; the strip is 8 × frames pixels wide and its ownership passes to
  // the button, and a failed Create stops only this helper.
  void Make(int frames, int bpp = 16) {
    button = std::make_unique<COrbButton>();
    auto strip = std::make_unique<CxDrawSurface>();
    ASSERT_EQ(strip->Create(8 * frames, 8, bpp), 0);
    button->SetSurface(std::move(strip), frames);
    button->AttachToRoot();
    button->Show(10, 10, 0);
  }
  void Run(uint32_t ms) {
    // Time moves in whole 10 ms steps, so a duration that is not a multiple of 10 is rounded up
    // (Run(15) makes two steps).
    for (uint32_t t = 0; t < ms; t += 10) {
      world.Step(10);
      ElkRunIdleFunctions();
    }
  }
  static void MoveTo(int x, int y) { CxDisplayTree::DispatchMouse(CxDisplayTree::kMove, 0, CxPoint{x, y}); }
  // The frame a state settles on, after the state's action has begun.
  int FrameIn(int state) {
    button->SetButtonState(state);
    Run(20);
    return button->GetFrame();
  }

  SoundWorld world;
  std::unique_ptr<COrbButton> button;
};

struct Layout {
  int frames;
  // Indexed by button state 0 to 4.
  int expected[5];  // the frame each state starts on
};

class OrbButtonLayoutTest : public OrbButtonTest, public testing::WithParamInterface<Layout> {};

TEST_P(OrbButtonLayoutTest, EachStateShowsItsFrames) {
  Make(GetParam().frames);
  EXPECT_STREQ(button->GetName().c_str(), "NoName");
  // The order visits every state and returns to 0, so each state is also entered from a different
  // one; an unnamed button reports "NoName".
  for (int state : {0, 2, 3, 1, 4, 0}) EXPECT_EQ(FrameIn(state), GetParam().expected[state]) << "state " << state;
}

// Five frames give one per state; three frames share frames between state pairs; with ten or two
// frames, states 1 to 4 all start on frame 1; one frame shows 0 everywhere.
INSTANTIATE_TEST_SUITE_P(FrameCounts, OrbButtonLayoutTest,
                         testing::Values(Layout{5, {0, 1, 2, 3, 4}}, Layout{3, {0, 0, 1, 1, 2}},
                                         Layout{10, {0, 1, 1, 1, 1}}, Layout{2, {0, 1, 1, 1, 1}},
                                         Layout{1, {0, 0, 0, 0, 0}}));

// At 15 frames per second a frame lasts about 67 ms, so 1.6 s shows about 24 changes; the first 12
// must be 1 to 9 and then 1 to 3 again, never frame 0.
TEST_F(OrbButtonTest, ATenFrameButtonLoopsItsHoverFramesAtFifteenPerSecond) {
  Make(10);
  button->SetButtonState(2);
  std::vector<int> seen;
  for (int i = 0; i < 160; ++i) {
    Run(10);
    if (seen.empty() || seen.back() != button->GetFrame()) seen.push_back(button->GetFrame());
  }
  // 1.6 s at 15 frames per second: frames 1 to 9, then again from 1.
  ASSERT_GE(seen.size(), 12u);
  const std::vector<int> first(seen.begin(), seen.begin() + 12);
  EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}));
  EXPECT_TRUE(button->GetAnimation()->IsPlaying());
  // The up state holds frame 0 and stops there.
  button->SetButtonState(0);
  Run(50);
  EXPECT_EQ(button->GetFrame(), 0);
  EXPECT_FALSE(button->GetAnimation()->IsPlaying());
}

TEST_F(OrbButtonTest, StateFramesClampTheirEndsAndOutOfRangeStatesAreIgnored) {
  Make(6);
  // -4 clamps to frame 0 and 40 to frame 5, the last of six; passing true gives one repeat, false
  // gives 99999999, and the two expected flag words differ only in their top bit.
  button->SetStateFrames(2, -4, 40, true);
  const ST_ANIM_ACTION& a = button->GetStateAction(2);
  EXPECT_EQ(a.startFrame, 0);
  EXPECT_EQ(a.endFrame, 5);
  EXPECT_EQ(a.repeats, 1);
  EXPECT_EQ(a.flags, 0x800003A0u);
  button->SetStateFrames(3, 2, 4, false);
  EXPECT_EQ(button->GetStateAction(3).repeats, 99999999);
  EXPECT_EQ(button->GetStateAction(3).flags, 0x3A0u);
  // States run from 0 to 4, so state 5 adds no action and the count stays at 5.
  button->SetStateFrames(5, 1, 1, false);  // ignored
  EXPECT_EQ(button->GetAnimation()->GetActionCount(), 5);
}

// Make is called again to replace the 32-bit button with a 16-bit one, whose highlight parameters
// are checked field by field.
TEST_F(OrbButtonTest, ThirtyTwoBitPicturesBlendAndHighlightByAlpha) {
  Make(5, 32);
  EXPECT_EQ(button->GetNormalParams().mode, 3);
  EXPECT_EQ(button->GetHighlightParams().mode, 9);
  Make(5, 16);
  EXPECT_EQ(button->GetNormalParams().mode, 0);
  const CxBlitParams& h = button->GetHighlightParams();
  EXPECT_EQ(h.mode, 12);
  EXPECT_EQ(h.value, 0u);
  EXPECT_EQ(h.value2, 50);
  EXPECT_EQ(h.value3, 50);
}

// With a 500 ms period the mode toggles between 0 and 12 at 500, 1000, 1500 and 2000 ms, so the
// samples read 0, then 12, 12, 0, 0, 12, 12, 0.
TEST_F(OrbButtonTest, FlashingTogglesTheHighlightEveryPeriodAndStopsOnNormal) {
  Make(5);
  button->StartFlash(500);
  // Checked 10 ms before and after each firing at 500, 1000, 1500 and 2000 ms.
  std::vector<int> modes;
  Run(490);
  modes.push_back(button->GetBlitMode());
  for (int i = 0; i < 3; ++i) {
    Run(20);
    modes.push_back(button->GetBlitMode());
    Run(480);
    modes.push_back(button->GetBlitMode());
  }
  Run(20);
  modes.push_back(button->GetBlitMode());
  EXPECT_EQ(modes, (std::vector<int>{0, 12, 12, 0, 0, 12, 12, 0}));
  // A highlight set by hand is also cleared by StopFlash.
  button->Highlight();
  button->StopFlash();
  EXPECT_FALSE(button->IsFlashing());
  EXPECT_FALSE(button->IsHighlighted());
  button->Hide();
  // On a hidden button the first toggle at 100 ms still sets the highlight without showing the
  // button.
  button->StartFlash(100);
  Run(150);
  EXPECT_TRUE(button->IsHighlighted());
  EXPECT_FALSE(button->IsVisible());  // flashing only redraws
}

struct Rollover {
  int pause;
  // The loop starts at 10 ms, so -1 never matches and the mouse stays.
  int leaveAfter;  // ms after entering; −1: the mouse stays
  bool plays;
  int playsAfter;  // ms after entering, when it plays
};

class OrbButtonRolloverTest : public OrbButtonTest, public testing::WithParamInterface<Rollover> {};

TEST_P(OrbButtonRolloverTest, TheSoundStartsItsPauseAfterTheMouseCame) {
  ASSERT_EQ(world.setupResult, 0);
  Make(5);
  // The raw pointer is kept after ownership passes to the button so the loop can poll IsPlaying;
  // the button outlives the loop.
  auto* sound = new CxWave;
  // One second of mono sound, so it is still playing at every later poll.
  const std::string file = world.WriteFile("over.wav", Pcm16Image(22050, 1, Constant(22050, 1000)));
  ASSERT_EQ(sound->Open(file.c_str()), 0);
  button->SetRolloverSound(std::unique_ptr<CxWave>(sound), GetParam().pause);
  // (12, 12) lies inside the 8 × 8 button at (10, 10); (90, 90) lies outside it.
  MoveTo(12, 12);
  int playedAt = -1;
  for (int t = 10; t <= 1000; t += 10) {
    Run(10);
    if (t == GetParam().leaveAfter) MoveTo(90, 90);
    // Polling after each 10 ms step records the start time to the nearest step.
    if (playedAt < 0 && sound->IsPlaying()) playedAt = t;
  }
  if (GetParam().plays) EXPECT_EQ(playedAt, GetParam().playsAfter);
  else EXPECT_EQ(playedAt, -1);
}

// A pause of 0 plays nothing; 300 and 50 play after their pause while the mouse stays; leaving at
// 200 ms, before the 300 ms pause ends, cancels it.
INSTANTIATE_TEST_SUITE_P(Pauses, OrbButtonRolloverTest,
                         testing::Values(Rollover{0, -1, false, 0}, Rollover{300, -1, true, 300},
                                         Rollover{300, 200, false, 0}, Rollover{50, -1, true, 50}));

TEST_F(OrbButtonTest, NoRolloverSoundWhileAMoviePlays) {
  ASSERT_EQ(world.setupResult, 0);
  Make(5);
  auto* sound = new CxWave;
  // 2205 frames at 22050 Hz is 0.1 s of sound.
  const std::string file = world.WriteFile("over.wav", Pcm16Image(22050, 1, Constant(2205, 1000)));
  ASSERT_EQ(sound->Open(file.c_str()), 0);
  button->SetRolloverSound(std::unique_ptr<CxWave>(sound), 0);
  // With the query saying a movie plays, PlayRolloverSound starts nothing; setting it to nullptr
  // lets the sound start at once and keeps the query from reaching later tests.
  COrbButton::SetMoviePlayingQuery([] { return true; });
  button->PlayRolloverSound();
  EXPECT_FALSE(sound->IsPlaying());
  COrbButton::SetMoviePlayingQuery(nullptr);
  button->PlayRolloverSound();
  EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(OrbButtonTest, TheCursorChangesOverTheButtonAndComesBack) {
  CxCursorManager::SetUp(false, 32, 0);
  // Cursor 3 is the one the button must restore when the mouse leaves.
  CxCursorManager::SetCursor(3);
  Make(5);
  button->SetCursorID(12);
  MoveTo(12, 12);
  EXPECT_EQ(CxCursorManager::GetCursor(), 12);
  MoveTo(90, 90);
  EXPECT_EQ(CxCursorManager::GetCursor(), 3);
  CxCursorManager::ShutDown();
}

}  // namespace
