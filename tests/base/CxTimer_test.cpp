/*
 * Drives CxTimerCallBack, the timer manager, CxGameWindow's room timers and CxThread against the
 * fake clock from AppHarness. Each frame advances harness.clock and then runs the idle functions,
 * which is where due timers fire. Recorder logs each firing's tick relative to the test's origin.
 * A table checks pause, resume, interval and end timing, and further tests cover one firing per
 * long frame, the manager's lifetime, per-room timer ids, and thread start and stop.
 */
#include "base/CxTimer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/CxGameWindow.h"
#include "base/CxIdleFunctions.h"
#include "base/CxMainLoopHook.h"
#include "base/CxThread.h"
#include "base/CxTimerManager.h"
#include "support/AppHarness.h"

namespace {

// Records the tick of every firing.
struct Recorder : CxTimerListener {
  void OnTimer(CxTimerCallBack* timer) override {
    fired.push_back(ElkClock().Ticks() - origin);
    if (onFire) onFire(timer);
  }
  uint32_t origin = 0;
  std::vector<uint32_t> fired;
  std::function<void(CxTimerCallBack*)> onFire;
};

// Runs frames of `step` ms until `until` ms after the origin.
void RunFrames(NullClock& clock, uint32_t origin, uint32_t until, uint32_t step = 10) {
  while (clock.Ticks() - origin < until) {
    clock.Advance(step);
    ElkRunIdleFunctions();
  }
}

class TimerTest : public testing::Test {
protected:
  AppHarness harness;
  Recorder recorder;
  void SetUp() override { recorder.origin = harness.clock.Ticks(); }
  uint32_t Now() { return harness.clock.Ticks() - recorder.origin; }
};

}  // namespace

// One table: what is done at which millisecond, and when the timer must fire.
struct TimerCase {
  const char* name;
  uint32_t duration;  // for Start; kNoEnd for none
  uint32_t interval;
  std::vector<std::pair<uint32_t, char>> actions;  // ms → 'p' pause, 'r' resume
  uint32_t runUntil;
  std::vector<uint32_t> firings;
};

class TimerTable : public TimerTest, public testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, FiresWhenDue) {
  const TimerCase& c = GetParam();
  CxTimerCallBack timer(&recorder, c.interval);
  timer.Start(c.duration);
  size_t next = 0;
  // Each 10 ms frame advances the clock, then applies every action now due, then runs the idle
  // functions. A pause scheduled at 300 therefore takes effect before that frame's timers are
  // checked.
  while (Now() < c.runUntil) {
    harness.clock.Advance(10);
    while (next < c.actions.size() && Now() >= c.actions[next].first) {
      c.actions[next].second == 'p' ? timer.Pause() : timer.Resume();
      ++next;
    }
    ElkRunIdleFunctions();
  }
  EXPECT_EQ(recorder.fired, c.firings);
}

// The 1000 ms one-shot paused at 300 has 700 left, so when resumed at 5300 it fires at 6000.
// Paused at 50 with 150 left, a second pause at 60 and a first resume at 100 keep it paused until
// 400, which gives 550. The 250-end, 100-interval timer fires on the first frame, every 100 ms
// after that, and once more at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTable,
    testing::Values(
        TimerCase{"PausedOneShotKeepsItsRemainingTime", 1000, CxTimer::kNoEnd, {{300, 'p'}, {5300, 'r'}}, 7000, {6000}},
        // Paused 40 ms after a firing: fires 60 ms after the resume.
        TimerCase{"PausedIntervalKeepsItsFraction", CxTimer::kNoEnd, 100, {{150, 'p'}, {1150, 'r'}}, 1320,
                  {10, 110, 1210, 1310}},
        TimerCase{"PausedTwiceNeedsTwoResumes", 200, CxTimer::kNoEnd, {{50, 'p'}, {60, 'p'}, {100, 'r'}, {400, 'r'}},
                  1000, {550}},
        TimerCase{"IntervalAndEndFireEachIntervalAndAtTheEnd", 250, 100, {}, 600, {10, 110, 210, 250}},
        TimerCase{"NeitherIntervalNorEndNeverFires", CxTimer::kNoEnd, CxTimer::kNoEnd, {}, 500, {}}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST_F(TimerTest, AtMostOneFiringPerFrameWithoutCatchUp) {
  CxTimerCallBack timer(&recorder, 100);
  timer.Start(CxTimer::kNoEnd);
  harness.clock.Advance(10);
  ElkRunIdleFunctions();
  harness.clock.Advance(1000);  // one very long frame
  ElkRunIdleFunctions();
  // The 1000 ms gap spans ten intervals but yields a single firing at 1010.
  EXPECT_EQ(recorder.fired, (std::vector<uint32_t>{10, 1010}));
}

TEST_F(TimerTest, TheManagerAndItsHookExistOnlyWhileTimersDo) {
  // There is no manager and no idle function before any timer exists. Constructing a timer creates
  // both, and destroying it removes both.
  EXPECT_EQ(CxTimerManager::Get(), nullptr);
  EXPECT_EQ(ElkIdleFunctionCount(), 0);
  {
    CxTimerCallBack timer(&recorder, 100);
    EXPECT_NE(CxTimerManager::Get(), nullptr);
    EXPECT_EQ(CxMainLoopHook::HookCount(), 1);
    EXPECT_EQ(ElkIdleFunctionCount(), 1);
  }
  EXPECT_EQ(CxTimerManager::Get(), nullptr);
  EXPECT_EQ(ElkIdleFunctionCount(), 0);
  // Deleting the last timer from inside its own firing is safe too.
  auto* timer = new CxTimerCallBack(&recorder, 100);
  timer->Start(CxTimer::kNoEnd);
  // The callback deletes the timer while it is being fired, and the manager and idle function must
  // be gone afterwards all the same.
  recorder.onFire = [](CxTimerCallBack* t) { delete t; };
  harness.clock.Advance(10);
  ElkRunIdleFunctions();
  EXPECT_EQ(CxTimerManager::Get(), nullptr);
  EXPECT_EQ(ElkIdleFunctionCount(), 0);
}

namespace {
class TimerRoom : public CxGameWindow {
public:
  void OnTimer(CxTimerCallBack* timer) override {
    fires.push_back({timer->GetId(), ElkClock().Ticks()});
    if (killOnFire) KillTimer(timer->GetId());
  }
  std::vector<std::pair<uint32_t, uint32_t>> fires;
  bool killOnFire = false;
};
}  // namespace

TEST_F(TimerTest, RoomTimersFireKillAndReplace) {
  TimerRoom room;
  const uint32_t start = harness.clock.Ticks();
  room.SetTimer(7, 500);
  room.SetTimer(7, 300);  // replaces the first: one timer, the second interval
  // With 100 ms frames, the 300 ms timer fires on the first frame at 100, then at 400 and 700.
  RunFrames(harness.clock, start, 700, 100);
  ASSERT_EQ(room.fires.size(), 3u);  // first frame, then every 300 ms
  EXPECT_EQ(room.fires[0].second - start, 100u);
  EXPECT_EQ(room.fires[1].second - start, 400u);
  EXPECT_EQ(room.fires[2].second - start, 700u);

  room.killOnFire = true;
  // With killOnFire set, the firing due at 1000 is the last, so running to 1100 adds just one
  // entry.
  RunFrames(harness.clock, start, 1100, 100);
  EXPECT_EQ(room.fires.size(), 4u);  // killed inside its own firing
  EXPECT_EQ(room.FindTimer(7), nullptr);
  // FindTimer already misses the killed timer while the cleaner still holds it.
  EXPECT_FALSE(room.GetCleaner().IsEmpty());
  room.RoomUpdate();  // the cleaner deletes it now
  EXPECT_TRUE(room.GetCleaner().IsEmpty());

  room.KillTimer(99);  // unknown ids do nothing
  room.PauseTimer(99);
  room.SetTimer(1, 100);
  // Unloading the room removes its remaining timer, and with it the last one the manager had.
  room.OnRoomUnload();
  EXPECT_EQ(room.FindTimer(1), nullptr);
  EXPECT_EQ(CxTimerManager::Get(), nullptr);
}

TEST(CxThread, StartWithoutFunctionIs16) {
  ErrorRecorder errors(true);
  CxThread thread;
  // With no function to run, Start returns 16 and the state stays kStopped.
  EXPECT_EQ(thread.Start(), 16);
  EXPECT_EQ(thread.GetState(), CxThread::kStopped);
}

TEST(CxThread, RunsUntilStopped) {
  std::atomic<int> calls{0};
  // The function returns false on every call, yet it is called at least three times, so a false
  // return does not end the run.
  CxThread thread(
      [](void* user) {
        ++*static_cast<std::atomic<int>*>(user);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
      },
      &calls);
  EXPECT_EQ(thread.Start(), 0);
  while (calls.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(thread.Stop(), 0);
  EXPECT_EQ(thread.GetState(), CxThread::kStopped);
}
