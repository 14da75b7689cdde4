#pragma once
// Small data made by the game's tests: pictures, the three cursor files
// every run loads, and a working folder for the game log.

#include <cstdint>
#include <functional>
#include <string>

#include "support/TestSupport.h"

/// An uncompressed 32-bit TGA of one colour (0xAARRGGBB), top row first.
std::string Tga32(int width, int height, uint32_t argb);
/// An 8-bit RGBA PNG of one colour.
std::string Png32(int width, int height, uint32_t argb);
/// The cursor pictures the game registers at start-up, under dir.
void WriteCursors(const TempDir& dir);
/// What every game start needs: the cursors, and the pictures, sounds,
/// blink and font of the main menu, the room a start without a start-up
/// script enters (small stand-ins made here).
void WriteGameData(const TempDir& dir);

/// Makes folder the process's current folder for the scope's life: the
/// game log ("<default>dating.log") lands there.
class CurrentFolder {
public:
  explicit CurrentFolder(const std::string& folder);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
  std::string m_previous;
};

/// A 16-bit mono PCM WAV of frames samples of one level at 22050 Hz.
std::string PcmWav(int frames, int16_t level = 1000);
/// A dialog file with a 400 × 300 background at (0, 0) and "Yes" and "No"
/// buttons (one frame each, 60 × 30) at (yesX, 200) and (noX, 200); extra
/// lines go into its "Options" section.
std::string YesNoDialogIni(const TempDir& dir, const std::string& folder, int yesX = 50, int noX = 250,
                           const std::string& extraOptions = "", const char* yesName = "Yes");

class AppHarness;
class CHeartlineApp;
/// Runs the game on the harness's folder (cursors written) with that folder
/// current and options as its options file (empty: windowed, the credits
/// skipped); work runs
/// at every main-loop iteration (counted from 1) until it returns false.
/// Returns the exit code.
int RunGameFrames(AppHarness& harness, const std::function<bool(CHeartlineApp& app, int frame)>& work,
                  const std::string& options = "");

/// The profile store's first save into an empty folder, as the committed
/// golden file holds it.
std::string FirstSaveGolden();
/// A file's permission bits, or -1 when it does not exist.
int FileMode(const std::string& path);

/// The status texts' font, "COMMON/Eurostile Bold.ttf", as a copy of
/// Debian's DejaVu Sans (package fonts-dejavu-core). False when it is absent.
bool WriteStatusFont(const TempDir& dir);

#include <vector>

#include "base/CxWindowPort.h"
/// The messages of a left click at a client point: move, press, release.
std::vector<CxMessage> ClickMessages(int x, int y);
CxMessage KeyMessage(int key);
