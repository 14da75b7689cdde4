#include "game/PackCheck.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/CxDirectoryFileSystem.h"
#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "game/Sha256.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxImageFilters.h"
#include "media/CxMovieDriver.h"
#include "media/CxMp3Decoder.h"
#include "media/CxWavInfo.h"
#include "orb/COrbApp.h"
#include "orb/COrbDialogDefinition.h"
#include "orb/COrbRoomDefinition.h"
#include "orb/COrbSpriteDefinition.h"

namespace fs = std::filesystem;

namespace {

// Effects are short: a longer WAV is music or a voice in the wrong format.
constexpr double kDefaultMaxWavSeconds = 3.0;
// Rows of plain text the credits show; longer ones are cut.
constexpr size_t kMaxTextLine = 253;
// Enough for any data script; a script that runs longer never ends.
constexpr int kLuaInstructionLimit = 50000000;
// The marker the content build leaves in the folders it makes.
constexpr const char* kBuildMarker = ".heartline-content";

const char* const kKinds[] = {"picture", "strip", "button", "cursor", "xni", "dialog", "room",
                              "ini",     "lua",   "wav",    "mp3",    "font", "text", "animation"};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool EndsWithNoCase(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  return text.size() >= n && Lower(text.substr(text.size() - n)) == Lower(ending);
}

bool IsMovieName(const std::string& name) {
  return EndsWithNoCase(name, ".bik") || EndsWithNoCase(name, ".smk") || EndsWithNoCase(name, kElkOpenMovieExtension);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  for (std::string& cell : cells) {
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\r')) cell.pop_back();
    while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
  }
  return cells;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool ParseWhole(const std::string& text, int* out) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *out = std::stoi(text);
  return true;
}

// Length of the UTF-8 sequence at text[at], or 0 when it is not valid there.
size_t Utf8Length(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// Collects every report made while it lives; the previous callback comes
// back afterwards.
class ReportRecorder {
public:
  ReportRecorder() {
    m_previous = ElkSetErrorCallback([this](int, const char* text) {
      m_texts.emplace_back(text ? text : "");
      return 0;
    });
  }
  ~ReportRecorder() { ElkSetErrorCallback(m_previous); }
  ReportRecorder(const ReportRecorder&) = delete;
  ReportRecorder& operator=(const ReportRecorder&) = delete;
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(m_texts);
    return taken;
  }

private:
  CxErrorCallback m_previous;
  std::vector<std::string> m_texts;
};

// Keeps the log quiet while the checker runs: its findings are its output.
class QuietLog : public CxLogListener {
public:
  QuietLog() : m_previous(ElkSetLogListener(this)), m_toStderr(ElkGetLogToStderr()) { ElkSetLogToStderr(false); }
  ~QuietLog() override {
    ElkSetLogListener(m_previous);
    ElkSetLogToStderr(m_toStderr);
  }
  void Output(const char*) override {}

private:
  CxLogListener* m_previous;
  bool m_toStderr;
};

// Where a file is named from, for the findings' details.
struct Context {
  std::string room;     // mounted as "<ActivityPath>" while it loads; empty for none
  std::string namedBy;  // "MainMenu/MainMenu.ini [Button0] FileName"; empty for a manifest row
  bool optional = false;

  std::string Describe() const {
    std::string text;
    if (!namedBy.empty()) text += "named by " + namedBy;
    if (!room.empty()) text += (text.empty() ? "" : ", ") + std::string("room ") + room;
    return text.empty() ? std::string() : " (" + text + ")";
  }
};

class Checker {
public:
  Checker(const std::string& dataDir, std::vector<PackFinding>* findings) : m_findings(findings) {
    std::error_code error;
    m_root = fs::weakly_canonical(fs::absolute(dataDir, error), error);
    m_rootText = m_root.generic_string();
    if (m_rootText.empty() || m_rootText.back() != '/') m_rootText += '/';
  }

  void Run() {
    ReadOwnLists();
    CheckCasePairs();
    CxImageFilters::RegisterEngineCodecs();
    {
      // The data folder as the game mounts it; the newest mount of that name serves it.
      CxDirectoryFileSystem install(m_rootText.c_str(), "<InstallPath>");
      for (const PackManifestRow& row : m_rows) CheckRow(row);
    }
    CheckEveryFileIsKnown();
  }

private:
  // ---------------------------------------------------------------------
  // Findings

  void Add(const std::string& path, const std::string& rule, const std::string& detail) {
    const std::string line = path + ": " + rule + ": " + detail;
    if (!m_lines.insert(line).second) return;
    m_findings->push_back(PackFinding{path, rule, detail});
    m_foundPaths.insert(Lower(path));
  }

  void AddReports(const std::string& path, ReportRecorder& recorder, const Context& context) {
    for (const std::string& text : recorder.Take()) Add(path, "read", text + context.Describe());
  }

  // ---------------------------------------------------------------------
  // The pack's own lists

  // A file of the pack read straight from the disk, outside the mounts.
  bool ReadPackFile(const std::string& name, std::string* out) {
    std::error_code error;
    const fs::path path = m_root / name;
    if (!fs::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out->clear();
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out->append(buffer, got);
    std::fclose(file);
    return true;
  }

  void ReadOwnLists() {
    std::string text;
    if (!ReadPackFile(kPackManifestName, &text)) {
      Add(kPackManifestName, "missing", "the pack has no manifest; nothing can be checked against it");
    } else {
      m_rows = ParsePackManifest(text, m_findings);
      for (const PackFinding& f : *m_findings) m_lines.insert(f.Line());
    }
    if (!ReadPackFile(kPackProvenanceName, &text)) {
      Add(kPackProvenanceName, "missing", "the pack has no provenance list");
    } else {
      m_haveProvenance = true;
      for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = SplitTabs(line);
        if (cells.size() >= 2 && !cells[0].empty()) m_provenance[cells[0]] = cells[1];
      }
    }
    if (!ReadPackFile(kPackHashListName, &text)) {
      Add(kPackHashListName, "missing", "the pack has no hash list");
    } else {
      m_haveHashes = true;
      int number = 0;
      for (const std::string& line : SplitLines(text)) {
        ++number;
        if (line.empty()) continue;
        const size_t gap = line.find("  ");
        if (gap != 64 || line.size() <= 66) {
          Add(kPackHashListName, "hash", "line " + std::to_string(number) + " is not \"<sha256>  <path>\"");
          continue;
        }
        m_hashes[line.substr(66)] = line.substr(0, 64);
      }
    }
  }

  // ---------------------------------------------------------------------
  // Names

  // The file a name resolves to, as the game would find it, relative to the
  // pack; empty when it does not resolve to a file inside the pack.
  std::string Resolve(const std::string& name) {
    if (name.empty() || !ElkFsFileExists(name.c_str())) return std::string();
    const std::string platform = ElkFsResolvePath(name.c_str()).str();
    if (platform.compare(0, m_rootText.size(), m_rootText) != 0) return std::string();
    return platform.substr(m_rootText.size());
  }

  // Mounts a room's folder as "<ActivityPath>" for its scope, as the room does when it loads.
  class RoomMount {
  public:
    explicit RoomMount(const std::string& room) {
      if (room.empty()) return;
      const CxDirectoryFileSystem::Root root = CxDirectoryFileSystem::ResolveRoot(("/" + room).c_str(), nullptr);
      if (root.viaMount) m_fs = std::make_unique<CxDirectoryFileSystem>(root.path.c_str(), "<ActivityPath>");
    }
    bool Mounted() const { return m_fs != nullptr; }

  private:
    std::unique_ptr<CxDirectoryFileSystem> m_fs;
  };

  // The name resolves (or is optional and absent): its pack path, else empty.
  std::string Find(const std::string& name, const Context& context) {
    const std::string found = Resolve(name);
    if (!found.empty()) {
      m_known.insert(found);
      return found;
    }
    if (context.optional) return std::string();
    std::string spelled = name;
    std::replace(spelled.begin(), spelled.end(), '\\', '/');
    m_missing.insert(Lower(spelled));
    Add(name, "missing", "no such file in the pack" + context.Describe());
    return std::string();
  }

  bool ReadBytes(const std::string& name, const Context& context, std::string* bytes) {
    const int code = ElkFsReadWholeFile(name.c_str(), bytes);
    if (code == 0) return true;
    Add(name, "read", std::string("cannot read it: ") + ElkErrorName(code) + context.Describe());
    return false;
  }

  // ---------------------------------------------------------------------
  // Rows

  void CheckRow(const PackManifestRow& row) {
    RoomMount mount(row.room);
    if (!row.room.empty() && !mount.Mounted()) {
      Add(row.path, "missing", "the room folder \"" + row.room + "\" is not in the pack");
      return;
    }
    Context context;
    context.room = row.room;
    const std::string* optional = row.Constraint("optional");
    context.optional = optional && *optional == "1";
    int frames = 0, states = 0, hotX = 0, hotY = 0;
    const std::string* value = row.Constraint("frames");
    if (value) ParseWhole(*value, &frames);
    const std::string* hot = row.Constraint("hot");
    if (hot && std::sscanf(hot->c_str(), "%d,%d", &hotX, &hotY) != 2) hot = nullptr;
    if ((value = row.Constraint("states"))) ParseWhole(*value, &states);
    double maxSeconds = kDefaultMaxWavSeconds;
    if ((value = row.Constraint("max"))) maxSeconds = std::atof(value->c_str());

    const std::string& kind = row.kind;
    if (kind == "picture" || kind == "strip" || kind == "button") {
      CheckPicture(row.path, context, std::max(frames, 1), nullptr);
    } else if (kind == "cursor") {
      const CxPoint point{hotX, hotY};
      CheckPicture(row.path, context, 1, hot ? &point : nullptr);
    } else if (kind == "xni") {
      CheckSprite(row.path, context, states);
    } else if (kind == "dialog") {
      CheckDialog(row.path, context, true);
    } else if (kind == "room") {
      CheckRoom(row.path, context);
    } else if (kind == "ini") {
      std::vector<std::string> sections;
      if ((value = row.Constraint("sections"))) {
        size_t start = 0;
        while (start <= value->size()) {
          const size_t comma = value->find(',', start);
          const std::string section = value->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
          if (!section.empty()) sections.push_back(section);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      }
      CheckIni(row.path, context, sections);
    } else if (kind == "lua") {
      CheckLua(row.path, context);
    } else if (kind == "wav") {
      CheckWav(row.path, context, maxSeconds);
    } else if (kind == "mp3") {
      CheckMp3(row.path, context);
    } else if (kind == "font") {
      CheckFont(row.path, context);
    } else if (kind == "text") {
      CheckText(row.path, context);
    } else if (kind == "animation") {
      CheckAnimation(row.path, context, frames);
    }
  }

  // Each file is read once for each set of expectations.
  bool FirstVisit(const std::string& found, const std::string& what) {
    return !found.empty() && m_visited.insert(found + "\n" + what).second;
  }

  // ---------------------------------------------------------------------
  // Pictures

  void CheckPngHeader(const std::string& name, const std::string& bytes, const Context& context) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
      return;  // the decoder says what is wrong
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const int depth = p[24];
    const int colour = p[25];
    bool transparency = false;
    for (size_t at = 8; at + 8 <= bytes.size();) {
      const size_t length = size_t(p[at]) << 24 | size_t(p[at + 1]) << 16 | size_t(p[at + 2]) << 8 | size_t(p[at + 3]);
      if (bytes.compare(at + 4, 4, "tRNS") == 0) transparency = true;
      if (bytes.compare(at + 4, 4, "IDAT") == 0 || length > bytes.size()) break;
      at += 12 + length;
    }
    const std::string fix = "; save it as 8-bit RGB or RGBA" + context.Describe();
    if (colour == 0 || colour == 4)
      Add(name, "png", std::string(colour == 0 ? "greyscale" : "greyscale with alpha") +
                           " (the game shows grey pictures on its default palette)" + fix);
    else if (colour == 3)
      Add(name, "png", std::string(transparency ? "palette with transparency (tRNS), which the game drops"
                                                : "palette colours (the game keeps no palette transparency)") +
                           fix);
    else if (depth != 8)
      Add(name, "png", std::to_string(depth) + "-bit channels" + fix);
  }

  // A still picture (or a strip of frames side by side); an animation name
  // goes to the animation check.
  void CheckPicture(const std::string& name, const Context& context, int frames, const CxPoint* hot) {
    if (IsMovieName(name)) {
      CheckAnimation(name, context, frames > 1 ? frames : 0);
      return;
    }
    const std::string found = Find(name, context);
    std::string what = "picture " + std::to_string(frames);
    if (hot) what += " " + std::to_string(hot->x) + "," + std::to_string(hot->y);
    if (!FirstVisit(found, what)) return;
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return;
    if (EndsWithNoCase(name, ".png")) CheckPngHeader(name, bytes, context);
    if (CxImageFilters::Find(name.c_str()) < 0) {
      Add(name, "read", "no picture reader for this name (.png or .tga)" + context.Describe());
      return;
    }
    CxDrawSurface surface;
    int code = 0;
    bool reported = false;
    {
      ReportRecorder recorder;
      code = surface.Load(name.c_str(), 0);
      const std::vector<std::string> reports = recorder.Take();
      for (const std::string& text : reports) Add(name, "read", text + context.Describe());
      reported = !reports.empty();
    }
    if (code != 0) {
      if (!reported) Add(name, "read", std::string("does not decode: ") + ElkErrorName(code) + context.Describe());
      return;
    }
    const int width = surface.GetWidth(), height = surface.GetHeight();
    if (frames > 1 && width % frames != 0)
      Add(name, "strip",
          "width " + std::to_string(width) + " does not divide into " + std::to_string(frames) + " frames" +
              context.Describe());
    if (hot && (hot->x < 0 || hot->y < 0 || hot->x >= width || hot->y >= height))
      Add(name, "cursor",
          "hot spot (" + std::to_string(hot->x) + ", " + std::to_string(hot->y) + ") lies outside the " +
              std::to_string(width) + " x " + std::to_string(height) + " picture" + context.Describe());
  }

  // The picture's size, for checks of rectangles laid over it; false when it does not load.
  bool PictureSize(const std::string& name, int* width, int* height) {
    if (IsMovieName(name) || CxImageFilters::Find(name.c_str()) < 0 || !ElkFsFileExists(name.c_str())) return false;
    ReportRecorder recorder;  // the picture's own check reports its faults
    CxDrawSurface surface;
    if (surface.Load(name.c_str(), 0) != 0) return false;
    *width = surface.GetWidth();
    *height = surface.GetHeight();
    return true;
  }

  // ---------------------------------------------------------------------
  // Animations

  void CheckAnimation(const std::string& name, const Context& context, int frames) {
    const CxString resolved = ElkResolveMovieFileName(name.c_str());
    const std::string found = Find(resolved.str(), context);
    if (!FirstVisit(found, "animation " + std::to_string(frames))) return;
    if (!ElkHasMovieDriver(resolved.c_str())) {
      Add(name, "read", "no animation reader for this name" + context.Describe());
      return;
    }
    ReportRecorder recorder;
    std::unique_ptr<CxMovieDriver> driver(ElkOpenMovie(resolved.c_str(), 0));
    const std::vector<std::string> reports = recorder.Take();
    for (const std::string& text : reports) Add(name, "read", text + context.Describe());
    if (!driver || driver->GetError() != 0) {
      if (reports.empty()) Add(name, "animation", "does not open as an animation" + context.Describe());
      return;
    }
    const int count = driver->GetFrameCount();
    if (frames > 0 && count != frames)
      Add(name, "animation",
          std::to_string(count) + " frames where " + std::to_string(frames) + " are expected" + context.Describe());
    CxDrawSurface surface;
    if (driver->SetupSurface(&surface, 32) != 0) {
      AddReports(name, recorder, context);
      Add(name, "animation", "no surface for its frames" + context.Describe());
      return;
    }
    for (int frame = 0; frame < count; ++frame) {
      CxDecodeRequest request;
      request.flags = CxDecodeRequest::kSequential;
      request.surface = &surface;
      if (!(driver->DecodeFrame(&request) & CxDecodeRequest::kDecoded)) {
        AddReports(name, recorder, context);
        Add(name, "animation", "frame " + std::to_string(frame) + " does not decode" + context.Describe());
        break;
      }
    }
    driver->Close();
    AddReports(name, recorder, context);
  }

  // ---------------------------------------------------------------------
  // Definitions

  void CheckSprite(const std::string& name, const Context& context, int minimumStates) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "xni " + std::to_string(minimumStates))) return;
    COrbSpriteDefinition definition;
    {
      ReportRecorder recorder;
      const int code = definition.Load(name.c_str());
      AddReports(name, recorder, context);
      if (code != 0) {
        Add(name, "read", std::string("cannot read it: ") + ElkErrorName(code) + context.Describe());
        return;
      }
    }
    for (const CxString& problem : definition.TakeProblems()) Add(name, "xni", problem.str());
    const int states = definition.Sprite().numStates;
    if (states == 0) {
      Add(name, "xni", "[ElkSprite] NumStates is missing or below 1" + context.Describe());
      return;
    }
    if (states < minimumStates)
      Add(name, "xni",
          std::to_string(states) + " states where " + std::to_string(minimumStates) + " are required" +
              context.Describe());
    for (int number = 0; number < states; ++number) {
      ST_ORB_STATE_DEF state;
      char section[32];
      std::snprintf(section, sizeof section, "State%03d", number);
      if (!definition.ReadState(number, &state)) {
        Add(name, "xni", "[" + std::string(section) + "] is missing" + context.Describe());
        continue;
      }
      for (const CxString& problem : definition.TakeProblems()) Add(name, "xni", problem.str());
      Context inner = context;
      inner.optional = false;
      inner.namedBy = name + " [" + section + "] FileName";
      if (state.fileName.IsEmpty()) {
        Add(name, "xni", "[" + std::string(section) + "] names no FileName" + context.Describe());
      } else if (IsMovieName(state.fileName.str())) {
        CheckAnimation(state.fileName.str(), inner, state.numFrames.value_or(0));
      } else {
        CheckPicture(state.fileName.str(), inner, state.numFrames.value_or(1), nullptr);
      }
      if (!state.waveFileName.IsEmpty()) {
        inner.namedBy = name + " [" + section + "] WaveFileName";
        CheckWav(state.waveFileName.str(), inner, kDefaultMaxWavSeconds);
      }
    }
  }

  bool ReadOptions(const std::string& name, const Context& context, CxOptions* options) {
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return false;
    ReportRecorder recorder;
    options->LoadFromText(bytes.data(), bytes.size());
    AddReports(name, recorder, context);
    return true;
  }

  void CheckButtons(const std::string& name, const Context& context,
                    const std::vector<COrbButtonDefinition>& buttons) {
    for (const COrbButtonDefinition& button : buttons) {
      Context inner = context;
      inner.optional = false;
      inner.namedBy = name + " [" + button.section.str() + "] FileName";
      CheckPicture(button.fileName.str(), inner, button.numFrames, nullptr);
      if (!button.rolloverFile.IsEmpty()) {
        inner.namedBy = name + " [" + button.section.str() + "] RolloverFile";
        CheckWav(button.rolloverFile.str(), inner, kDefaultMaxWavSeconds);
      }
    }
  }

  void CheckRoom(const std::string& name, const Context& context) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "room")) return;
    CxOptions options;
    if (!ReadOptions(name, context, &options)) return;
    COrbRoomDefinition definition;
    ElkReadRoomDefinition(options, &definition);
    Context inner = context;
    inner.optional = false;
    if (!definition.background.IsEmpty()) {
      inner.namedBy = name + " [Options] Background";
      CheckPicture(definition.background.str(), inner, 1, nullptr);
    } else if (definition.size.x == 0 || definition.size.y == 0) {
      Add(name, "room", "[Options] gives neither Background nor Size" + context.Describe());
    }
    CheckButtons(name, context, definition.buttons);
    for (size_t i = 0; i < definition.ambientMovies.size(); ++i) {
      inner.namedBy = name + " [AmbientMovie" + std::to_string(i) + "] FileName";
      CheckAnimation(definition.ambientMovies[i].fileName.str(), inner, 0);
    }
    if (definition.score.IsMade()) {
      inner.namedBy = name + " [Score] Font";
      CheckFont(definition.score.font.str(), inner);
    }
  }

  void CheckDialog(const std::string& name, const Context& context, bool yesNo) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, yesNo ? "yes/no dialog" : "dialog")) return;
    CxOptions options;
    if (!ReadOptions(name, context, &options)) return;
    COrbDialogDefinition definition;
    ElkReadDialogDefinition(options, &definition);
    Context inner = context;
    inner.optional = false;
    int width = definition.size.x, height = definition.size.y;
    bool sized = width > 0 && height > 0;
    if (!definition.background.IsEmpty()) {
      inner.namedBy = name + " [Options] Background";
      CheckPicture(definition.background.str(), inner, 1, nullptr);
      sized = PictureSize(definition.background.str(), &width, &height);
    }
    CheckButtons(name, context, definition.buttons);
    if (!yesNo) return;
    // The game's yes/no dialogs answer only through these two buttons.
    for (const char* answer : {"Yes", "No"}) {
      const bool present = std::any_of(definition.buttons.begin(), definition.buttons.end(),
                                       [&](const COrbButtonDefinition& b) { return b.name.EqualsNoCase(answer); });
      if (!present)
        Add(name, "dialog", std::string("no button named \"") + answer + "\", so the dialog cannot be answered" +
                                context.Describe());
    }
    if (!options.FindVariable("Options", "TextArea")) {
      Add(name, "dialog", "[Options] has no TextArea for the message" + context.Describe());
      return;
    }
    CxRect area;
    options.GetRect("Options", "TextArea", &area, CxRect{});
    if (sized && (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right >= width || area.bottom >= height))
      Add(name, "dialog",
          "TextArea " + std::to_string(area.left) + ", " + std::to_string(area.top) + ", " +
              std::to_string(area.right) + ", " + std::to_string(area.bottom) + " does not lie inside the " +
              std::to_string(width) + " x " + std::to_string(height) + " dialog" + context.Describe());
  }

  void CheckIni(const std::string& name, const Context& context, const std::vector<std::string>& sections) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "ini")) return;
    CxOptions options;
    if (!ReadOptions(name, context, &options)) return;
    for (const std::string& section : sections)
      if (!options.FindSection(section.c_str()))
        Add(name, "ini", "no [" + section + "] section" + context.Describe());
    if (Lower(fs::path(found).filename().string()) == "orb.ini") CheckOrbIni(name, context, options);
  }

  // "orb.ini" names cursors, shared buttons, dialogs, intro movies and the credits.
  void CheckOrbIni(const std::string& name, const Context& context, CxOptions& options) {
    Context inner = context;
    inner.optional = false;
    for (CxOptionVariable* v = options.FirstVariable("Cursors"); v; v = options.NextVariable("Cursors")) {
      CxPoint hot;
      CxString file;
      if (!ElkParseCursorLine(v->m_value, &hot.x, &hot.y, &file)) {
        Add(name, "ini", "[Cursors] " + v->m_name.str() + "=" + v->m_value.str() + " is not \"x, y, picture\"");
        continue;
      }
      inner.namedBy = name + " [Cursors] " + v->m_name.str();
      CheckPicture(file.str(), inner, 1, &hot);
    }
    COrbIniDefinition definition;
    ElkReadOrbIni(options, &definition);
    CheckButtons(name, context, definition.buttons);
    for (const auto& [key, file] : definition.dialogs) {
      inner.namedBy = name + " [Dialogs] " + key.str();
      CheckDialog(file.str(), inner, false);
    }
    inner.optional = true;  // played only when present
    for (const CxString& movie : definition.introMovies) {
      inner.namedBy = name + " [IntroMovies]";
      CheckAnimation(movie.str(), inner, 0);
    }
    inner.optional = false;
    if (!definition.creditsMusic.IsEmpty()) {
      inner.namedBy = name + " [Credits] Music";
      CheckMp3(definition.creditsMusic.str(), inner);
    }
    const CxString background = options.GetString("Credits", "Background", "");
    if (!background.IsEmpty()) {
      inner.namedBy = name + " [Credits] Background";
      CheckPicture(background.str(), inner, 1, nullptr);
    }
    const CxString font = options.GetString("Credits", "Font", "");
    if (!font.IsEmpty()) {
      inner.namedBy = name + " [Credits] Font";
      CheckFont(font.str(), inner);
    }
    const CxString text = options.GetString("Credits", "TextFile", "");
    if (!text.IsEmpty()) {
      inner.namedBy = name + " [Credits] TextFile";
      CheckText(text.str(), inner);
    }
  }

  // ---------------------------------------------------------------------
  // Scripts

  static int StubCall(lua_State*) { return 0; }

  static int StubIndex(lua_State* L) {
    // Every field of a stub is the stub again: elk.app.Quit() does nothing.
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
  }

  static void CountHook(lua_State* L, lua_Debug*) { luaL_error(L, "the script runs too long (an endless loop?)"); }

  // Runs the script in a fresh state with the standard libraries that touch
  // nothing outside it; every global the libraries lack (the engine's
  // functions, "elk.app") is a stub that accepts any call and does nothing.
  std::string RunSandboxed(const std::string& chunkName, const std::string& bytes) {
    lua_State* L = luaL_newstate();
    if (!L) return "no Lua state could be made";
    const lua_CFunction libraries[] = {&luaopen_base, &luaopen_table, &luaopen_string, &luaopen_math};
    for (lua_CFunction open : libraries) {
      lua_pushcfunction(L, open);
      lua_call(L, 0, 0);
    }
    for (const char* unsafe : {"dofile", "loadfile", "load", "loadstring", "require", "module", "print"}) {
      lua_pushnil(L);
      lua_setglobal(L, unsafe);
    }
    // The stub: a table whose calls and fields are itself.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, &StubIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, &StubCall, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    // Globals the script has not set fall back to the stub.
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, &StubIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, LUA_GLOBALSINDEX);
    lua_pop(L, 1);

    std::string failure;
    const std::string chunk = "@" + chunkName;
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunk.c_str()) != 0) {
      failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "does not compile";
    } else {
      lua_sethook(L, &CountHook, LUA_MASKCOUNT, kLuaInstructionLimit);
      if (lua_pcall(L, 0, 0, 0) != 0) failure = lua_tostring(L, -1) ? lua_tostring(L, -1) : "fails when run";
    }
    lua_close(L);
    return failure;
  }

  void CheckLua(const std::string& name, const Context& context) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "lua")) return;
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return;
    const std::string failure = RunSandboxed(found, bytes);
    if (!failure.empty()) Add(name, "lua", failure + context.Describe());
  }

  // ---------------------------------------------------------------------
  // Sounds, fonts, texts

  void CheckWav(const std::string& name, const Context& context, double maxSeconds) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "wav " + std::to_string(maxSeconds))) return;
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return;
    CxWavInfo info;
    const char* why = "";
    if (!CxWavInfo::Read(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info, &why)) {
      Add(name, "wav", why + context.Describe());
      return;
    }
    const bool pcm16 = !info.isAdpcm && info.bits == 16;
    if ((!pcm16 && !info.isAdpcm) || info.channels != 1 || info.rate != 22050)
      Add(name, "wav",
          std::to_string(info.isAdpcm ? 4 : info.bits) + "-bit " + (info.isAdpcm ? "IMA ADPCM" : "PCM") + ", " +
              std::to_string(info.channels) + " channel(s) at " + std::to_string(info.rate) +
              " Hz; the game's effects are 16-bit mono PCM (or IMA ADPCM) at 22050 Hz" + context.Describe());
    if (info.rate > 0 && maxSeconds > 0) {
      const double seconds = static_cast<double>(info.samples) / info.rate;
      if (seconds > maxSeconds + 1e-9) {
        char text[128];
        std::snprintf(text, sizeof text, "plays %.2f s, longer than %g s", seconds, maxSeconds);
        Add(name, "wav", text + context.Describe());
      }
    }
  }

  void CheckMp3(const std::string& name, const Context& context) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "mp3")) return;
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return;
    std::string why;
    std::unique_ptr<CxAudioDecoder> decoder =
        CxMp3Decoder::Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &why);
    if (!decoder) {
      Add(name, "mp3", (why.empty() ? std::string("does not decode as MP3") : why) + context.Describe());
      return;
    }
    std::vector<int16_t> buffer(4096 * 2);
    int64_t frames = 0;
    for (int got = 0; (got = decoder->Read(buffer.data(), 4096)) > 0;) frames += got;
    if (frames == 0) Add(name, "mp3", "no sound decodes from it" + context.Describe());
  }

  void CheckFont(const std::string& name, const Context& context) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "font")) return;
    {
      ReportRecorder recorder;
      CxFreeTypeFont font;
      const int code = font.Load(name.c_str());
      AddReports(name, recorder, context);
      if (code != 0 || !font.IsLoaded()) return;
    }
    // Fonts come from Debian packages; the package's copyright file travels beside the font.
    const std::string folder = fs::path(found).parent_path().generic_string();
    const auto row = m_provenance.find(found);
    std::string package;
    if (row != m_provenance.end() && row->second.compare(0, 7, "debian:") == 0)
      package = row->second.substr(7, row->second.find(' ') == std::string::npos ? std::string::npos
                                                                                  : row->second.find(' ') - 7);
    if (package.empty()) {
      if (m_haveProvenance)
        Add(name, "licence", "its provenance names no Debian package, so no licence text is known" + context.Describe());
      return;
    }
    const std::string licence = (folder.empty() ? "" : folder + "/") + package + ".copyright";
    std::error_code error;
    if (!fs::is_regular_file(m_root / licence, error))
      Add(name, "licence", "no licence text " + licence + " beside it" + context.Describe());
  }

  void CheckText(const std::string& name, const Context& context) {
    const std::string found = Find(name, context);
    if (!FirstVisit(found, "text")) return;
    std::string bytes;
    if (!ReadBytes(name, context, &bytes)) return;
    for (size_t at = 0; at < bytes.size();) {
      const size_t length = Utf8Length(bytes, at);
      if (length == 0) {
        Add(name, "text", "not UTF-8 at byte " + std::to_string(at) + context.Describe());
        return;
      }
      at += length;
    }
    int number = 0;
    for (const std::string& line : SplitLines(bytes)) {
      ++number;
      if (line.size() > kMaxTextLine)
        Add(name, "text",
            "line " + std::to_string(number) + " has " + std::to_string(line.size()) + " bytes; at most " +
                std::to_string(kMaxTextLine) + " are shown" + context.Describe());
    }
  }

  // ---------------------------------------------------------------------
  // The whole folder

  std::vector<std::string> PackFiles() {
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file(error)) files.push_back(it->path().lexically_relative(m_root).generic_string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // A case-blind lookup could find either of two names that differ only by case.
  void CheckCasePairs() {
    std::error_code error;
    std::map<std::string, std::string> seen;  // folder + lower-case name -> first name
    std::vector<std::string> entries;
    for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error))
      entries.push_back(it->path().lexically_relative(m_root).generic_string());
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      const size_t slash = entry.rfind('/');
      const std::string folder = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
      const std::string key = folder + Lower(entry.substr(folder.size()));
      auto [at, added] = seen.emplace(key, entry);
      if (!added) {
        Add(entry, "case", "differs only by case from " + at->second + "; a case-blind lookup may find either");
        m_known.insert(entry);
      }
    }
  }

  bool IsOwnList(const std::string& file) const {
    return file == kPackManifestName || file == kPackProvenanceName || file == kPackHashListName ||
           file == kBuildMarker;
  }

  void CheckEveryFileIsKnown() {
    const std::vector<std::string> files = PackFiles();
    const std::set<std::string> present(files.begin(), files.end());
    for (const std::string& file : files) {
      if (IsOwnList(file)) continue;
      const bool licence = EndsWithNoCase(file, ".copyright");
      const bool reported = m_foundPaths.count(Lower(file)) > 0;
      if (!reported && !licence && !m_known.count(file)) {
        Add(file, "orphan", "nothing names this file: add it to pack-manifest.tsv or name it from a listed file");
        continue;
      }
      if (m_haveProvenance && !m_provenance.count(file)) {
        if (!reported) Add(file, "provenance", "no recipe or package made it (not in pack-provenance.tsv)");
        continue;
      }
      if (!m_haveHashes || file == kPackHashListName) continue;
      const auto listed = m_hashes.find(file);
      if (listed == m_hashes.end()) {
        if (!reported) Add(file, "hash", "not in content.sha256");
        continue;
      }
      std::string bytes;
      ReadPackFile(file, &bytes);
      if (ElkSha256Hex(bytes.data(), bytes.size()) != listed->second)
        Add(file, "hash", "its bytes differ from content.sha256 (rebuild the content, or refresh the list)");
    }
    // Listed files the pack lacks; a name already found missing is not named twice.
    for (const auto* list : {&m_hashes, &m_provenance}) {
      const char* listName = list == &m_hashes ? kPackHashListName : kPackProvenanceName;
      for (const auto& entry : *list) {
        const std::string& file = entry.first;
        if (present.count(file) || IsOwnList(file) || m_missing.count(Lower(file)) || m_foundPaths.count(Lower(file)))
          continue;
        Add(file, "missing", std::string("listed in ") + listName + " but not in the pack");
      }
    }
  }

  std::vector<PackFinding>* m_findings;
  std::set<std::string> m_lines;
  std::set<std::string> m_foundPaths;  // lower case
  std::set<std::string> m_missing;     // names found missing, lower case with "/"
  std::set<std::string> m_known;       // pack paths something names
  std::set<std::string> m_visited;
  fs::path m_root;
  std::string m_rootText;
  std::vector<PackManifestRow> m_rows;
  std::map<std::string, std::string> m_provenance;
  std::map<std::string, std::string> m_hashes;
  bool m_haveProvenance = false;
  bool m_haveHashes = false;
};

}  // namespace

const std::string* PackManifestRow::Constraint(const char* name) const {
  for (const auto& [key, value] : constraints)
    if (key == name) return &value;
  return nullptr;
}

std::vector<PackManifestRow> ParsePackManifest(const std::string& text, std::vector<PackFinding>* findings) {
  std::vector<PackManifestRow> rows;
  int number = 0;
  auto fault = [&](const std::string& detail) {
    findings->push_back(PackFinding{kPackManifestName, "manifest", "line " + std::to_string(number) + ": " + detail});
  };
  for (const std::string& line : SplitLines(text)) {
    ++number;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::vector<std::string> cells = SplitTabs(line);
    if (cells.size() < 3 || cells.size() > 4) {
      fault("expected path, room, kind and constraints separated by tabs");
      continue;
    }
    PackManifestRow row;
    row.line = number;
    row.path = cells[0];
    row.room = cells[1] == "-" ? std::string() : cells[1];
    row.kind = cells[2];
    if (row.path.empty()) {
      fault("no path");
      continue;
    }
    if (std::find(std::begin(kKinds), std::end(kKinds), row.kind) == std::end(kKinds)) {
      fault("unknown kind \"" + row.kind + "\"");
      continue;
    }
    bool usable = true;
    if (cells.size() == 4) {
      size_t start = 0;
      const std::string& list = cells[3];
      while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        if (equals == std::string::npos || equals == 0) {
          fault("constraint \"" + item + "\" is not name=value");
          usable = false;
          continue;
        }
        row.constraints.emplace_back(item.substr(0, equals), item.substr(equals + 1));
      }
    }
    int value = 0;
    if (const std::string* frames = row.Constraint("frames"); frames && (!ParseWhole(*frames, &value) || value < 1)) {
      fault("frames=" + *frames + " is not a positive number");
      usable = false;
    }
    if (const std::string* states = row.Constraint("states"); states && (!ParseWhole(*states, &value) || value < 1)) {
      fault("states=" + *states + " is not a positive number");
      usable = false;
    }
    int x = 0, y = 0;
    if (const std::string* hot = row.Constraint("hot"); hot && std::sscanf(hot->c_str(), "%d,%d", &x, &y) != 2) {
      fault("hot=" + *hot + " is not x,y");
      usable = false;
    }
    if (row.kind == "cursor" && !row.Constraint("hot")) {
      fault("a cursor needs its hot spot, hot=x,y");
      usable = false;
    }
    if (usable) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PackFinding> CheckPack(const std::string& dataDir, void (*installMovieDrivers)()) {
  std::vector<PackFinding> findings;
  QuietLog quiet;
  ReportRecorder outside;  // nothing the checker reads reaches the game's own error handling
  if (installMovieDrivers) installMovieDrivers();
  try {
    Checker(dataDir, &findings).Run();
  } catch (const std::exception& error) {
    findings.push_back(PackFinding{dataDir, "checker", std::string("stopped: ") + error.what()});
  }
  if (installMovieDrivers) ElkUnregisterMovieDrivers("*");
  for (const std::string& text : outside.Take())
    findings.push_back(PackFinding{dataDir, "read", text});
  return findings;
}

int RunPackCheck(const std::string& dataDir, void (*installMovieDrivers)(), std::FILE* out, std::FILE* err) {
  std::error_code error;
  if (dataDir.empty() || !fs::is_directory(dataDir, error)) {
    std::fprintf(err, "heartline: --check-data needs --data DIR, a folder (not \"%s\")\n", dataDir.c_str());
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const std::vector<PackFinding> findings = CheckPack(dataDir, installMovieDrivers);
  for (const PackFinding& finding : findings) std::fprintf(out, "%s\n", finding.Line().c_str());
  std::fflush(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(err, "heartline: checked %s in %.1f s: %zu finding%s\n", dataDir.c_str(), seconds, findings.size(),
               findings.size() == 1 ? "" : "s");
  return findings.empty() ? 0 : 1;
}
