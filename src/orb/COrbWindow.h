#pragma once
// A room of the game layer whose furniture is data: the room definition
// "<Room>/<Room>.ini" (orb/COrbRoomDefinition.h) names its background,
// buttons, shared buttons, score display, score milestones, ambient movies,
// idle time-outs and level and difficulty ranges. While loaded the room mounts its folder as
// "<ActivityPath>", owns an event channel, answers to the event creators
// "Room" and its own name, and runs "onstartroom.lua" / "onstoproom.lua".

#include <cstdint>
#include <memory>
#include <vector>

#include "app/CxGameWindow.h"
#include "base/CxTimer.h"
#include "core/CxOptions.h"
#include "core/CxRect.h"
#include "core/CxString.h"
#include "graphics/CxDrawText.h"
#include "graphics/CxFont.h"
#include "orb/COrbRoomDefinition.h"
#include "script/CxEvent.h"

class COrbButton;
class CxDirectoryFileSystem;
class CxInterpolator;
class CxMovie;

class COrbWindow : public CxGameWindow, public CxEventListener, public CxEventCreator, public CCommandHandler {
public:
  COrbWindow();
  ~COrbWindow() override;

  // Room operations.
  /// Reads "%s/%s.ini" (the room's name twice); a missing file leaves it empty.
  void OnRoomCreated() override;
  int OnRoomLoad() override;
  /// Plays "COMMON/FADE0.SMK" with the room paused, unless the fade is skipped.
  int OnRoomEnter() override;
  /// Plays "COMMON/FADE1.SMK" with the room paused, unless quitting.
  int OnRoomLeave() override;
  int OnRoomUnload() override;
  /// Idle time-outs, then the deferred deletions.
  void RoomUpdate() override;

  // Input restarts the idle timer before the usual handling.
  void OnMouseMove(int flags, const CxPoint& point) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  void OnLButtonUp(int flags, const CxPoint& point) override;
  void OnRButtonDown(int flags, const CxPoint& point) override;
  void OnKeyHit(int key, int flags) override;
  /// Code 0: a button event (b = the button's sprite handle, c = the event);
  /// code 2: a list event (b = the list's sprite handle, c = the value).
  void OnNotify(int a, int b, int c, int d) override;

  void OnPause() override;
  void OnResume() override;

  // Operations added by the game layer's rooms, in slot order.
  virtual void OnButtonEvent(COrbButton* button, int event) {}
  virtual void OnListEvent(CxDisplayObject* list, int value) {}
  virtual void SetRoomState(int state) { m_roomState = state; }
  virtual void OnNextState() {}
  /// Runs the n-th time-out script (counted from 1) when there is one.
  virtual void OnTimeOut(int n);
  /// Stored only within the difficulty range.
  virtual void SetDifficulty(int difficulty);
  /// Stored only within the level range.
  virtual void SetLevel(int level);
  virtual void OnLevelChanged() {}
  virtual void NextLevel();
  virtual void ReapplyLevel();
  /// Stores the score, shows it and reaches the milestones it passes.
  virtual void SetScore(int score);
  virtual void OnScoreMilestone(int number) {}

  // CxEventCreator: any event for "Room" or the room's name except "TODO"
  // becomes a command to this room.
  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;
  // CCommandHandler: the room commands (names compared without case).
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override;
  // CxEventListener: game rooms handle the events of their channel.
  bool OnEvent(CxChannelHandle channel, CxEvent* event) override { return false; }

  /// The data folder; "/<name>" when empty at load.
  void SetRoomPath(const char* path) { m_roomPath = path ? path : ""; }
  const CxString& GetRoomPath() const { return m_roomPath; }
  CxOptions& GetDefinition() { return m_definition; }
  /// The room's own variables while loaded: a copy of the application's
  /// global set made at load, with "ROOMNAME" = the room's name; nullptr
  /// while unloaded.
  const CxInterpolator* GetVariables() const { return m_variables.get(); }
  CxChannelHandle GetRoomChannel() const { return m_roomChannel; }
  int GetRoomState() const { return m_roomState; }
  int GetScore() const { return m_score; }
  int GetLevel() const { return m_level; }
  int GetDifficulty() const { return m_difficulty; }
  int GetIdleCount() const { return m_idleCount; }
  int GetIdleTime() const { return m_idleTime; }
  bool IsIdleTimerRunning() const { return m_idleTimer.IsRunning(); }
  void SetResetCountOnInput(bool on) { m_resetCountOnInput = on; }
  const std::vector<COrbMilestone>& GetMilestones() const { return m_milestones; }
  /// The score display; shown only when the definition has a "Score" section.
  CxDrawText& GetScoreText() { return m_scoreText; }
  bool HasScoreText() const { return m_scoreMade; }
  /// The room's buttons, own and shared, in the order they were added.
  const std::vector<COrbButton*>& GetButtons() const { return m_buttons; }
  /// First button of this room with that name (case ignored), or nullptr.
  COrbButton* FindButton(const char* name) const;
  /// Whether "<ActivityPath>" is this room's folder now.
  bool HasRoomMount() const { return m_roomFileSystem != nullptr; }

  void StartIdleTimer();
  /// Restarts a running idle timer (not while paused); zeroes the count
  /// when the reset-on-input flag is set.
  void ResetIdleTimer();
  void StopIdleTimer() { m_idleTimer.Stop(); }
  /// Grows the score text to size, then shrinks it by one every 50 ms back
  /// to its normal size.
  void BulgeScore(int size);

  /// Engine-wide: the next room entered skips its entry fade (cleared then).
  static void SetSkipFade(bool skip) { s_skipFade = skip; }
  static bool GetSkipFade() { return s_skipFade; }

private:
  class BulgeListener : public CxTimerListener {
  public:
    explicit BulgeListener(COrbWindow* room) : m_room(room) {}
    void OnTimer(CxTimerCallBack*) override { m_room->StepBulge(); }

  private:
    COrbWindow* m_room;
  };

  void MountRoomFolder();
  void BuildButtons(const COrbRoomDefinition& definition);
  void AddStaticButtons(const COrbRoomDefinition& definition);
  void BuildScore(const COrbRoomDefinition& definition);
  void BuildAmbientMovies(const COrbRoomDefinition& definition);
  void RemoveButtons();
  /// The button commands; false when command is none of them.
  bool OnButtonCommand(const CxString& command, const std::vector<CxString>& arguments);
  void DeleteAmbientMovies();
  void RunScriptFile(const char* file);
  void RunScriptText(const char* text);
  void PlayFade(const char* file);
  void OnInput();
  uint32_t IdleDuration() const;
  void StepBulge();
  void ShowScore();

  static bool s_skipFade;

  CxOptions m_definition;
  CxString m_roomPath;
  std::unique_ptr<CxDirectoryFileSystem> m_roomFileSystem;
  std::unique_ptr<CxInterpolator> m_variables;
  std::vector<COrbButton*> m_buttons;  // own and shared; the own ones are owned by m_ownButtons
  std::vector<std::unique_ptr<COrbButton>> m_ownButtons;
  std::vector<std::unique_ptr<CxMovie>> m_ambientMovies;
  CxChannelHandle m_roomChannel = 0;
  int m_roomState = -1;
  CxDrawText m_scoreText;
  bool m_scoreMade = false;
  CxTimer m_idleTimer;
  std::vector<COrbMilestone> m_milestones;
  std::vector<CxString> m_timeOutScripts;
  CxFontHandle m_scoreFont = kNoFontHandle;
  int m_scorePointSize = 30;
  int m_bulgeSize = 0;
  int m_score = 0;
  int m_level = 0, m_minLevel = 0, m_maxLevel = 9;
  int m_difficulty = 0, m_minDifficulty = 0, m_maxDifficulty = 2;
  int m_idleTime = 30000;
  int m_idleCount = 0, m_maxIdleCount = 3;
  bool m_resetCountOnInput = true;
  BulgeListener m_bulgeListener{this};
  CxTimerCallBack m_bulgeTimer{&m_bulgeListener, 50};
  bool m_loaded = false;
};
