#pragma once
// The game's application object: its descriptor (name, options file,
// version, window) and the run options given on the command line.

#include "orb/COrbApp.h"

class CHeartlineApp : public COrbApp {
public:
  static const CxAppDescriptor& Descriptor();

  /// optionsFile replaces the descriptor's options file when not empty.
  explicit CHeartlineApp(const char* optionsFile = nullptr);

  /// Registers the picture formats and the movie drivers first: the game
  /// layer's cursors and buttons load pictures, and intro movies play,
  /// during its own set-up.
  void Initialize() override;
  /// Runs "startup.lua" when the data has one, else enters "MainMenu".
  void Start() override;
  void OnFrame() override;

  /// Registers the platform's movie drivers; run at every start-up, as
  /// shutting down unregisters all drivers (a restart needs them again).
  void SetMovieDriverInstaller(void (*install)()) { m_installMovieDrivers = install; }

  /// Asks to quit once this many frames have run (0: never).
  void SetFrameLimit(long frames) { m_frameLimit = frames; }
  long GetFrameCount() const { return m_frames; }

private:
  /// Mounts "<AppData>" on the per-user folder, creating it when missing.
  void MountUserFolder();

  void (*m_installMovieDrivers)() = nullptr;
  long m_frameLimit = 0;
  long m_frames = 0;
};
