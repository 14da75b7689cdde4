#pragma once
// The pack checker's insides, shared by its two source files: PackCheck.cpp
// (the manifest, names, the pack's own lists, every file accounted for) and
// PackCheckFormats.cpp (each kind of file read by the engine's own reader).
// Nothing outside the checker includes this.

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/CxDirectoryFileSystem.h"
#include "core/CxError.h"
#include "core/CxLog.h"
#include "core/CxRect.h"
#include "game/PackCheck.h"
#include "orb/COrbRoomDefinition.h"

class CxOptions;
struct lua_State;
struct lua_Debug;

namespace packcheck {

namespace fs = std::filesystem;

// Effects are short: a longer WAV is music or a voice in the wrong format.
inline constexpr double kDefaultMaxWavSeconds = 3.0;
// Rows of plain text the credits show; longer ones are cut.
inline constexpr size_t kMaxTextLine = 253;
// Enough for any data script; a script that runs longer never ends.
inline constexpr int kLuaInstructionLimit = 50000000;
// The marker the content build leaves in the folders it makes.
inline constexpr const char* kBuildMarker = ".heartline-content";

inline constexpr const char* kKinds[] = {"picture", "strip", "button", "cursor", "xni",  "dialog", "room",
                                         "ini",     "lua",   "wav",    "mp3",    "font", "text",   "animation"};
std::string Lower(std::string text);
bool EndsWithNoCase(const std::string& text, const char* ending);
bool IsMovieName(const std::string& name);
std::vector<std::string> SplitTabs(const std::string& line);
std::vector<std::string> SplitLines(const std::string& text);
bool ParseWhole(const std::string& text, int* out);
size_t Utf8Length(const std::string& text, size_t at);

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

// Reads a pack and gathers its findings; one checker per check.
class Checker {
public:
  Checker(const std::string& dataDir, std::vector<PackFinding>* findings);
  void Run();

private:
  void Add(const std::string& path, const std::string& rule, const std::string& detail);
  void AddReports(const std::string& path, ReportRecorder& recorder, const Context& context);
  bool ReadPackFile(const std::string& name, std::string* out);
  void ReadOwnLists();
  std::string Resolve(const std::string& name);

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
  std::string Find(const std::string& name, const Context& context);
  bool ReadBytes(const std::string& name, const Context& context, std::string* bytes);
  void CheckRow(const PackManifestRow& row);
  bool FirstVisit(const std::string& found, const std::string& what);
  void CheckPngHeader(const std::string& name, const std::string& bytes, const Context& context);
  void CheckPicture(const std::string& name, const Context& context, int frames, const CxPoint* hot);
  bool PictureSize(const std::string& name, int* width, int* height);
  void CheckAnimation(const std::string& name, const Context& context, int frames);
  void CheckSprite(const std::string& name, const Context& context, int minimumStates);
  bool ReadOptions(const std::string& name, const Context& context, CxOptions* options);
  void CheckButtons(const std::string& name, const Context& context, const std::vector<COrbButtonDefinition>& buttons);
  void CheckRoom(const std::string& name, const Context& context);
  void CheckDialog(const std::string& name, const Context& context, bool yesNo);
  void CheckIni(const std::string& name, const Context& context, const std::vector<std::string>& sections);
  void CheckOrbIni(const std::string& name, const Context& context, CxOptions& options);

  // ---------------------------------------------------------------------
  // Scripts

  static int StubCall(lua_State*);
  static int StubIndex(lua_State* L);

  static void CountHook(lua_State* L, lua_Debug*);
  std::string RunSandboxed(const std::string& chunkName, const std::string& bytes);
  void CheckLua(const std::string& name, const Context& context);
  void CheckWav(const std::string& name, const Context& context, double maxSeconds);
  void CheckMp3(const std::string& name, const Context& context);
  void CheckFont(const std::string& name, const Context& context);
  void CheckText(const std::string& name, const Context& context);
  std::vector<std::string> PackFiles();
  void CheckCasePairs();
  bool IsOwnList(const std::string& file) const;
  void CheckEveryFileIsKnown();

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

}  // namespace packcheck
