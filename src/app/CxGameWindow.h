#pragma once
// A room: one full screen of the game (main menu, floor, match phase …) that
// the application enters and leaves as a whole. The application calls the
// room operations below in a fixed order; see CxGameApp.

#include "app/CxPauseResume.h"
#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxString.h"

class CxGameWindow : public CxObject, public CxError, public CxPauseResume {
public:
  CxGameWindow() = default;
  ~CxGameWindow() override = default;

  /// Set by the application from the registration (at most 31 characters).
  void SetName(const char* name) { m_name = name; }
  const CxString& GetName() const { return m_name; }

  // Room operations, in the order of their slots.
  /// Entering: init, load, enter. Leaving: leave, unload, exit.
  virtual int OnRoomInit() { return m_error; }
  /// Also called by "ReloadRoom" after OnRoomUnload.
  virtual int OnRoomLoad() { return m_error; }
  virtual int OnRoomEnter() { return m_error; }
  virtual int OnRoomLeave() { return m_error; }
  virtual int OnRoomUnload() { return m_error; }
  virtual int OnRoomExit() { return m_error; }
  /// Once per frame while current and not paused.
  virtual void RoomUpdate() {}
  /// Asked on every quit request; false refuses the quit.
  virtual bool CanQuit() { return true; }
  virtual void OnSurfacesRestored() {}
  virtual void OnSurfacesLost() {}
  /// Called by the game layer right after the application created the room.
  virtual void OnRoomCreated() {}

private:
  CxString m_name;
};
