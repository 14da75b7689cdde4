#pragma once
// A room definition "<Room>/<Room>.ini" as plain records: its background,
// buttons, shared buttons, score display, score milestones, ambient movies,
// idle time-outs and level and difficulty ranges. The button record is also
// that of "orb.ini" and of dialog definitions. Readers never fail: a missing
// key takes its default, lists end at the first gap, and texts are cut to
// their sizes.

#include <cstdint>
#include <vector>

#include "core/CxRect.h"
#include "core/CxString.h"

class CxOptions;

/// One "Button%d" section of a room, of "orb.ini" or of a dialog.
struct COrbButtonDefinition {
  static constexpr int kNameSize = 31;   // characters at most
  static constexpr int kTextSize = 255;  // file names and scripts

  CxString section;   // "Button0", …
  CxString fileName;  // the picture (image or movie), never empty
  int numFrames = 5;  // also chooses the frame layout
  int controlId = 0;  // the button's user value
  bool maskOnly = false;
  int cursor = -1;  // −1: none
  CxString name;    // the section name by default
  int stateMap[5] = {0, 1, 2, 3, 4};
  CxPoint position{-1000, -1000};  // top-left in the room or dialog
  CxString onClick, onMouseEnter, onMouseLeave;
  CxString rolloverFile;  // empty: no rollover sound
  int rolloverPause = 0;  // ms; only values above 0 make the sound play
  int rolloverChannel = -1;
};

/// Which keys a button section has. Rooms and "orb.ini" read "MaskOnly" and
/// "StateMap" and raise a "NumFrames" below 1 to 1 (with a log line);
/// dialogs read neither key and keep "NumFrames" as written.
enum class COrbButtonKeys { kRoom, kDialog };

/// "Score": made only with a font and a non-empty area.
struct COrbScoreDefinition {
  CxString font;
  CxRect area;                   // inclusive edges, room coordinates
  uint32_t color = 0xFF000000u;  // ARGB, always opaque
  int pointSize = 30;            // 1 … CxFont::kMaxSize
  bool alwaysDirty = false;
  bool IsMade() const { return !font.IsEmpty() && !area.IsEmpty(); }
};

struct COrbMilestone {
  int threshold = 0;
  int16_t number = 0;
  bool reached = false;
};

struct COrbAmbientMovieDefinition {
  CxString fileName;
  CxPoint position{-1000, -1000};
};

struct COrbRoomDefinition {
  CxString background;
  CxPoint size;                          // used without a background; −1 means the application's width or height
  std::vector<CxString> timeOutScripts;  // "OnTimeOut1", "OnTimeOut2", … up to the first missing or empty one
  int idleTime = 30000;
  int maxIdleCount = 3;
  // Ranges: fill in the room's current values before reading; they are the defaults.
  int minDifficulty = 0, maxDifficulty = 2;
  int minLevel = 0, maxLevel = 9;
  std::vector<COrbButtonDefinition> buttons;
  std::vector<CxString> staticButtons;  // names from "Static"/"Buttons"
  COrbScoreDefinition score;
  std::vector<COrbMilestone> milestones;  // ascending by threshold
  std::vector<COrbAmbientMovieDefinition> ambientMovies;
};

/// "Button%d" sections from 0 while "FileName" is not empty.
std::vector<COrbButtonDefinition> ElkReadButtonDefinitions(CxOptions& options, COrbButtonKeys keys);
/// Keys "0", "1", … of "ScoreMilestones" until one is missing or −1, kept
/// ascending (a threshold goes before the first that is not below it).
std::vector<COrbMilestone> ElkReadMilestones(CxOptions& options);
/// Names separated by spaces or commas.
std::vector<CxString> ElkSplitNames(const char* text);
/// The whole definition; out's ranges are the defaults of the range keys.
void ElkReadRoomDefinition(CxOptions& options, COrbRoomDefinition* out);
