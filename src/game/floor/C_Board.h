#pragma once
// The floor's board: the round clock that ends each round, with its
// last-seconds countdown, and the floor's score with the pass and expert
// marks. Its pictures and texts hang on a room the board borrows.

#include <cstdint>

#include "base/CxPauseResume.h"
#include "base/CxTimer.h"
#include "core/CxString.h"
#include "game/C_HeartlineControl.h"
#include "ui/CxButton.h"

class CxDisplayObject;

class C_Board : public CxPauseResume, public CxButtonListener, public C_ControlID {
public:
  /// Notifications to the room.
  enum Code { kCountdown = 0, kTimeUp = 1, kPausePressed = 2 };
  static constexpr float kClockStep = 1000.0f;
  static constexpr float kNoClock = -1.0f;
  static constexpr int kCountdownMs = 5000;

  C_Board();
  ~C_Board() override;

  /// Stores the level's numbers; score 0, the marks cleared, the clock at 0.
  /// roundTime in ms, kNoClock for a round without end.
  void SetUp(CxDisplayObject* room, float roundTime, int tableCount, const char* label, int passScore,
             int expertScore);
  /// The clock runs from 0; k = rounds started before this one.
  void RoundStart(int k);
  void RoundStop();
  /// The shown clock back to 0; the timer runs on until the round stops.
  void ClockReset();
  /// Every tick of a running round: the goal, then the clock (whole seconds,
  /// at most one per call); time up is told on the call after the clock
  /// reached the round time.
  void Update();
  void Clear();

  void OnButtonEvent(CxButton* button, int event) override;
  void OnPause() override { m_clockTimer.Pause(); }
  void OnResume() override { m_clockTimer.Resume(); }

  int GetScore() const { return m_score; }
  void SetScore(int score) { m_score = score; }
  void AddScore(int points) { m_score += points; }
  int GetPassScore() const { return m_passScore; }
  int GetExpertScore() const { return m_expertScore; }
  bool IsPassReached() const { return m_passReached; }
  /// The goal shown: the pass score, then the expert score once passed.
  int GetGoalShown() const { return m_passReached ? m_expertScore : m_passScore; }

  float GetRoundTime() const { return m_roundTime; }
  float GetClockShown() const { return m_clockShown; }
  bool IsClockRunning() const { return m_clockTimer.IsRunning(); }
  bool IsCountdownStarted() const { return m_countdownStarted; }
  bool IsFlasherShown() const { return m_flasherShown; }
  /// Whole seconds left as the time text shows them.
  int GetSecondsShown() const { return m_secondsShown; }
  /// Counters whose round has started.
  int GetRoundsMarked() const { return m_roundsMarked; }
  int GetCounterCount() const { return m_counters; }
  const CxString& GetLabel() const { return m_label; }

private:
  void Display(float shown);

  CxDisplayObject* m_room = nullptr;  // the floor, which owns the board
  CxString m_label;
  float m_clockShown = 0;
  float m_roundTime = kNoClock;
  CxTimer m_clockTimer;
  int m_score = 0, m_passScore = 0, m_expertScore = 0;
  bool m_passReached = false;
  bool m_countdownStarted = false;
  bool m_flasherShown = false;
  int m_secondsShown = 0;
  int m_clockFrame = 0;
  int m_counters = 0;
  int m_roundsMarked = 0;
};
