#pragma once
// A room: one full screen of the game (main menu, floor, match phase …), a
// sprite the application enters and leaves as a whole. The application
// calls the room operations below in a fixed order; see CxGameApp.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxCleaner.h"
#include "base/CxPauseResume.h"
#include "base/CxTimer.h"
#include "core/CxString.h"
#include "graphics/CxSprite.h"

class CxGameWindow : public CxSprite, public CxPauseResume, public CxTimerListener {
public:
  CxGameWindow() = default;
  ~CxGameWindow() override;
  CxGameWindow(const CxGameWindow&) = delete;
  CxGameWindow& operator=(const CxGameWindow&) = delete;

  // Room operations, in the order of their slots.
  /// Entering: init, load, enter. Leaving: leave, unload, exit.
  virtual int OnRoomInit() { return m_error; }
  /// Also called by "ReloadRoom" after OnRoomUnload.
  virtual int OnRoomLoad() { return m_error; }
  virtual int OnRoomEnter() { return m_error; }
  virtual int OnRoomLeave() { return m_error; }
  /// Kills the room's timers and runs the cleaner.
  virtual int OnRoomUnload();
  virtual int OnRoomExit() { return m_error; }
  /// Once per frame while current and not paused: runs the cleaner.
  virtual void RoomUpdate();
  /// Asked on every quit request; false refuses the quit.
  virtual bool CanQuit() { return true; }
  virtual void OnSurfacesRestored() {}
  virtual void OnSurfacesLost() {}
  /// Called by the game layer right after the application created the room.
  virtual void OnRoomCreated() {}

  void OnTimer(CxTimerCallBack* timer) override {}

  // Room timers: fire the room's OnTimer every interval ms, the first time
  // at the first frame after SetTimer.
  /// Replaces any timer of this id. Error 1 when it cannot be created.
  int SetTimer(uint32_t id, uint32_t interval, uint32_t parameter = 0);
  /// Safe from inside the timer's own OnTimer: deletion waits for the next update.
  void KillTimer(uint32_t id);
  void PauseTimer(uint32_t id);
  void ResumeTimer(uint32_t id);
  CxTimerCallBack* FindTimer(uint32_t id) const;

  /// Objects whose deletion waits for the next room update.
  CxCleaner& GetCleaner() { return m_cleaner; }

private:
  std::vector<std::unique_ptr<CxTimerCallBack>> m_timers;
  CxCleaner m_cleaner;
};
