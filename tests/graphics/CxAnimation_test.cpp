#include "graphics/CxAnimation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxSprite.h"
#include "platform/null/NullClock.h"
#include "support/TestSupport.h"

namespace {

constexpr int kFrames = 10;

// A sprite of kFrames 4 × 4 frames, attached to a fresh display tree, on a
// clock that moves only when the test moves it.
class AnimationTest : public testing::Test {
protected:
  void SetUp() override {
    ElkSetClock(&clock);
    CxDisplayTree::SetUp(CxSize{200, 100}, 1);
    auto strip = std::make_unique<CxDrawSurface>();
    ASSERT_EQ(strip->Create(4 * kFrames, 4, 32), 0);
    ASSERT_EQ(sprite.SetSurface(std::move(strip), kFrames), 0);
    sprite.AttachToRoot();
    sprite.Show(0, 0, 0);
    animation.SetDisplayObject(&sprite);
  }
  void TearDown() override {
    animation.Stop();
    sprite.Detach();
    CxDisplayTree::TearDown();
    ElkSetClock(nullptr);
  }
  // Moves the clock, then runs one tick of the animation.
  void Step(uint32_t ms) {
    clock.Advance(ms);
    animation.Update();
  }

  NullClock clock;
  CxSprite sprite;
  CxAnimation animation;
};

ST_ANIM_ACTION Frames(float rate, int start, int end, uint32_t extra = 0) {
  ST_ANIM_ACTION a;
  a.flags = kAnimFrameRate | kAnimStartFrame | kAnimEndFrame | extra;
  a.frameRate = rate;
  a.startFrame = start;
  a.endFrame = end;
  return a;
}

ST_ANIM_ACTION Lasting(int ms, int startFrame) {
  ST_ANIM_ACTION a;
  a.flags = kAnimDuration | kAnimStartFrame;
  a.duration = ms;
  a.startFrame = startFrame;
  return a;
}

ST_ANIM_ACTION MoveTo(int fromX, int targetX, float speed) {
  ST_ANIM_ACTION a;
  a.flags = kAnimPosition | kAnimMove | kAnimSpeed;
  a.x = fromX;
  a.targetX = targetX;
  a.speed = speed;
  return a;
}

// --- the timing cases, one table ---------------------------------------------

struct Expect {
  uint32_t advance;  // ms the clock moves before the tick
  int times;         // ticks of that length
  int frame;         // −1: not checked
  int x;             // −1: not checked
  int action;        // −1: not checked
  bool playing;
};

struct TimingCase {
  const char* name;
  std::vector<ST_ANIM_ACTION> actions;
  int loops;
  std::vector<Expect> steps;
};

class AnimationTiming : public AnimationTest, public testing::WithParamInterface<TimingCase> {};

TEST_P(AnimationTiming, FollowsTheClock) {
  const TimingCase& c = GetParam();
  animation.AppendActions(c.actions.data(), static_cast<int>(c.actions.size()));
  animation.SetLoopCount(c.loops);
  ASSERT_EQ(animation.Start(0), 0);
  uint32_t t = 0;
  for (const Expect& e : c.steps) {
    for (int i = 0; i < e.times; ++i) Step(e.advance);
    t += e.advance * static_cast<uint32_t>(e.times);
    SCOPED_TRACE(testing::Message() << "t = " << t << " ms");
    if (e.frame >= 0) {
      EXPECT_EQ(sprite.GetFrame(), e.frame);
    }
    if (e.x >= 0) {
      EXPECT_EQ(sprite.GetPosition().x, e.x);
    }
    if (e.action >= 0) {
      EXPECT_EQ(animation.GetCurAction(), e.action);
    }
    EXPECT_EQ(animation.IsPlaying(), e.playing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationTiming,
    testing::Values(
        // 10 fps over frames 0–4, once: 100 ms a frame, then the tick after
        // frame 4 stops the animation with frame 4 still shown.
        TimingCase{"TenFpsOnceEndsOnTheEndFrame",
                   {Frames(10, 0, 4)},
                   1,
                   {{0, 1, 0, -1, 0, true},
                    {99, 1, 0, -1, 0, true},
                    {1, 1, 1, -1, 0, true},
                    {100, 1, 2, -1, 0, true},
                    {100, 1, 3, -1, 0, true},
                    {100, 1, 4, -1, 0, true},
                    {1, 1, 4, -1, 0, false}}},
        // A tick 250 ms late advances three frames at once; the next is due
        // 50 ms later.
        TimingCase{"LateTickAdvancesSeveralFrames",
                   {Frames(10, 0, 9)},
                   1,
                   {{350, 1, 3, -1, 0, true}, {49, 1, 3, -1, 0, true}, {1, 1, 4, -1, 0, true}}},
        // A frame step that would pass the end frame lands on it.
        TimingCase{
            "LateTickStopsAtTheEndFrame", {Frames(10, 0, 4)}, 1, {{1000, 1, 4, -1, 0, true}, {1, 1, 4, -1, 0, false}}},
        // Backwards ranges count down to the end frame.
        TimingCase{"BackwardsRange",
                   {Frames(10, 4, 1)},
                   1,
                   {{100, 1, 3, -1, 0, true}, {250, 1, 1, -1, 0, true}, {1, 1, 1, -1, 0, false}}},
        // 999999999 loops: after two minutes the list still repeats.
        TimingCase{"LoopCountPracticallyForever", {Frames(10, 0, 4)}, 999999999, {{10, 12000, -1, -1, 0, true}}},
        // Two loops of one action end after the second pass.
        TimingCase{
            "TwoLoops",
            {Frames(10, 0, 2)},
            2,
            {{100, 2, 2, -1, 0, true}, {1, 1, 0, -1, 0, true}, {100, 2, 2, -1, 0, true}, {1, 1, 2, -1, 0, false}}},
        // The first action's 5 ms of lateness comes off the next one's 83.
        TimingCase{"DurationCarriesLateness",
                   {Lasting(100, 1), Lasting(83, 2), Lasting(1000, 3)},
                   1,
                   {{105, 1, 2, -1, 1, true}, {77, 1, 2, -1, 1, true}, {1, 1, 3, -1, 2, true}}},
        // Repeats run the same action again before the next one.
        TimingCase{"RepeatsBeforeTheNextAction",
                   {[] {
                      ST_ANIM_ACTION a = Lasting(100, 1);
                      a.flags |= kAnimRepeats;
                      a.repeats = 3;
                      return a;
                    }(),
                    Lasting(1000, 5)},
                   1,
                   {{100, 2, 1, -1, 0, true}, {100, 1, 5, -1, 1, true}}},
        // 50 pixels at 100 pixels a second take 500 ms; the tick after
        // arriving starts the next action.
        TimingCase{
            "MoveAtSpeed",
            {MoveTo(0, 50, 100), Lasting(1000, 7)},
            1,
            {{100, 1, 0, 10, 0, true}, {100, 3, 0, 40, 0, true}, {100, 1, 0, 50, 0, true}, {10, 1, 7, 50, 1, true}}},
        // An action flagged to stop ends the animation instead of moving on.
        TimingCase{"StopFlagEndsTheAnimation",
                   {[] {
                      ST_ANIM_ACTION a = Lasting(100, 1);
                      a.flags |= kAnimStopAtEnd;
                      return a;
                    }(),
                    Lasting(100, 2)},
                   5,
                   {{100, 1, 1, -1, 0, false}}},
        // Absolute frames count from the start frame by time, with no end test.
        TimingCase{"AbsoluteFrames",
                   {Frames(10, 2, 3, kAnimAbsoluteFrames)},
                   1,
                   {{100, 1, 3, -1, 0, true}, {200, 1, 5, -1, 0, true}, {100, 1, 6, -1, 0, true}}}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

// --- the idle function ---------------------------------------------------------

TEST_F(AnimationTest, OneIdleFunctionWhileAnyAnimationPlays) {
  ST_ANIM_ACTION a = Frames(10, 0, 4);
  animation.AppendActions(&a, 1);
  CxAnimation other;
  other.SetDisplayObject(&sprite);
  other.AppendActions(&a, 1);
  const int before = ElkIdleFunctionCount();
  EXPECT_FALSE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
  animation.Start(0);
  other.Start(0);
  animation.Start(0);  // joins once
  EXPECT_TRUE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
  EXPECT_EQ(ElkIdleFunctionCount(), before + 1);
  EXPECT_EQ(CxAnimation::PlayingCount(), 2);
  animation.Stop();
  EXPECT_TRUE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
  other.Stop();
  EXPECT_FALSE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
  EXPECT_EQ(CxAnimation::PlayingCount(), 0);

  // Deleting a playing animation also leaves the list.
  {
    CxAnimation temporary;
    temporary.SetDisplayObject(&sprite);
    temporary.AppendActions(&a, 1);
    temporary.Start(0);
    EXPECT_TRUE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
  }
  EXPECT_FALSE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
}

TEST_F(AnimationTest, IdleUpdatesAtMostAHundredTimesASecond) {
  // A counter of ticks: each tick asks for one movement step of 1 pixel.
  ST_ANIM_ACTION a = MoveTo(0, 190, 1000);
  animation.AppendActions(&a, 1);
  animation.Start(0);
  CxAnimation::IdleUpdate();  // the first call always runs
  const int start = sprite.GetPosition().x;
  clock.Advance(10);
  CxAnimation::IdleUpdate();  // 10 ms since the last update: skipped
  EXPECT_EQ(sprite.GetPosition().x, start);
  clock.Advance(1);
  CxAnimation::IdleUpdate();  // 11 ms: runs, moving 11 pixels at once
  EXPECT_EQ(sprite.GetPosition().x, start + 11);
}

// Stops another animation (or itself) when told.
class Stopper : public CxAnimationListener {
public:
  void OnAnimationEvent(CxAnimation* animation) override {
    ++calls;
    if (action) action(animation);
  }
  std::function<void(CxAnimation*)> action;
  int calls = 0;
};

TEST_F(AnimationTest, StoppingFromTheListenerEndsTheWalkForThatTick) {
  CxSprite second;
  auto strip = std::make_unique<CxDrawSurface>();
  strip->Create(4 * kFrames, 4, 32);
  second.SetSurface(std::move(strip), kFrames);
  second.AttachToRoot();
  CxAnimation other;
  other.SetDisplayObject(&second);

  // The first animation tells its listener at every frame step, and the
  // listener stops it; the second one (after it in the list) is then not
  // updated in that tick.
  ST_ANIM_ACTION a = Frames(10, 0, 9, kAnimNotifyFrame);
  animation.AppendActions(&a, 1);
  other.AppendActions(&a, 1);
  Stopper stopper;
  stopper.action = [](CxAnimation* self) { self->Stop(); };
  animation.SetListener(&stopper);
  animation.Start(0);
  other.Start(0);

  clock.Advance(100);
  CxAnimation::IdleUpdate();
  EXPECT_EQ(stopper.calls, 1);
  EXPECT_FALSE(animation.IsPlaying());
  EXPECT_EQ(sprite.GetFrame(), 1);
  EXPECT_EQ(second.GetFrame(), 0) << "the walk went on after the list changed";

  clock.Advance(11);
  CxAnimation::IdleUpdate();
  EXPECT_EQ(second.GetFrame(), 1);
  other.Stop();
  second.Detach();
}

TEST_F(AnimationTest, ListenerMayDeleteTheAnimation) {
  auto* doomed = new CxAnimation;
  doomed->SetDisplayObject(&sprite);
  ST_ANIM_ACTION a = Lasting(100, 1);
  doomed->AppendActions(&a, 1);
  Stopper stopper;
  stopper.action = [](CxAnimation* self) { delete self; };
  doomed->SetListener(&stopper);
  doomed->Start(0);
  clock.Advance(100);
  CxAnimation::IdleUpdate();  // the action ends; the listener deletes it
  EXPECT_EQ(stopper.calls, 1);
  EXPECT_EQ(CxAnimation::PlayingCount(), 0);
  EXPECT_FALSE(ElkHasIdleFunction(&CxAnimation::IdleUpdate));
}

TEST_F(AnimationTest, ListenerHearsActionEndsAndRequestedSteps) {
  ST_ANIM_ACTION move = MoveTo(0, 30, 100);
  move.flags |= kAnimNotifyMove;
  animation.AppendActions(&move, 1);
  Stopper listener;
  animation.SetListener(&listener);
  animation.Start(0);
  Step(100);  // one movement step of 10 pixels
  EXPECT_EQ(listener.calls, 1);
  Step(5);  // half a pixel: no visible step, nothing told
  EXPECT_EQ(listener.calls, 1);
  Step(200);  // arrives
  EXPECT_EQ(listener.calls, 2);
  Step(1);  // the action ends: told, and the single loop stops
  EXPECT_EQ(listener.calls, 3);
  EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, PausingFreezesTheTimers) {
  ST_ANIM_ACTION a = Frames(10, 0, 9);
  animation.AppendActions(&a, 1);
  animation.Start(0);
  Step(50);
  animation.Pause();
  Step(500);
  EXPECT_EQ(sprite.GetFrame(), 0);
  animation.Resume();
  Step(49);
  EXPECT_EQ(sprite.GetFrame(), 0);
  Step(1);
  EXPECT_EQ(sprite.GetFrame(), 1);

  // Start clears any pause.
  animation.Pause();
  animation.Pause();
  animation.Start(0);
  EXPECT_FALSE(animation.IsPaused());
  Step(100);
  EXPECT_EQ(sprite.GetFrame(), 1);
}

TEST_F(AnimationTest, RelativePositionsAddToTheObjectsPlace) {
  sprite.Show(20, 30, 0);
  ST_ANIM_ACTION a;
  a.flags = kAnimPosition | kAnimMove | kAnimSpeed | kAnimRepeats;
  a.x = 5;
  a.y = 0;
  a.targetX = 15;  // from where the action began
  a.targetY = 0;
  a.speed = 1000;
  a.repeats = 2;
  animation.AppendActions(&a, 1);
  animation.SetRelative(true);
  animation.Start(0);
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{25, 30}));
  Step(100);
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{35, 30}));
  Step(1);  // arrived: the repeat starts from here
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{40, 30}));
  Step(100);
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{50, 30}));
}

TEST_F(AnimationTest, IgnoredPositionsNeitherPlaceNorMove) {
  sprite.Show(20, 30, 0);
  ST_ANIM_ACTION a = MoveTo(0, 100, 1000);
  a.flags |= kAnimZOrder;
  a.zOrder = 7;
  animation.AppendActions(&a, 1);
  animation.SetIgnorePositions(true);
  animation.Start(0);
  Step(100);
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{20, 30}));
  EXPECT_EQ(sprite.GetZOrder(), 7u);
}

TEST_F(AnimationTest, AnObjectMovedBySomeoneElseMovesOnFromThere) {
  ST_ANIM_ACTION a = MoveTo(0, 100, 100);
  animation.AppendActions(&a, 1);
  animation.Start(0);
  Step(100);
  EXPECT_EQ(sprite.GetPosition().x, 10);
  sprite.Show(60, 0, 0);
  Step(100);
  EXPECT_EQ(sprite.GetPosition().x, 70);
}

TEST_F(AnimationTest, RedrawsOnlyWhatChanged) {
  ST_ANIM_ACTION a = Frames(10, 0, 9);
  animation.AppendActions(&a, 1);
  animation.Start(0);
  CxDrawSurface screen;
  screen.Create(200, 100, 32);
  CxDisplayTree::RedrawDirty(&screen);
  ASSERT_TRUE(CxDisplayTree::CurrentDirtyRects().empty());
  Step(50);  // no frame due: nothing to redraw
  EXPECT_TRUE(CxDisplayTree::CurrentDirtyRects().empty());
  Step(50);  // frame 1: the sprite's area
  ASSERT_EQ(CxDisplayTree::CurrentDirtyRects().size(), 1u);
  EXPECT_EQ(CxDisplayTree::CurrentDirtyRects()[0], (CxRect{0, 0, 3, 3}));
}

TEST_F(AnimationTest, ActionListEditing) {
  ST_ANIM_ACTION a = Lasting(10, 1), b = Lasting(20, 2), c = Lasting(30, 3);
  animation.AppendActions(&a, 1);
  animation.AppendActions(&c, 1);
  animation.InsertActions(1, &b, 1);
  animation.PrependActions(&c, 1);
  animation.InsertActions(99, &a, 1);  // past the end: appended
  ASSERT_EQ(animation.GetActionCount(), 5);
  const int expected[] = {30, 10, 20, 30, 10};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(animation.GetAction(i)->duration, expected[i]);
  EXPECT_EQ(animation.GetAction(5), nullptr);
  animation.RemoveAction(0);
  EXPECT_EQ(animation.GetAction(0)->duration, 10);
  animation.SetCurAction(7, true);  // modulo the count
  EXPECT_EQ(animation.GetCurAction(), 3);
  EXPECT_EQ(animation.GetAction(-1)->duration, 10);
  animation.ClearActions();
  EXPECT_EQ(animation.GetActionCount(), 0);
  EXPECT_EQ(animation.GetCurAction(), 0);
  EXPECT_EQ(animation.SetCurAction(2, true), 0);  // no actions: nothing
}

TEST_F(AnimationTest, NoDisplayObjectIsError13) {
  ErrorRecorder errors(true);
  CxAnimation lonely;
  ST_ANIM_ACTION a = Lasting(10, 1);
  lonely.AppendActions(&a, 1);
  EXPECT_EQ(lonely.Start(0), 13);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "No DisplayObject available for CxAnimation::SetCurAction()");
  EXPECT_FALSE(lonely.IsPlaying());
  EXPECT_EQ(CxAnimation::PlayingCount(), 0);
}

TEST_F(AnimationTest, VeryHighFrameRatesAdvanceAFrameAMillisecond) {
  ST_ANIM_ACTION a = Frames(5000, 0, 9);  // 0.2 ms a frame: counted as 1
  animation.AppendActions(&a, 1);
  animation.Start(0);
  Step(3);  // 2 ms late: three frames
  EXPECT_EQ(sprite.GetFrame(), 3);
}

TEST_F(AnimationTest, RestartPlaysAllLoopsAgain) {
  ST_ANIM_ACTION a = Lasting(100, 1);
  animation.AppendActions(&a, 1);
  animation.SetLoopCount(2);
  animation.Start(0);
  Step(100);
  Step(100);
  EXPECT_FALSE(animation.IsPlaying());
  animation.Start(0);
  Step(100);
  EXPECT_TRUE(animation.IsPlaying()) << "the second run was cut to one loop";
  Step(100);
  EXPECT_FALSE(animation.IsPlaying());
}

}  // namespace
