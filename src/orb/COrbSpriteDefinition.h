#pragma once
// A state-sprite definition (".xni", INI syntax) read into plain records:
// the "ElkSprite" section and, on request, one "State%03d" section, each
// with its documented defaults. Values no sprite could use (too many states,
// negative frame counts, coordinates far off any screen) are clamped or
// refused here and each such value is listed as a problem for the caller to
// report; the records themselves are always safe to build from.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/CxOptions.h"
#include "core/CxRect.h"
#include "core/CxString.h"

/// One frame of a state played frame by frame ("Frame%03d=x, y[, frame]").
struct ST_ORB_FRAME_POS {
  int number = 0;  // the key's own number
  int x = 0;
  int y = 0;
  int frame = 0;
};

/// A "State%03d" section.
struct ST_ORB_STATE_DEF {
  int number = 0;
  CxString section;                              // "State003"
  CxString fileName;                             // "FileName", doubled backslashes reduced to one
  CxString stateName;                            // "StateName", at most 62 characters
  std::optional<int> numFrames;                  // "NumFrames"; absent: the picture's own count
  std::optional<int> numUniqueFrames;            // read and not used
  int startFrame = 0;                            // "StartFrame"
  float frameRate = 12.0f;                       // "FrameRate", frames per second, finite; 0 for a still state
  CxString waveFileName;                         // "WaveFileName"
  bool xyPerFrame = false;                       // "XYPerFrame"
  std::vector<ST_ORB_FRAME_POS> framePositions;  // the "Frame%03d" keys present, by number
  int duration = 0;                              // "Duration", ms, 0 or more
  std::optional<CxPoint> position;               // "Position"

  /// The frame key for number n, or "0, 0, 0" when the section lacks it.
  ST_ORB_FRAME_POS FramePosition(int n) const;
};

/// The "ElkSprite" section. Absent optionals leave the sprite's own value.
struct ST_ORB_SPRITE_DEF {
  std::optional<CxString> name;              // "Name", at most 254 characters
  std::optional<int> controlId;              // "ControlID"
  bool autoRegisterEventName = true;         // "AutoRegisterEventName"
  bool autoStopStateSounds = true;           // "AutoStopStateSounds"
  bool manualStateSounds = false;            // "ManualStateSounds"
  std::optional<CxPoint> position;           // "Position"
  std::vector<int> preLoadList;              // "PreLoadList", only numbers inside 0 … numStates − 1
  std::optional<CxPoint> maskColorPosition;  // "MaskColorPosition"
  std::optional<bool> maskOnly;              // "MaskOnly"
  int numStates = 0;                         // "NumStates"; 0 when missing, below 1 or refused
  int movieDriverFlags = 0;                  // "MovieDriverFlags"
};

class COrbSpriteDefinition {
public:
  /// Limits of what a definition may ask for. Three-digit section and key
  /// names ("State999", "Frame999") bound the states and positioned frames;
  /// frame numbers are 16-bit.
  static constexpr int kMaxStates = 1000;
  static constexpr int kMaxFrames = 32767;
  static constexpr int kMaxPositionedFrames = 1000;
  static constexpr int kMaxCoordinate = 100000;

  /// Reads path whole through the file system and parses it. Returns 0 or
  /// the file system's code (9 for a missing file); nothing is reported.
  int Load(const char* path);
  /// Parses the bytes of a definition file.
  void Parse(const char* text, size_t length);

  /// The "ElkSprite" record, read by Load and Parse.
  const ST_ORB_SPRITE_DEF& Sprite() const { return m_sprite; }
  /// Reads "State%03d"; false (out untouched) when the section is missing.
  bool ReadState(int number, ST_ORB_STATE_DEF* out);

  /// The open definition itself, for keys of a game's own.
  CxOptions& Options() { return m_options; }
  const CxString& GetPath() const { return m_path; }

  /// Texts of the values clamped or refused since the last call.
  std::vector<CxString> TakeProblems();

private:
  void ReadSprite();
  void Problem(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int ClampInt(const char* section, const char* key, int value, int low, int high);
  CxPoint ClampPoint(const char* section, const char* key, CxPoint point);

  CxOptions m_options;
  CxString m_path;
  ST_ORB_SPRITE_DEF m_sprite;
  std::vector<CxString> m_problems;
};
