/*
 * Checks a data pack folder and collects findings. CheckPack runs a Checker whose Run reads the
 * pack's own lists from disk, flags names differing only by case, mounts the folder and checks
 * each manifest row by its kind, then walks the disk to account for every file by name, provenance
 * and hash. Along that path m_known and m_missing record what the rows reached or failed to find,
 * m_foundPaths every path already reported, and m_lines each printed finding so none is added
 * twice. RunPackCheck prints the findings and derives an exit code.
 */
#include "game/PackCheck.h"

#include "game/PackChecker.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "core/CxDirectoryFileSystem.h"
#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "game/Sha256.h"
#include "graphics/CxImageFilters.h"
#include "media/CxMovieDriver.h"

namespace packcheck {

// The cast through unsigned char keeps bytes above 0x7F from reaching std::tolower as negative
// values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Compares only the last strlen(ending) bytes, both lowered: "Bg.PNG" ends with ".png"; text
// shorter than the ending never matches.
bool EndsWithNoCase(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  return text.size() >= n && Lower(text.substr(text.size() - n)) == Lower(ending);
}

bool IsMovieName(const std::string& name) {
  return EndsWithNoCase(name, ".bik") || EndsWithNoCase(name, ".smk") || EndsWithNoCase(name, kElkOpenMovieExtension);
}

// Always returns at least one cell: "a\t\tb" gives "a", "" and "b", and a trailing tab adds an
// empty last cell.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  // Trims trailing spaces and carriage returns, then leading spaces: " x \r" becomes "x".
  for (std::string& cell : cells) {
    while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\r')) cell.pop_back();
    while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
  }
  return cells;
}

// One "\r" per line is dropped so CRLF and LF files split alike; a final newline adds no empty
// line, and empty text gives no lines.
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

// At most nine digits, so std::stoi cannot overflow an int; "", "-1", "+3" and "1.5" fail and
// leave *out untouched.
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
  // The lead byte's high bits give the length (110xxxxx two, 1110xxxx three, 11110xxx four) and
  // its low bits start the code point.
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
    // A continuation byte (10xxxxxx) or a byte from 0xF8 up cannot start a sequence.
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Rejects overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0, below the
  // two-byte smallest 0x80, and F4 90 80 80 decodes to 0x110000.
  static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

Checker::Checker(const std::string& dataDir, std::vector<PackFinding>* findings) : m_findings(findings) {
  std::error_code error;
  m_root = fs::weakly_canonical(fs::absolute(dataDir, error), error);
  m_rootText = m_root.generic_string();
  // The trailing slash makes Resolve's prefix test match whole folders: with root "/p/data/", a
  // file under "/p/data2" does not pass.
  if (m_rootText.empty() || m_rootText.back() != '/') m_rootText += '/';
}

// The lists come first because row checks and the final accounting consult m_provenance and
// m_hashes; codecs are registered before any row decodes a picture.
void Checker::Run() {
  ReadOwnLists();
  CheckCasePairs();
  CxImageFilters::RegisterEngineCodecs();
  {
    // The data folder as the game mounts it; the newest mount of that name serves it.
    CxDirectoryFileSystem install(m_rootText.c_str(), "<InstallPath>");
    // The mount is a local of this block, so it lasts only while the rows are checked.
    for (const PackManifestRow& row : m_rows) CheckRow(row);
  }
  CheckEveryFileIsKnown();
}

// -------------------------------------------------------------------------
// Findings

void Checker::Add(const std::string& path, const std::string& rule, const std::string& detail) {
  // A finding whose printed line was already added is dropped, so a file reached from several
  // places reports each fault once.
  const std::string line = path + ": " + rule + ": " + detail;
  if (!m_lines.insert(line).second) return;
  m_findings->push_back(PackFinding{path, rule, detail});
  m_foundPaths.insert(Lower(path));
}

void Checker::AddReports(const std::string& path, ReportRecorder& recorder, const Context& context) {
  for (const std::string& text : recorder.Take()) Add(path, "read", text + context.Describe());
}

// -------------------------------------------------------------------------
// The pack's own lists

// A file of the pack read straight from the disk, outside the mounts.
bool Checker::ReadPackFile(const std::string& name, std::string* out) {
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

// A missing list is a finding and leaves m_haveProvenance or m_haveHashes false, which turns off
// the later checks needing that list.
void Checker::ReadOwnLists() {
  std::string text;
  if (!ReadPackFile(kPackManifestName, &text)) {
    Add(kPackManifestName, "missing", "the pack has no manifest; nothing can be checked against it");
  } else {
    m_rows = ParsePackManifest(text, m_findings);
    // ParsePackManifest writes straight into the shared vector, so its lines go into m_lines here
    // and Add will not repeat them.
    for (const PackFinding& f : *m_findings) m_lines.insert(f.Line());
  }
  if (!ReadPackFile(kPackProvenanceName, &text)) {
    Add(kPackProvenanceName, "missing", "the pack has no provenance list");
  } else {
    m_haveProvenance = true;
    for (const std::string& line : SplitLines(text)) {
      if (line.empty() || line[0] == '#') continue;
      const std::vector<std::string> cells = SplitTabs(line);
      // A row needs a non-empty path and a second cell; extra cells are ignored and a later row
      // for the same path wins.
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
      // Form: 64 hash characters, two spaces, then the path from offset 66; a line of 66 bytes or
      // fewer has no path and is rejected. Blank lines still count toward the line number.
      const size_t gap = line.find("  ");
      if (gap != 64 || line.size() <= 66) {
        Add(kPackHashListName, "hash", "line " + std::to_string(number) + " is not \"<sha256>  <path>\"");
        continue;
      }
      m_hashes[line.substr(66)] = line.substr(0, 64);
    }
  }
}

// -------------------------------------------------------------------------
// Names

// The file a name resolves to, as the game would find it, relative to the
// pack; empty when it does not resolve to a file inside the pack.
std::string Checker::Resolve(const std::string& name) {
  if (name.empty() || !ElkFsFileExists(name.c_str())) return std::string();
  const std::string platform = ElkFsResolvePath(name.c_str()).str();
  // A name whose resolved path lies outside the pack folder counts as not found;
  // "/p/data/rooms/bg.png" under root "/p/data/" gives "rooms/bg.png".
  if (platform.compare(0, m_rootText.size(), m_rootText) != 0) return std::string();
  return platform.substr(m_rootText.size());
}

// The name resolves (or is optional and absent): its pack path, else empty.
std::string Checker::Find(const std::string& name, const Context& context) {
  const std::string found = Resolve(name);
  if (!found.empty()) {
    // Marks the file as named, so it is not called an orphan later.
    m_known.insert(found);
    return found;
  }
  if (context.optional) return std::string();
  std::string spelled = name;
  // Kept with forward slashes and lowered for the final accounting: "Rooms\Bg.PNG" becomes
  // "rooms/bg.png"; an absent optional name above records nothing.
  std::replace(spelled.begin(), spelled.end(), '\\', '/');
  m_missing.insert(Lower(spelled));
  Add(name, "missing", "no such file in the pack" + context.Describe());
  return std::string();
}

bool Checker::ReadBytes(const std::string& name, const Context& context, std::string* bytes) {
  const int code = ElkFsReadWholeFile(name.c_str(), bytes);
  if (code == 0) return true;
  Add(name, "read", std::string("cannot read it: ") + ElkErrorName(code) + context.Describe());
  return false;
}

// -------------------------------------------------------------------------
// Rows

void Checker::CheckRow(const PackManifestRow& row) {
  RoomMount mount(row.room);
  // A row whose room folder did not mount is reported once and skipped.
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
  // Rows with bad frames or states values were dropped by ParsePackManifest; an absent constraint
  // leaves 0, and a row with no frames is checked as a single picture.
  if (value) ParseWhole(*value, &frames);
  const std::string* hot = row.Constraint("hot");
  // hot=3,4 gives (3, 4); a value that does not parse clears hot, so a cursor is then checked
  // without a hot spot.
  if (hot && std::sscanf(hot->c_str(), "%d,%d", &hotX, &hotY) != 2) hot = nullptr;
  if ((value = row.Constraint("states"))) ParseWhole(*value, &states);
  double maxSeconds = kDefaultMaxWavSeconds;
  // std::atof gives 0 for text that is not a number, and CheckWav treats a limit of 0 or less as
  // none.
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
      // Commas split the list and empty parts are skipped: "A,,B," gives A and B.
      while (start <= value->size()) {
        const size_t comma = value->find(',', start);
        const std::string section =
            value->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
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
bool Checker::FirstVisit(const std::string& found, const std::string& what) {
  // The key joins pack path and expectations, so "bg.png" as a 4-frame strip and as a plain
  // picture is read twice; an empty path, a name not found, never is.
  return !found.empty() && m_visited.insert(found + "\n" + what).second;
}

// -------------------------------------------------------------------------
// The whole folder

std::vector<std::string> Checker::PackFiles() {
  std::vector<std::string> files;
  std::error_code error;
  // Walk errors end the walk silently; paths are pack-relative with forward slashes, sorted so
  // findings keep one order between runs.
  for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) files.push_back(it->path().lexically_relative(m_root).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

// A case-blind lookup could find either of two names that differ only by case.
void Checker::CheckCasePairs() {
  std::error_code error;
  std::map<std::string, std::string> seen;  // folder + lower-case name -> first name
  std::vector<std::string> entries;
  for (fs::recursive_directory_iterator it(m_root, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path().lexically_relative(m_root).generic_string());
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    const size_t slash = entry.rfind('/');
    // Only the last part is lowered: "Art/Bg.png" and "Art/bg.png" share a key, while "Art/x" and
    // "art/x" are caught through the folder entries "Art" and "art".
    const std::string folder = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    const std::string key = folder + Lower(entry.substr(folder.size()));
    // Sorting is byte-wise, so the capital spelling comes first: of "Bg.png" and "bg.png", the
    // finding lands on "bg.png", which then counts as named.
    auto [at, added] = seen.emplace(key, entry);
    if (!added) {
      Add(entry, "case", "differs only by case from " + at->second + "; a case-blind lookup may find either");
      m_known.insert(entry);
    }
  }
}

bool Checker::IsOwnList(const std::string& file) const {
  return file == kPackManifestName || file == kPackProvenanceName || file == kPackHashListName || file == kBuildMarker;
}

void Checker::CheckEveryFileIsKnown() {
  const std::vector<std::string> files = PackFiles();
  const std::set<std::string> present(files.begin(), files.end());
  for (const std::string& file : files) {
    if (IsOwnList(file)) continue;
    const bool licence = EndsWithNoCase(file, ".copyright");
    // A file that already has a finding gets no naming, provenance or missing-hash finding on top,
    // but a hash mismatch is still reported.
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
      // The lists are keyed by exact path; an entry the disk lacks is skipped when it is one of
      // the pack's lists, was already reported missing through Find, or has any finding.
      if (present.count(file) || IsOwnList(file) || m_missing.count(Lower(file)) || m_foundPaths.count(Lower(file)))
        continue;
      Add(file, "missing", std::string("listed in ") + listName + " but not in the pack");
    }
  }
}

}  // namespace packcheck

using namespace packcheck;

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
  // number counts every line, so faults name the file's own line numbers.
  for (const std::string& line : SplitLines(text)) {
    ++number;
    size_t first = line.find_first_not_of(" \t");
    // Lines of spaces and tabs only, or whose first other character is "#", are skipped.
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
    // Every fault of a row is reported before the row is dropped.
    bool usable = true;
    if (cells.size() == 4) {
      size_t start = 0;
      const std::string& list = cells[3];
      while (start < list.size()) {
        // Constraints are split on single spaces; runs of spaces give empty items, which are
        // skipped.
        size_t end = list.find(' ', start);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        const size_t equals = item.find('=');
        // "frames" and "=2" are rejected; "name=" is kept with an empty value.
        if (equals == std::string::npos || equals == 0) {
          fault("constraint \"" + item + "\" is not name=value");
          usable = false;
          continue;
        }
        row.constraints.emplace_back(item.substr(0, equals), item.substr(equals + 1));
      }
    }
    int value = 0;
    // frames and states need a whole number of at least 1: "frames=0" and "frames=x" both fail.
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
  // findings lives outside the Checker, so findings made before an exception are kept and the
  // exception adds one "checker" finding after them.
  try {
    Checker(dataDir, &findings).Run();
  } catch (const std::exception& error) {
    findings.push_back(PackFinding{dataDir, "checker", std::string("stopped: ") + error.what()});
  }
  if (installMovieDrivers) ElkUnregisterMovieDrivers("*");
  // Reports that reached the outer recorder come last, under the data folder's path.
  for (const std::string& text : outside.Take()) findings.push_back(PackFinding{dataDir, "read", text});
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
  // The summary reads "1 finding" or "N findings" with the time to a tenth of a second.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(err, "heartline: checked %s in %.1f s: %zu finding%s\n", dataDir.c_str(), seconds, findings.size(),
               findings.size() == 1 ? "" : "s");
  return findings.empty() ? 0 : 1;
}
