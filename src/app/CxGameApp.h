#pragma once
// The application level of a game: install paths, the single-instance lock,
// the rooms and the room stack. Room changes are deferred to the start of
// the next frame; see ProcessRoomChange.

#include <memory>
#include <vector>

#include "app/CxDisplayApp.h"
#include "base/CxKeyCodes.h"
#include "base/CxPauseResume.h"
#include "core/CxOwningList.h"
#include "core/CxStack.h"
#include "core/CxString.h"

class CxFileSystem;
class CxGameConsole;
class CxGameWindow;
class CxGameRoomRegistrar;

class CxGameApp : public CxDisplayApp, public CxPauseResume {
public:
  explicit CxGameApp(const CxAppDescriptor& descriptor);
  ~CxGameApp() override;

  bool IsFirstInstance() override;
  void OnQuitRequest() override;
  void OnFrame() override;
  bool IdleStep() override;
  void Create() override;
  void Initialize() override;
  void Stop() override;
  void Shutdown() override;
  void OnActivate() override;
  void OnDeActivate() override;
  /// Key binds first; then the grave accent and tilde toggle the console
  /// (when there is one) and every other key goes to the display level.
  void OnKeyHit(int key, int repeat) override;
  /// A full-screen screen first when the DirectDraw flag is set, then a windowed one.
  std::unique_ptr<CxScreenSurface> CreateScreen(int width, int height, int depth) override;
  /// Saves the screen as a TGA file; the default name is the local date and time.
  int ScreenCapture(const char* fileName);

  virtual void SetInstallPath(const char* path);
  const CxString& GetInstallPath() const { return m_installPath; }
  virtual void SetCDPath(const char* path);
  const CxString& GetCDPath() const { return m_cdPath; }

  /// Mounts path under macro (a folder, or a zip archive for ".zip").
  virtual CxFileSystem* NewFileSystem(const char* macro, const char* path);
  virtual bool RemoveFileSystem(const char* macro);

  CxKeyBindList& GetKeyBinds() { return m_keyBinds; }
  /// The command console; nullptr unless "Engine.Game"/"AllowCommandConsole" is set.
  CxGameConsole* GetConsole() const { return m_console.get(); }

  // Rooms.
  virtual void ProcessRoomChange();
  virtual std::unique_ptr<CxGameWindow> CreateRoom(const CxGameRoomRegistrar& registration);
  /// Takes room out of the live rooms and deletes it.
  virtual void DestroyRoom(CxGameWindow* room);

  /// A live room by name (case ignored), created from its registration on
  /// first use; nullptr when the name is unknown or the factory failed.
  CxGameWindow* FindRoom(const char* name);
  CxGameWindow* PushRoom(const char* name);
  CxGameWindow* GotoRoom(const char* name);
  CxString PopRoom();
  void PopUntil(const char* name);
  CxString PeekRoom() const;
  void PauseRoom();
  /// Lowers the pause count; a count already at 0 stays there, so a stray
  /// resume cannot swallow the next pause.
  void ResumeRoom();
  /// OnRoomUnload then OnRoomLoad of the current room.
  void ReloadRoom();
  bool IsLeavingRoom() const { return m_pendingRoom != nullptr; }
  CxGameWindow* GetCurrentRoom() const { return m_currentRoom; }
  CxGameWindow* GetPendingRoom() const { return m_pendingRoom; }
  const CxStack<CxString>& GetRoomStack() const { return m_roomStack; }
  const CxLinkedList<CxGameWindow*>& GetLiveRooms() const { return m_liveRooms.Items(); }
  bool IsActive() const { return m_active; }

protected:
  /// Makes the hidden console at the top of the display (error 1 "Could not
  /// create the Command Console" when there is no display tree, i.e. no window).
  void CreateConsole();
  /// Leaves the current room (leave, unload, exit); the room object stays alive.
  void LeaveCurrentRoom();
  void CreateRooms();

private:
  CxKeyBindList m_keyBinds;
  std::unique_ptr<CxGameConsole> m_console;
  CxString m_installPath;
  CxString m_cdPath;
  CxOwningList<CxGameWindow> m_liveRooms;
  CxStack<CxString> m_roomStack;
  CxGameWindow* m_currentRoom = nullptr;
  CxGameWindow* m_pendingRoom = nullptr;
  bool m_switching = false;
  bool m_active = false;
  bool m_firstInstance = true;
  bool m_instanceChecked = false;
  bool m_screenSaverWasOn = false;
};
