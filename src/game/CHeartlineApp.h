#pragma once
// The game's application object: its descriptor (name, options file,
// version, window), the run options given on the command line, the game's
// own start-up (log, save folder, error hook, performance index, codecs,
// cursors, profiles), the game state it loads at start-up and saves at
// shutdown, and the services rooms share (music, the display-engine switch).

#include <functional>
#include <memory>
#include <string>

#include "base/CxTimer.h"
#include "game/CDatingGame.h"
#include "game/CGlitterSprite.h"
#include "game/stSingleData.h"
#include "core/CxOwningList.h"
#include "orb/COrbApp.h"

class CHeartlineApp : public COrbApp {
public:
  static const CxAppDescriptor& Descriptor();
  /// The application when it is the game's, else nullptr.
  static CHeartlineApp* Get() { return dynamic_cast<CHeartlineApp*>(CxApp::Get()); }

  /// optionsFile replaces the descriptor's options file when not empty;
  /// configure runs once it is loaded, before any option is read.
  explicit CHeartlineApp(const char* optionsFile = nullptr, std::function<void(CxOptions&)> configure = {});
  ~CHeartlineApp() override;

  /// "Engine"/"UseDirectDraw" 0 gives the windowed flags 0x442 (engine-drawn
  /// cursor, title bar, minimize box); installs the keyboard hook.
  void Create() override;
  /// Removes the keyboard hook.
  void Destroy() override;
  /// The frame, then the glitter every 30 ms; 10 ms of sleep while inactive.
  void OnFrame() override;
  /// "CursorSpline" N T x1 y1 x2 y2 … (an even number of arguments, name
  /// case-blind) moves the pointer along the path; the rest go to the base.
  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;
  /// "SetCursorPos" x y moves the pointer; the rest go to the base.
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override;
  /// A double click arrives as a second button down: rooms and buttons see
  /// every click of a quick series, however the window reports it.
  void OnMouseMessage(const CxMessage& message) override;
  /// Moves the system pointer to a client point.
  void SetCursorPos(int x, int y);
  /// The game's start-up around the engine's. The picture formats and the
  /// movie drivers are registered before the base: the game layer's cursors
  /// and buttons load pictures, and intro movies play, during its own set-up.
  /// A save folder that cannot be made is error 11, which ends the run with
  /// that exit code; the profiles are loaded last.
  void Initialize() override;
  /// Enters "MainMenu" after a display-engine restart; otherwise runs
  /// "startup.lua" when the data has one, else enters "MainMenu".
  void Start() override;
  /// Saves the player profiles first (only when this run read them), then
  /// shuts the engine down; the font loaders go last, as the closing
  /// credits of "orb.ini" load their font.
  void Shutdown() override;

  /// The one game state: profiles, volumes, the top ten.
  CDatingGame& GetGame() { return m_game; }
  /// The daters the floor hands to the match phase, one record each in the
  /// floor's order; the application owns them until a reader empties the
  /// list, and deletes what is left at exit.
  CxOwningList<stSingleData>& GetDaterHandOver() { return m_daters; }
  /// One main-loop iteration, counted against the frame limit.
  bool IdleStep() override;

  /// Registers the platform's movie drivers; run at every start-up, as
  /// shutting down unregisters all drivers (a restart needs them again).
  void SetMovieDriverInstaller(void (*install)()) { m_installMovieDrivers = install; }

  /// Bounds the run to this many main-loop iterations (0: no bound), those
  /// of modal loops included: the last one asks to quit, and any later one
  /// (a dialog, a message box or the credits opened after it) acts as the
  /// platform's quit message, so every loop ends and the run shuts down.
  void SetFrameLimit(long frames) { m_frameLimit = frames; }
  long GetFrameCount() const { return m_frames; }

  /// Blits counted in 500 ms at start-up (the same count every run on a
  /// clock that moves only between frames).
  int GetPerformanceIndex() const { return m_performanceIndex; }
  bool IsUnlockAllCheat() const { return m_unlockAll; }
  bool IsEndlessMatchCheat() const { return m_endlessMatch; }

  /// The game's error hook: logs "ERROR:  <name>:<text>" to the game log
  /// (names above 26 are "Super Unknown"); codes 1 to 22 but 19 also end the
  /// run with that code as its exit code and leave the name in the
  /// "gameReturnCode" setting for a launcher to read. Returns 0.
  int OnGameError(int code, const char* text);

  // Services for rooms.
  /// Starts file as the music when it exists and is not the music playing.
  void PlayMusic(const char* file);
  void StopMusic() { COrbApp::StopMusic(); }
  void SetMusicVolume(int volume) { COrbApp::SetMusicVolume(volume); }
  /// The profile's volumes (0–127) as they are: the effects of the game's
  /// rooms and the music, the one playing included.
  void ApplyVolumes();
  /// Whether the display runs full screen (the "UseDirectDraw" choice).
  bool UsesDirectDraw() const;
  /// Glitter of definition d and strength n at (x, y) in the current room.
  void GlitterBurst(int d, int n, int x, int y);
  CGlitterSystem& GetGlitter() { return m_glitter; }
  /// Full screen ↔ window, then restarts into "MainMenu". A window needs a
  /// desktop depth of at least 9 bits (nothing happens below). Only
  /// "Engine"/"UseDirectDraw" changes in the options file: settings given
  /// for this run alone (--set, --data) are never written back.
  void SwitchDisplayEngine();
  bool IsDisplayRestartPending() const { return m_displayRestart; }

private:
  /// Makes the per-user save folder when missing and mounts it as
  /// "<AppData>". False (error 11 reported) when a folder cannot be made.
  bool MountUserFolder();
  int MeasurePerformance();
  void RegisterCursors();

  CDatingGame m_game;
  CxOwningList<stSingleData> m_daters;
  int m_performanceIndex = 0;
  bool m_unlockAll = false;
  bool m_endlessMatch = false;
  bool m_displayRestart = false;
  std::string m_musicFile;
  CGlitterSystem m_glitter;
  CxTimer m_glitterTimer;

  void (*m_installMovieDrivers)() = nullptr;
  long m_frameLimit = 0;
  long m_frames = 0;
};

/// Where the game leaves how its last run ended: "none", or the name of the
/// error that ended it.
constexpr const char* kHeartlineConfigKey = "Software\\Heartline\\Config";
constexpr const char* kGameReturnCodeName = "sp/Heartline/gameReturnCode";
