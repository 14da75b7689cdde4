/*
 * Advances a round clock in whole-second steps from a pausable timer and tracks the score against
 * the pass mark, telling the room of the countdown, time up and a pause press. SetUp must come
 * before RoundStart; Update then moves the shown clock while the timer runs.
 */
#include "game/floor/C_Board.h"

C_Board::C_Board() : C_ControlID(0) {}

C_Board::~C_Board() { m_clockTimer.Stop(); }

void C_Board::SetUp(CxDisplayObject* room, float roundTime, int tableCount, const char* label, int passScore,
                    int expertScore) {
  m_room = room;
  m_score = 0;
  m_passScore = passScore;
  m_expertScore = expertScore;
  m_passReached = false;
  m_countdownStarted = false;
  m_counters = tableCount > 0 ? tableCount : 0;
  m_roundsMarked = 0;
  m_label = label ? label : "";
  m_roundTime = roundTime;
  m_clockShown = 0;
  m_flasherShown = false;
  Display(0);
}

void C_Board::RoundStart(int k) {
  m_clockTimer.Start(CxTimer::kNoEnd);
  m_countdownStarted = false;
  // The mark only rises, and any k outside the counters is ignored: with 4 counters, RoundStart(2)
  // sets it to 3, and a later RoundStart(1) leaves it at 3.
  if (k >= 0 && k < m_counters && k + 1 > m_roundsMarked) m_roundsMarked = k + 1;
}

void C_Board::RoundStop() {
  m_clockTimer.Stop();
  m_clockShown = 0;
  m_flasherShown = false;
  Display(0);
}

void C_Board::ClockReset() {
  m_clockShown = 0;
  m_flasherShown = false;
  Display(0);
}

void C_Board::Display(float shown) {
  if (m_roundTime > 0) {
    // The clock picture has frames 0–21: a 60000 ms round with 30000 shown gives frame 10 and 30
    // seconds left.
    m_clockFrame = static_cast<int>(shown * 21.0f / m_roundTime);
    m_secondsShown = static_cast<int>((m_roundTime - shown) / 1000.0f);
  } else {
    m_clockFrame = 0;
    m_secondsShown = m_roundTime < 0 ? 0 : static_cast<int>(m_roundTime / 1000.0f);
  }
}

void C_Board::Update() {
  // Passing needs a score above the mark: 1000 against a pass score of 1000 does not count.
  if (m_score > m_passScore && !m_passReached) m_passReached = true;
  if (m_roundTime == kNoClock) return;
  if (m_roundTime <= m_clockShown) {
    m_clockTimer.Stop();
    m_clockShown = 0;
    Notify(kTimeUp, 0);
    return;
  }
  if (!m_clockTimer.IsRunning()) return;
  if (static_cast<float>(m_clockTimer.Elapsed()) - m_clockShown <= kClockStep) return;
  m_clockShown += kClockStep;
  Display(m_clockShown);
  if (m_clockShown < m_roundTime - kCountdownMs) return;
  if (!m_countdownStarted) {
    m_countdownStarted = true;
    m_flasherShown = true;
    Notify(kCountdown, 0);
    return;
  }
  // With a 60000 ms round, the countdown is told at 55000, and after that the flasher shows only
  // at 57000 and 59000.
  m_flasherShown = m_clockShown == m_roundTime - 3000 || m_clockShown == m_roundTime - 1000;
}

void C_Board::Clear() {
  m_clockTimer.Stop();
  m_counters = 0;
  m_roundsMarked = 0;
  m_room = nullptr;
}

void C_Board::OnButtonEvent(CxButton* button, int event) {
  (void)button;
  if (event == CxButton::kEventDown) Notify(kPausePressed, 0);
}
