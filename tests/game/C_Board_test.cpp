// The board's round clock and score on the null platform's clock: whole
// seconds, the countdown from five seconds before the end, time up on the
// tick after the end, pausing without a jump, a round without end.

#include "game/floor/C_Board.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/AppHarness.h"

namespace {

struct Told {
  int code;
  float shown;  // the clock when told
};

class Recorder : public C_HeartlineControl {
public:
  explicit Recorder(C_Board& board) : m_board(board) {}
  int OnControlNotify(int senderId, int code, intptr_t data) override {
    EXPECT_EQ(senderId, 0);
    told.push_back({code, m_board.GetClockShown()});
    return 0;
  }
  std::vector<Told> told;

private:
  C_Board& m_board;
};

class BoardClock : public testing::Test {
protected:
  void SetUp() override { board.SetNotifyTarget(&recorder); }
  // One room tick of ms.
  void Tick(uint32_t ms) {
    harness.clock.Advance(ms);
    board.Update();
  }

  AppHarness harness;
  C_Board board;
  Recorder recorder{board};
};

TEST_F(BoardClock, CountsDownFromFiveSecondsBeforeTheEndAndEndsOnTheTickAfter) {
  board.SetUp(nullptr, 10000, 3, "1", 100, 200);
  EXPECT_EQ(board.GetSecondsShown(), 10);
  board.RoundStart(0);
  std::vector<std::pair<float, bool>> flasher;  // (shown, flasher) at each whole second
  float last = 0;
  int ticks = 0;
  while (recorder.told.size() < 2 && ticks < 1000) {
    Tick(30);
    ++ticks;
    if (board.GetClockShown() != last && board.GetClockShown() != 0) {
      last = board.GetClockShown();
      flasher.push_back({last, board.IsFlasherShown()});
    }
  }
  ASSERT_EQ(recorder.told.size(), 2u);
  EXPECT_EQ(recorder.told[0].code, C_Board::kCountdown);
  EXPECT_FLOAT_EQ(recorder.told[0].shown, 5000);
  EXPECT_EQ(recorder.told[1].code, C_Board::kTimeUp);
  EXPECT_FLOAT_EQ(recorder.told[1].shown, 0);  // the clock is back at 0 when time up is told
  EXPECT_FALSE(board.IsClockRunning());
  const std::vector<std::pair<float, bool>> expected = {
      {1000, false}, {2000, false}, {3000, false}, {4000, false}, {5000, true},
      {6000, false}, {7000, true},  {8000, false}, {9000, true},  {10000, false}};
  EXPECT_EQ(flasher, expected);
  // Whole seconds, at most one per tick: 10 s of clock took more than 10 s of ticks.
  EXPECT_GT(ticks * 30, 10000);
  EXPECT_LT(ticks * 30, 10000 + 100);
  EXPECT_EQ(board.GetRoundsMarked(), 1);
}

TEST_F(BoardClock, APausedClockResumesWithoutAJump) {
  board.SetUp(nullptr, 4000, 2, "1", 100, 200);
  board.RoundStart(0);
  int running = 0;
  while (board.GetClockShown() < 2000) {
    Tick(30);
    running += 30;
  }
  board.Pause();
  for (int i = 0; i < 100; ++i) Tick(30);  // 3 s paused: nothing moves
  EXPECT_FLOAT_EQ(board.GetClockShown(), 2000);
  board.Resume();
  const float before = board.GetClockShown();
  Tick(30);
  running += 30;
  EXPECT_LE(board.GetClockShown() - before, 1000);
  while (recorder.told.empty() || recorder.told.back().code != C_Board::kTimeUp) {
    Tick(30);
    running += 30;
    ASSERT_LT(running, 10000);
  }
  EXPECT_GT(running, 4000);
  EXPECT_LT(running, 4000 + 100);  // the paused 3 s did not count
}

TEST_F(BoardClock, ARoundWithoutEndNeverEnds) {
  board.SetUp(nullptr, C_Board::kNoClock, 3, "1", 100, 200);
  board.RoundStart(0);
  for (int i = 0; i < 10000; ++i) Tick(30);  // 300 s
  EXPECT_TRUE(recorder.told.empty());
  EXPECT_TRUE(board.IsClockRunning());
}

TEST_F(BoardClock, AResetClockStartsAgainFromZeroWhileTheTimerRuns) {
  board.SetUp(nullptr, 60000, 3, "1", 100, 200);
  board.RoundStart(1);
  for (int i = 0; i < 100; ++i) Tick(30);
  EXPECT_FLOAT_EQ(board.GetClockShown(), 2000);
  board.ClockReset();
  EXPECT_FLOAT_EQ(board.GetClockShown(), 0);
  EXPECT_EQ(board.GetSecondsShown(), 60);
  EXPECT_TRUE(board.IsClockRunning());
  EXPECT_EQ(board.GetRoundsMarked(), 2);
  board.RoundStop();
  EXPECT_FALSE(board.IsClockRunning());
}

TEST_F(BoardClock, ThePassMarkNeedsOnePointMoreThanThePassScore) {
  board.SetUp(nullptr, 60000, 3, "1", 100, 200);
  board.SetScore(100);
  board.Update();
  EXPECT_FALSE(board.IsPassReached());
  EXPECT_EQ(board.GetGoalShown(), 100);
  board.AddScore(1);
  board.Update();
  EXPECT_TRUE(board.IsPassReached());
  EXPECT_EQ(board.GetGoalShown(), 200);
  board.SetScore(0);
  board.Update();
  EXPECT_TRUE(board.IsPassReached());  // once per level
}

TEST_F(BoardClock, OnlyAPressOfThePauseButtonIsTold) {
  board.SetUp(nullptr, 60000, 3, "1", 100, 200);
  for (int event : {CxButton::kEventEnter, CxButton::kEventClick, CxButton::kEventLeave, CxButton::kEventUp})
    board.OnButtonEvent(nullptr, event);
  EXPECT_TRUE(recorder.told.empty());
  board.OnButtonEvent(nullptr, CxButton::kEventDown);
  ASSERT_EQ(recorder.told.size(), 1u);
  EXPECT_EQ(recorder.told[0].code, C_Board::kPausePressed);
}

}  // namespace
