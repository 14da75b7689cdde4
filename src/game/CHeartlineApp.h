#pragma once
// The game's application object: its descriptor (name, options file,
// version, window) and the run options given on the command line.

#include "orb/COrbApp.h"

class CHeartlineApp : public COrbApp {
public:
  static const CxAppDescriptor& Descriptor();

  /// optionsFile replaces the descriptor's options file when not empty.
  explicit CHeartlineApp(const char* optionsFile = nullptr);

  /// Registers the picture formats first: the game layer's cursors and
  /// buttons load pictures during its own set-up.
  void Initialize() override;
  /// Runs "startup.lua" when the data has one, else enters "MainMenu".
  void Start() override;
  void OnFrame() override;

  /// Asks to quit once this many frames have run (0: never).
  void SetFrameLimit(long frames) { m_frameLimit = frames; }
  long GetFrameCount() const { return m_frames; }

private:
  /// Mounts "<AppData>" on the per-user folder, creating it when missing.
  void MountUserFolder();

  long m_frameLimit = 0;
  long m_frames = 0;
};
