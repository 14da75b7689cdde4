/*
 * Turns the text of a definition into records. Load reads the file whole and Parse hands the bytes
 * to the options store, which fills the sprite record at once through ReadSprite; ReadState builds
 * a state record only when asked for one. Every clamped or refused value goes through Problem,
 * directly or via ClampInt and ClampPoint, and its text collects in m_problems. Neither Load nor
 * Parse empties that list, so problems pile up across calls until TakeProblems swaps them out.
 */
#include "orb/COrbSpriteDefinition.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CxFileSystem.h"

namespace {

constexpr const char* kSpriteSection = "ElkSprite";

// Reads one decimal integer at text as the options store does (blanks and
// a sign allowed), saturating instead of overflowing. Sets *end past it;
// false when no number starts there.
bool ReadNumber(const char* text, int* out, const char** end) {
  // strtoll skips leading blanks and saturates at the long long range; the clamp then brings it
  // into int, so "99999999999" reads as INT_MAX.
  char* stop = nullptr;
  const long long value = std::strtoll(text, &stop, 10);
  if (stop == text) return false;
  *out = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  if (end) *end = stop;
  return true;
}

// Up to three numbers separated by commas ("x, y, frame"); returns how many
// were read before the first part that is no number.
int ReadNumbers(const char* text, int* values, int count) {
  // Values past the last one read stay as the caller set them. For "10, 20" with count 3, only 10
  // and 20 are read and values[2] keeps its default, which ReadState relies on.
  int read = 0;
  const char* at = text;
  while (read < count) {
    const char* end = nullptr;
    if (!ReadNumber(at, &values[read], &end)) break;
    ++read;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != ',') break;
    at = end + 1;
  }
  return read;
}

// An empty text counts as blank.
bool IsBlankText(const char* text) {
  for (; *text; ++text)
    if (*text != ' ' && *text != '\t') return false;
  return true;
}

// The number of a "Frame%03d" key, or −1 when key is not one: the digits
// must be exactly what the key for their number would hold, as a lookup by
// the formatted name would find them (so "Frame3" and "Frame0003" are not
// frame 3).
int FrameKeyNumber(const CxString& key) {
  static const char kPrefix[] = "frame";
  const int prefix = static_cast<int>(sizeof(kPrefix) - 1);
  // The key must hold the prefix plus one to nine digits, so the number cannot overflow an int.
  if (key.Length() <= prefix || key.Length() > prefix + 9) return -1;
  for (int i = 0; i < prefix; ++i)
    if (std::tolower(static_cast<unsigned char>(key.At(i))) != kPrefix[i]) return -1;
  int number = 0;
  for (int i = prefix; i < key.Length(); ++i) {
    const char c = key.At(i);
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  char formatted[16];
  std::snprintf(formatted, sizeof(formatted), "%03d", number);
  // "Frame3" gives "003" against "3" and is refused, as is "Frame0003". "Frame1000" matches
  // because "%03d" pads only to three digits.
  return key.Mid(prefix) == CxString(formatted) ? number : -1;
}

}  // namespace

// Binary search works because ReadState inserts every position at its lower bound, so
// framePositions stays sorted by number with no duplicates.
ST_ORB_FRAME_POS ST_ORB_STATE_DEF::FramePosition(int n) const {
  auto it = std::lower_bound(framePositions.begin(), framePositions.end(), n,
                             [](const ST_ORB_FRAME_POS& p, int wanted) { return p.number < wanted; });
  if (it != framePositions.end() && it->number == n) return *it;
  ST_ORB_FRAME_POS missing;
  missing.number = n;
  return missing;
}

int COrbSpriteDefinition::Load(const char* path) {
  // A null or empty path gives kErrFileNotFound without touching the file system. On any failure
  // both records are reset, while earlier problems are kept.
  m_path = path ? path : "";
  std::string bytes;
  const int code = path && path[0] ? ElkFsReadWholeFile(path, &bytes) : kErrFileNotFound;
  if (code != 0) {
    m_options.Clear();
    m_sprite = ST_ORB_SPRITE_DEF{};
    return code;
  }
  Parse(bytes.data(), bytes.size());
  return 0;
}

void COrbSpriteDefinition::Parse(const char* text, size_t length) {
  m_options.Clear();
  m_options.LoadFromText(text, length);
  // Whatever error the store recorded while loading the text is cleared and not reported.
  m_options.ClearError();
  ReadSprite();
}

void COrbSpriteDefinition::Problem(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  m_problems.emplace_back(text);
}

std::vector<CxString> COrbSpriteDefinition::TakeProblems() {
  std::vector<CxString> taken;
  // The swap leaves m_problems empty for the next round.
  taken.swap(m_problems);
  return taken;
}

int COrbSpriteDefinition::ClampInt(const char* section, const char* key, int value, int low, int high) {
  // A value already in range records no problem.
  if (value >= low && value <= high) return value;
  const int clamped = std::clamp(value, low, high);
  Problem("%s: [%s] %s=%d is outside %d..%d; %d is used", m_path.c_str(), section, key, value, low, high, clamped);
  return clamped;
}

CxPoint COrbSpriteDefinition::ClampPoint(const char* section, const char* key, CxPoint point) {
  const CxPoint clamped{std::clamp(point.x, -kMaxCoordinate, kMaxCoordinate),
                        std::clamp(point.y, -kMaxCoordinate, kMaxCoordinate)};
  if (clamped != point)
    Problem("%s: [%s] %s=%d, %d lies off any screen; %d, %d is used", m_path.c_str(), section, key, point.x, point.y,
            clamped.x, clamped.y);
  return clamped;
}

void COrbSpriteDefinition::ReadSprite() {
  const char* s = kSpriteSection;
  CxOptions& o = m_options;
  // d starts from the struct defaults, and the whole record replaces m_sprite only at the end, so
  // a missing key never keeps a value from an earlier parse.
  ST_ORB_SPRITE_DEF d;
  char text[256];

  if (o.FindVariable(s, "Name")) {
    o.GetString(s, "Name", text, "", 255);
    d.name = CxString(text);
  }
  if (o.FindVariable(s, "ControlID")) d.controlId = o.GetInt(s, "ControlID", 0);
  // The default 1 makes a missing key mean true.
  d.autoRegisterEventName = o.GetInt(s, "AutoRegisterEventName", 1) != 0;
  d.autoStopStateSounds = o.GetInt(s, "AutoStopStateSounds", 1) != 0;
  d.manualStateSounds = o.GetInt(s, "ManualStateSounds", 0) != 0;
  if (o.FindVariable(s, "Position")) {
    CxPoint p;
    o.GetPoint(s, "Position", &p, CxPoint{});
    d.position = ClampPoint(s, "Position", p);
  }

  o.GetString(s, "PreLoadList", text, "", 255);
  std::vector<int> listed;
  // Pieces are split at commas, and the text after the last comma is read too. For "1, ,x,3", 1
  // and 3 are listed, the blank piece is skipped and "x" is reported.
  for (const char* piece = text; piece;) {
    const char* comma = std::strchr(piece, ',');
    const CxString part = comma ? CxString(piece, static_cast<int>(comma - piece)) : CxString(piece);
    int number = 0;
    if (!IsBlankText(part.c_str())) {
      if (ReadNumber(part.c_str(), &number, nullptr))
        listed.push_back(number);
      else
        Problem("%s: [%s] PreLoadList entry \"%s\" is no state number", m_path.c_str(), s, part.c_str());
    }
    piece = comma ? comma + 1 : nullptr;
  }

  o.GetString(s, "MaskColorPosition", text, "", 255);
  if (text[0]) {
    int xy[2] = {0, 0};
    // Exactly two leading numbers are needed: "5" is reported and leaves the position absent,
    // while "5, 6, 7" is accepted as 5, 6.
    if (ReadNumbers(text, xy, 2) == 2)
      d.maskColorPosition = CxPoint{xy[0], xy[1]};
    else
      Problem("%s: [%s] MaskColorPosition=%s is not \"x, y\"", m_path.c_str(), s, text);
  }
  if (o.FindVariable(s, "MaskOnly")) d.maskOnly = o.GetBool(s, "MaskOnly", false);

  const int numStates = o.GetInt(s, "NumStates", 0);
  // A refused count leaves numStates at 0, as a count of 0 or below does, but those lower counts
  // are not reported.
  if (numStates > kMaxStates) {
    Problem("%s: [%s] NumStates=%d is more than %d; the definition is refused", m_path.c_str(), s, numStates,
            kMaxStates);
  } else if (numStates > 0) {
    d.numStates = numStates;
  }
  d.movieDriverFlags = o.GetInt(s, "MovieDriverFlags", 0);

  // Without states the definition is refused as a whole; its list goes too.
  for (int number : listed) {
    // With NumStates=4 and PreLoadList "0,5", state 0 is kept and 5 is reported.
    if (d.numStates == 0) break;
    if (number < 0 || number >= d.numStates) {
      Problem("%s: [%s] PreLoadList names state %d, outside 0..%d", m_path.c_str(), s, number, d.numStates - 1);
      continue;
    }
    d.preLoadList.push_back(number);
  }
  m_sprite = std::move(d);
}

bool COrbSpriteDefinition::ReadState(int number, ST_ORB_STATE_DEF* out) {
  char sectionName[32];
  // A state number with more than three digits gives a longer name such as "State1000".
  std::snprintf(sectionName, sizeof(sectionName), "State%03d", number);
  const CxOptionSection* section = m_options.FindSection(sectionName);
  if (!section) return false;
  const char* s = sectionName;
  CxOptions& o = m_options;
  ST_ORB_STATE_DEF d;
  char text[256];
  d.number = number;
  d.section = sectionName;

  o.GetString(s, "FileName", text, "", 255);
  std::string file(text);
  // Each doubled backslash loses one character, and the search resumes after the kept one, so four
  // backslashes become two.
  for (size_t at = file.find("\\\\"); at != std::string::npos; at = file.find("\\\\", at + 1)) file.erase(at, 1);
  d.fileName = file;
  o.GetString(s, "StateName", text, "", 63);
  d.stateName = text;

  if (o.FindVariable(s, "NumFrames")) {
    const int frames = o.GetInt(s, "NumFrames", 1);
    // A count below 1 leaves numFrames absent after the report, and a count above kMaxFrames is
    // clamped.
    if (frames < 1)
      Problem("%s: [%s] NumFrames=%d is below 1; the picture's own count is used", m_path.c_str(), s, frames);
    else
      d.numFrames = ClampInt(s, "NumFrames", frames, 1, kMaxFrames);
  }
  if (o.FindVariable(s, "NumUniqueFrames")) d.numUniqueFrames = o.GetInt(s, "NumUniqueFrames", 0);
  // StartFrame is bounded only by kMaxFrames, never by this state's NumFrames.
  d.startFrame = ClampInt(s, "StartFrame", o.GetInt(s, "StartFrame", 0), 0, kMaxFrames);
  const float rate = o.GetFloat(s, "FrameRate", 12.0f);
  // 0 is a still state: its frame never moves on.
  if (std::isfinite(rate) && rate >= 0.0f) {
    d.frameRate = rate;
  } else {
    Problem("%s: [%s] FrameRate=%g is no frame rate; 12 is used", m_path.c_str(), s, static_cast<double>(rate));
  }
  o.GetString(s, "WaveFileName", text, "", 255);
  d.waveFileName = text;
  d.xyPerFrame = o.GetBool(s, "XYPerFrame", false);

  if (d.xyPerFrame) {
    // Positioned states are further bounded to kMaxPositionedFrames, but only when NumFrames was
    // given.
    if (d.numFrames && *d.numFrames > kMaxPositionedFrames)
      d.numFrames = ClampInt(s, "NumFrames", *d.numFrames, 1, kMaxPositionedFrames);
    // One pass over the section instead of a lookup per frame: the first
    // key of each number wins, as a lookup would find it.
    for (const CxOptionVariable* v : section->Variables()) {
      const int key = FrameKeyNumber(v->m_name);
      if (key < 0) continue;
      auto at = std::lower_bound(d.framePositions.begin(), d.framePositions.end(), key,
                                 [](const ST_ORB_FRAME_POS& p, int wanted) { return p.number < wanted; });
      if (at != d.framePositions.end() && at->number == key) continue;
      // "Frame005=10, 20" gives frame 5, and "Frame005=abc" gives 0, 0 at frame 5.
      int values[3] = {0, 0, key};  // a missing frame is the key's own number
      ReadNumbers(v->m_value.c_str(), values, 3);
      const CxPoint p = ClampPoint(s, v->m_name.c_str(), CxPoint{values[0], values[1]});
      // Inserting at the lower bound keeps the vector sorted for FramePosition.
      d.framePositions.insert(at, ST_ORB_FRAME_POS{key, p.x, p.y, values[2]});
    }
  } else {
    // Duration and Position are read only for states without XYPerFrame. A negative duration
    // becomes 0, with a report.
    d.duration = ClampInt(s, "Duration", o.GetInt(s, "Duration", 0), 0, INT_MAX);
    if (o.FindVariable(s, "Position")) {
      CxPoint p;
      o.GetPoint(s, "Position", &p, CxPoint{});
      d.position = ClampPoint(s, "Position", p);
    }
  }
  *out = std::move(d);
  return true;
}
