#pragma once
// The base of every game room: a state machine of negative room states
// (set now, or after a delay), a room tick at most every 30 ms that learns
// the real elapsed time, the pause key and pause dialog, the room's named
// sounds, a movie slot that may enter a state when it ends, numbered timer
// events and the notifications of the room's children.

#include <cstdint>

#include "base/CxTimer.h"
#include "game/C_EventTimer.h"
#include "game/C_HeartlineControl.h"
#include "game/C_SoundManager.h"
#include "game/C_StateMovie.h"
#include "game/C_TutorialManager.h"
#include "media/CxMovie.h"
#include "orb/COrbWindow.h"

class CxDisplayObject;

class CBaseWindow : public COrbWindow,
                    public CxMovieListener,
                    public C_HeartlineControl,
                    public C_EventTimerOwner,
                    public C_SoundManager,
                    public C_TutorialManager {
public:
  static constexpr int kNoState = 0xEEEE;
  static constexpr int kLoadedState = -17;
  static constexpr int kUnloadedState = -1;
  static constexpr uint32_t kTickMs = 30;
  static constexpr int kVoiceQuery = 0xBEFF;
  static constexpr int kVoiceQuerySender = -6;
  static constexpr const char* kPauseDialogFile = "COMMON/PopupMenu.ini";

  /// The room becomes the current room.
  CBaseWindow();
  ~CBaseWindow() override;

  /// The game room loaded last (or, before any loaded, constructed last);
  /// the glitter and many floor objects attach their sprites to it.
  static CBaseWindow* GetCurrentRoom() { return s_currentRoom; }

  // Operations added for game rooms, in slot order.
  /// Preloads the room's sound effects; rooms call the base and add theirs.
  virtual void LoadRoomSounds();
  /// The room's own logic, at most every 30 ms, with the real elapsed ms.
  virtual void OnTick(int elapsedMs) {}
  /// Nothing when already in state; else cancels a pending state and enters it.
  virtual void SetState(int state);
  /// Replaces any pending state with state, entered after ms.
  virtual void SetStateAfter(int state, uint32_t ms);
  /// The hook rooms override to act on a new state.
  virtual void OnStateChange(int state) {}
  /// Esc: "Game Paused" asked modally; yes goes to "MainMenu".
  virtual void ShowPauseDialog();

  int GetState() const { return GetRoomState(); }
  int GetPendingState() const { return m_pendingState; }
  int GetElapsed() const { return m_elapsed; }
  int GetResult() const { return m_result; }
  C_StateMovie& GetStateMovie() { return m_stateMovie; }
  /// The room's pause button (borrowed from its buttons); "Pause" by default.
  void SetPauseButton(CxDisplayObject* button) { m_pauseButton = button; }

  // Room and sprite operations.
  int OnRoomInit() override;
  int OnRoomLoad() override;
  int OnRoomUnload() override;
  void RoomUpdate() override;
  bool CanQuit() override { return true; }
  void OnKeyHit(int key, int flags) override;
  void OnKeyUp(int key, int flags) override;
  /// 99: a child's control notification (b sender id, c code, d data);
  /// 0 and 2: the button and list hooks; others go to the parent.
  void OnNotify(int a, int b, int c, int d) override;
  int OnControlNotify(int senderId, int code, intptr_t data) override;
  void OnTimer(CxTimerCallBack* timer) override;
  void OnMovieStopped(CxMovie* movie) override;
  void OnPause() override;
  void OnResume() override;

  // Sounds of the room.
  C_Wave* AddSound(const char* file, int category = C_Wave::kEffect);
  bool PlaySound(const char* file, int argument = C_Wave::kPlainPlay) { return m_sounds.Play(file, argument); }

  /// Effect volume given to the room's sounds (the player's setting).
  static void SetEffectVolume(int volume) { s_effectVolume = volume; }
  static int GetEffectVolume() { return s_effectVolume; }

private:
  static CBaseWindow* s_currentRoom;
  static int s_effectVolume;

  CxDisplayObject* m_pauseButton = nullptr;  // one of the room's buttons
  CxTimerCallBack m_stateTimer;
  int m_pendingState = kNoState;
  C_StateMovie m_stateMovie;
  CxTimerCallBack m_frameTimer;
  uint32_t m_lastTick = 0;
  int m_elapsed = 0;
  int m_result = 0;
};
