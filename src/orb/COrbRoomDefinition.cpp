/*
 * Reads room definitions from parsed options into the records of COrbRoomDefinition.h.
 * ElkReadRoomDefinition reads the "Options" keys, then calls ElkReadButtonDefinitions,
 * ElkSplitNames and ElkReadMilestones for the buttons, shared button names and score milestones.
 * It reads the score and ambient movie sections itself. The button reader also serves dialog
 * definitions, with its key-set argument choosing which keys apply.
 */
#include "orb/COrbRoomDefinition.h"

#include <algorithm>
#include <climits>

#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxFont.h"

namespace {

constexpr int kStaticNamesSize = 2047;  // "Static"/"Buttons": characters at most

CxString ReadText(CxOptions& options, const char* section, const char* key, int size, const char* def = "") {
  CxString text = options.GetString(section, key, def);
  text.Truncate(size);
  return text;
}

}  // namespace

std::vector<COrbButtonDefinition> ElkReadButtonDefinitions(CxOptions& options, COrbButtonKeys keys) {
  using B = COrbButtonDefinition;
  std::vector<B> buttons;
  // Each button has a section of its own, which bounds the walk.
  const int sectionCount = options.SectionCount();
  // Numbering starts at Button0 and stops at the first section whose FileName is empty, so
  // Button0, Button1 and Button3 yield two buttons.
  for (int i = 0; i < sectionCount; ++i) {
    B b;
    b.section = CxString::Format("Button%d", i);
    const char* s = b.section.c_str();
    b.fileName = ReadText(options, s, "FileName", B::kTextSize);
    if (b.fileName.IsEmpty()) break;
    b.numFrames = options.GetInt(s, "NumFrames", 5);
    if (keys == COrbButtonKeys::kRoom && b.numFrames < 1) {
      ElkLog("%s: NumFrames %d is not a frame count; 1 is used", s, b.numFrames);
      b.numFrames = 1;
    }
    b.controlId = options.GetInt(s, "ControlID", 0);
    b.cursor = options.GetInt(s, "Cursor", -1);
    // The default name is the section name itself, cut to kNameSize like a written one.
    b.name = ReadText(options, s, "Name", B::kNameSize, s);
    if (keys == COrbButtonKeys::kRoom) {
      b.maskOnly = options.GetBool(s, "MaskOnly", false);
      CxArray<int> map;
      options.GetIntList(s, "StateMap", &map);
      // Only as many entries as the list holds replace the defaults: "StateMap=2,2" gives {2, 2,
      // 2, 3, 4}, and entries past the fifth are ignored.
      for (int state = 0; state < 5 && state < map.Count(); ++state) b.stateMap[state] = map[state];
    }
    options.GetPoint(s, "Position", &b.position, CxPoint{-1000, -1000});
    b.onClick = ReadText(options, s, "OnClick", B::kTextSize);
    b.onMouseEnter = ReadText(options, s, "OnMouseEnter", B::kTextSize);
    b.onMouseLeave = ReadText(options, s, "OnMouseLeave", B::kTextSize);
    b.rolloverFile = ReadText(options, s, "RolloverFile", B::kTextSize);
    b.rolloverPause = options.GetInt(s, "RolloverPause", 0);
    b.rolloverChannel = options.GetInt(s, "RolloverChannel", -1);
    buttons.push_back(std::move(b));
  }
  return buttons;
}

std::vector<COrbMilestone> ElkReadMilestones(CxOptions& options) {
  std::vector<COrbMilestone> milestones;
  // The number is kept in 16 bits, which also bounds the walk.
  for (int i = 0; i <= INT16_MAX; ++i) {
    const int threshold = options.GetInt("ScoreMilestones", CxString::Format("%d", i), -1);
    // A missing key reads as the default −1, so a missing key and an explicit −1 both end the
    // list.
    if (threshold == -1) break;
    COrbMilestone milestone;
    milestone.threshold = threshold;
    milestone.number = static_cast<int16_t>(i);
    // A new threshold goes before the first one that is not below it, so equal thresholds put the
    // newer first: thresholds 50, 10, 50 under keys 0, 1, 2 end up ordered with numbers 1, 2, 0.
    auto at = std::find_if(milestones.begin(), milestones.end(),
                           [threshold](const COrbMilestone& m) { return m.threshold >= threshold; });
    milestones.insert(at, milestone);
  }
  return milestones;
}

std::vector<CxString> ElkSplitNames(const char* text) {
  std::vector<CxString> names;
  if (!text) return names;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != ',' && *p != '\t') ++p;
    // Runs of separators add nothing, so "a, b,,c" gives exactly three names.
    if (p > start) names.emplace_back(start, static_cast<int>(p - start));
  }
  return names;
}

void ElkReadRoomDefinition(CxOptions& options, COrbRoomDefinition* out) {
  constexpr int kTextSize = COrbButtonDefinition::kTextSize;
  out->background = ReadText(options, "Options", "Background", kTextSize);
  options.GetPoint("Options", "Size", &out->size, CxPoint{0, 0});
  out->timeOutScripts.clear();
  for (int i = 1; i < INT_MAX; ++i) {
    const CxString key = CxString::Format("OnTimeOut%d", i);
    // A present but empty key ends the list as a missing one does.
    const CxString script = ReadText(options, "Options", key, kTextSize);
    if (script.IsEmpty()) break;
    out->timeOutScripts.push_back(script);
  }
  out->idleTime = options.GetInt("Options", "IdleTime", 30000);
  out->maxIdleCount = options.GetInt("Options", "MaxIdleCount", 3);
  // Each range key falls back to the value already in out, so a room without these keys keeps the
  // caller's current ranges.
  out->minDifficulty = options.GetInt("Options", "MinDifficulty", out->minDifficulty);
  out->maxDifficulty = options.GetInt("Options", "MaxDifficulty", out->maxDifficulty);
  out->minLevel = options.GetInt("Options", "MinLevel", out->minLevel);
  out->maxLevel = options.GetInt("Options", "MaxLevel", out->maxLevel);

  out->buttons = ElkReadButtonDefinitions(options, COrbButtonKeys::kRoom);
  out->staticButtons = ElkSplitNames(ReadText(options, "Static", "Buttons", kStaticNamesSize).c_str());

  COrbScoreDefinition& score = out->score;
  score.font = ReadText(options, "Score", "Font", kTextSize);
  options.GetRect("Score", "Area", &score.area, CxRect{});
  CxArray<int> rgb;
  options.GetIntList("Score", "Color", &rgb);
  uint32_t color = 0xFF000000u;
  for (int c = 0; c < 3 && c < rgb.Count(); ++c)
    color |= static_cast<uint32_t>(std::clamp(rgb[c], 0, 255)) << (16 - 8 * c);
  score.color = color;
  // A point size of 0 or below becomes 1, and one above the font limit becomes CxFont::kMaxSize.
  score.pointSize = std::clamp(options.GetInt("Score", "PointSize", 30), 1, CxFont::kMaxSize);
  score.alwaysDirty = options.GetBool("Score", "AlwaysDirty", false);

  out->milestones = ElkReadMilestones(options);

  out->ambientMovies.clear();
  for (int i = 0; i < INT_MAX; ++i) {
    const CxString section = CxString::Format("AmbientMovie%d", i);
    COrbAmbientMovieDefinition movie;
    movie.fileName = ReadText(options, section, "FileName", kTextSize);
    // Ambient movies number from AmbientMovie0 and end at the first section without a file name.
    if (movie.fileName.IsEmpty()) break;
    options.GetPoint(section, "Position", &movie.position, CxPoint{-1000, -1000});
    out->ambientMovies.push_back(std::move(movie));
  }
}
