#pragma once
// Counted pause mixin: paused while the count is above 0. The handlers run
// only on the edges (0 → 1 and 1 → 0), so nested pauses need as many resumes.

class CxPauseResume {
public:
  virtual ~CxPauseResume() = default;
  virtual void OnPause() {}
  virtual void OnResume() {}

  void Pause() {
    if (m_pauseCount++ == 0) OnPause();
  }
  void Resume() {
    if (m_pauseCount-- == 1) OnResume();
  }
  int GetPauseCount() const { return m_pauseCount; }
  bool IsPaused() const { return m_pauseCount > 0; }

private:
  int m_pauseCount = 0;
};
