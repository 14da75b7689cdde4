#pragma once
// The game's application object: its descriptor (name, options file,
// version, window), the run options given on the command line, the save
// folder and the game state it loads at start-up and saves at shutdown.

#include <functional>
#include <string>

#include "game/CDatingGame.h"
#include "orb/COrbApp.h"

class CHeartlineApp : public COrbApp {
public:
  static const CxAppDescriptor& Descriptor();

  /// optionsFile replaces the descriptor's options file when not empty;
  /// configure runs once it is loaded, before any option is read.
  explicit CHeartlineApp(const char* optionsFile = nullptr, std::function<void(CxOptions&)> configure = {});

  /// Registers the picture formats and the movie drivers first: the game
  /// layer's cursors and buttons load pictures, and intro movies play,
  /// during its own set-up. Then makes and mounts the save folder (a folder
  /// that cannot be made is error 11, which ends the run with that exit
  /// code) and, last, loads the player profiles.
  void Initialize() override;
  /// Runs "startup.lua" when the data has one, else enters "MainMenu".
  void Start() override;
  /// Saves the player profiles first (only when this run read them), then
  /// shuts the engine down.
  void Shutdown() override;

  /// The one game state: profiles, volumes, the top ten.
  CDatingGame& GetGame() { return m_game; }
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

private:
  /// Makes the per-user save folder when missing and mounts it as
  /// "<AppData>". False (error 11 reported) when a folder cannot be made.
  bool MountUserFolder();

  CDatingGame m_game;

  void (*m_installMovieDrivers)() = nullptr;
  long m_frameLimit = 0;
  long m_frames = 0;
};
