/*
 * Reads INI-style text into an owning list of sections, each owning its key=value variables, then
 * answers typed queries and writes the store back. Load and LoadFromText cut the text into lines
 * and pass each one to the virtual ParseLine, which appends to the current section. Setters mark
 * the store dirty. Save writes only a dirty store bound to a path, and Close saves before
 * clearing. Typed getters format their default as text and parse the result, so stored and default
 * values take one parse path.
 */
#include "core/CxOptions.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/CxFileSystem.h"
#include "core/CxLog.h"

namespace {

// What Windows editors put in front of a text: UTF-8 is read and its mark
// kept for the write; UTF-16 holds a NUL in every other byte and cannot be
// parsed line by line, so such a file is refused rather than misread.
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr size_t kUtf8BomSize = 3;

bool StartsWith(const std::string& text, const char* prefix, size_t size) {
  return text.size() >= size && text.compare(0, size, prefix, size) == 0;
}

// Either of the two UTF-16 byte-order marks counts.
bool IsUtf16(const std::string& text) { return StartsWith(text, "\xFF\xFE", 2) || StartsWith(text, "\xFE\xFF", 2); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Decimal text to integer as the C library reads it: leading white space and
// a sign allowed, stops at the first non-digit, 0 when no number starts the
// text. Out-of-range values saturate instead of being undefined.
int TextToInt(const char* text) {
  // strtoll reads into a wider type before the clamp, e.g. "3000000000" gives INT_MAX and
  // "-3000000000" gives INT_MIN.
  const long long value = std::strtoll(text, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Read as double and narrowed; text with no number, such as "abc", gives 0.0f.
float TextToFloat(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// Section arguments come without brackets unless they already start with one.
CxString BracketedName(const char* section) {
  // For example, "Engine" becomes "[Engine]", "[Engine]" is kept as it is, and nullptr gives "[]".
  if (section && section[0] == '[') return CxString(section);
  return CxString::Format("[%s]", section ? section : "");
}

}  // namespace

// ---------------------------------------------------------------------------
// CxOptionSection

CxOptionVariable* CxOptionSection::Find(const char* key) const {
  // A linear, case-insensitive scan in file order, so with duplicate keys the first one wins.
  for (CxOptionVariable* variable : m_variables)
    if (variable->m_name.EqualsNoCase(key)) return variable;
  return nullptr;
}

CxOptionVariable* CxOptionSection::Append(const char* key, const char* value) {
  // The section takes ownership; the returned pointer stays valid until the variable is removed or
  // the section is destroyed.
  return m_variables.AddTail(std::make_unique<CxOptionVariable>(key, value));
}

bool CxOptionSection::RemoveFirst(const char* key) {
  for (auto* node = m_variables.Head(); node; node = node->Next()) {
    if (!node->Value()->m_name.EqualsNoCase(key)) continue;
    // The cursor is moved past the node before it is deleted, so a running NextVariable walk never
    // follows a freed node.
    if (m_cursor == node) m_cursor = node->Next();
    m_variables.Remove(node);
    return true;
  }
  return false;
}

CxOptionVariable* CxOptionSection::FirstVariable() {
  m_cursor = m_variables.Head();
  // In an empty section the cursor stays null, so NextVariable keeps returning nullptr until
  // FirstVariable is called again.
  return m_cursor ? m_cursor->Value() : nullptr;
}

CxOptionVariable* CxOptionSection::NextVariable() {
  if (m_cursor) m_cursor = m_cursor->Next();
  return m_cursor ? m_cursor->Value() : nullptr;
}

// ---------------------------------------------------------------------------
// CxOptions: life and files

CxOptions::CxOptions() = default;

CxOptions::CxOptions(const char* path) { Load(path); }

CxOptions::~CxOptions() { Close(); }

void CxOptions::SetFilePath(const char* path) {
  m_filePath = path ? path : "";
  // Longer paths are cut, and the store then binds to the shortened path.
  m_filePath.Truncate(255);
}

int CxOptions::Load(const char* path) {
  // Close first saves pending changes to the previously bound file, then empties the store.
  Close();
  SetFilePath(path);
  // For a missing file the path stays bound, so values set later are saved into a new file.
  if (m_filePath.IsEmpty()) return SetErrorCode(kErrFileNotFound);
  // Through the virtual file system: the file may lie under a macro or in a zip.
  if (!m_noExistenceCheck && !ElkFsFileExists(m_filePath)) return SetErrorCode(kErrFileNotFound);
  std::string contents;
  const int code = ElkFsReadWholeFile(m_filePath, &contents);
  // A missing file returns its code quietly; other read errors go through ReportError with the
  // path in the message.
  if (code == kErrFileNotFound) return SetErrorCode(code);
  if (code != kErrNone) return ReportError(code, "Could not open %s", m_filePath.c_str());
  if (IsUtf16(contents)) {
    // Unbound, so that nothing written later can replace the player's file.
    ElkLog("Options file %s is UTF-16 text, which is not read (save it as UTF-8); it is left as it is",
           m_filePath.c_str());
    m_filePath.Clear();
    m_dirty = false;
    return SetErrorCode(kErrInvalidFileType);
  }
  // The mark is remembered here and stripped in ParseBuffer, so SavedText can put it back.
  m_utf8Bom = StartsWith(contents, kUtf8Bom, kUtf8BomSize);
  ParseBuffer(std::move(contents));
  // Runs after parsing because the flag comes from the file's own OptionController section;
  // nothing here switches export off.
  ReadExportFlag();
  // Clear left the store dirty, but the parsed contents are not changes to write back.
  m_dirty = false;
  return SetErrorCode(kErrNone);
}

void CxOptions::LoadFromText(const char* text, size_t length) {
  Close();
  // With no path, edits made after this never reach the previously bound file.
  m_filePath.Clear();
  std::string contents(text, length);
  if (IsUtf16(contents)) {
    ElkLog("Options text is UTF-16, which is not read");
    m_dirty = false;
    return;
  }
  m_utf8Bom = StartsWith(contents, kUtf8Bom, kUtf8BomSize);
  ParseBuffer(std::move(contents));
  ReadExportFlag();
  m_dirty = false;
}

void CxOptions::ParseBuffer(std::string text) {
  // The mark is dropped before splitting, so it does not become part of the first line's section
  // name or key.
  if (StartsWith(text, kUtf8Bom, kUtf8BomSize)) text.erase(0, kUtf8BomSize);
  // Lines are cut in place: both line feed and carriage return end a line.
  text.push_back('\n');
  char* line = text.data();
  char* const end = text.data() + text.size();
  for (char* p = text.data(); p < end; ++p) {
    if (*p != '\n' && *p != '\r') continue;
    *p = '\0';
    // A CR LF pair leaves an empty line between its two bytes, which is skipped here; e.g.
    // "a=1\r\nb=2" parses "a=1" and "b=2".
    if (line[0] != '\0') ParseLine(line);
    line = p + 1;
  }
}

void CxOptions::ReadExportFlag() {
  // Only a non-zero value turns export on; with export already on, this lookup also stores a
  // missing Export key.
  if (GetInt("OptionController", "Export", 0) != 0) m_export = true;
}

std::string CxOptions::ToText(const AfterValue& afterValue) const {
  std::string text;
  bool first = true;
  // One blank line separates sections and none comes before the first, e.g. "[A]\nk=1\n\n[B]\n".
  for (CxOptionSection* section : m_sections) {
    if (!first) text += '\n';
    first = false;
    text += section->GetName().str();
    text += '\n';
    for (CxOptionVariable* variable : section->Variables()) {
      text += variable->m_name.str();
      text += '=';
      text += variable->m_value.str();
      // Whatever afterValue appends stays on the variable's own line, between the value and the
      // line feed.
      if (afterValue) afterValue(*variable, &text);
      text += '\n';
    }
  }
  return text;
}

std::string CxOptions::SavedText() const {
  // The mark is put in front of the whole text only when the file that was read began with one.
  return (m_utf8Bom ? std::string(kUtf8Bom, kUtf8BomSize) : std::string()) + ToText();
}

int CxOptions::Save() {
  // A clean store writes nothing and reports success.
  if (!m_dirty) return SetErrorCode(kErrNone);
  // An unbound store has nowhere to write, so its changes are dropped and it counts as clean.
  if (m_filePath.IsEmpty()) {
    m_dirty = false;
    return SetErrorCode(kErrNone);
  }
  const std::string text = SavedText();
  // Directories replace the file atomically; read-only kinds (zips) refuse.
  const int code = ElkFsWriteWholeFile(m_filePath, text.data(), text.size());
  // A failed write leaves the store dirty: the old file is intact on disk and
  // the changes are still in memory for the next attempt.
  if (code != kErrNone) return ReportError(code, "Could not write %s", m_filePath.c_str());
  m_dirty = false;
  return SetErrorCode(kErrNone);
}

void CxOptions::Close() {
  // Saving first is what lets the destructor and Load flush pending changes before Clear discards
  // them.
  Save();
  Clear();
  m_utf8Bom = false;
  // Clear left the store dirty; a closed store is reset to clean and without a mark.
  m_dirty = false;
}

void CxOptions::Clear() {
  m_sections.RemoveAll();
  m_currentSection = nullptr;
  m_sectionCursor = nullptr;
  // Clearing counts as a change, so a bound store saved after Clear writes an empty file.
  m_dirty = true;
}

// ---------------------------------------------------------------------------
// Parsing

void CxOptions::ParseLine(char* line) {
  // Everything from the first ';' on is dropped, including a ';' inside a value: "a=x;y" stores
  // "x".
  if (char* comment = std::strchr(line, ';')) *comment = '\0';
  size_t length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) line[--length] = '\0';
  // Blank lines and comment-only lines end here.
  if (length == 0) return;

  // Text after the first ']' is cut off; a '[' line without ']' keeps its whole text as the name.
  if (line[0] == '[') {
    if (char* close = std::strchr(line, ']')) close[1] = '\0';
    // Every header appends a new section, even one whose name already exists; lookups then find
    // the first.
    AppendParsedSection(line);
    return;
  }

  char* equals = std::strchr(line, '=');
  // A line with no '=', an empty key, or no section above it is dropped.
  if (!equals || equals == line || !m_currentSection) return;
  *equals = '\0';
  char* keyEnd = equals;
  while (keyEnd > line && IsBlank(keyEnd[-1])) *--keyEnd = '\0';
  // A key of blanks alone is no key, as a line starting with "=" has none:
  // stored, it would be written back as such a line and lost on the next read.
  if (keyEnd == line) return;
  // Blanks on both sides of '=' are trimmed: "key = value" stores "key" and "value".
  char* value = equals + 1;
  while (IsBlank(*value)) ++value;
  // Append adds a variable even when the key already exists, so duplicates in the file are kept in
  // order.
  CxOptionVariable* variable = m_currentSection->Append(line, value);
  // A text cut at the length limit may now end in blanks, which a later read
  // of the written file would drop: drop them now so the round trip holds.
  variable->m_name.TrimRight();
  variable->m_value.TrimRight();
}

CxOptionSection* CxOptions::AppendParsedSection(const char* name) {
  m_currentSection = m_sections.AddTail(std::make_unique<CxOptionSection>(name));
  return m_currentSection;
}

// ---------------------------------------------------------------------------
// Lookup and change

CxOptionSection* CxOptions::FindSection(const char* name) const {
  // The wanted name is bracketed once, so "Engine" and "[Engine]" find the same section.
  const CxString wanted = BracketedName(name);
  for (CxOptionSection* section : m_sections)
    if (section->GetName().EqualsNoCase(wanted)) return section;
  return nullptr;
}

CxOptionVariable* CxOptions::FindVariable(const char* section, const char* key) const {
  // A null or empty key matches nothing.
  if (!key || !key[0]) return nullptr;
  CxOptionSection* found = FindSection(section);
  return found ? found->Find(key) : nullptr;
}

CxOptionSection* CxOptions::FindOrCreateSection(const char* section) {
  if (CxOptionSection* found = FindSection(section)) return found;
  // A new section gets the bracketed name, e.g. SetString("Engine", ...) creates "[Engine]".
  return m_sections.AddTail(std::make_unique<CxOptionSection>(BracketedName(section)));
}

void CxOptions::SetString(const char* section, const char* key, const char* value) {
  // The store is marked dirty even when the value is unchanged, so a later Save rewrites the file.
  m_dirty = true;
  if (CxOptionVariable* variable = FindVariable(section, key)) {
    // Only the first variable with that key changes; later duplicates keep their values.
    variable->m_value = value;
    return;
  }
  FindOrCreateSection(section)->Append(key, value);
}

void CxOptions::AddString(const char* section, const char* key, const char* value) {
  m_dirty = true;
  // No lookup: the value is appended after any existing key of that name, and GetString keeps
  // returning the first one.
  FindOrCreateSection(section)->Append(key, value);
}

void CxOptions::SetInt(const char* section, const char* key, int value) {
  SetString(section, key, CxString::Format("%d", value));
}

int CxOptions::SetIntList(const char* section, const char* key, const CxArray<int>* list) {
  if (!section || !key || !list) return ReportError(kErrInvalidArgument, "Invalid argument to SetIntList");
  CxString text;
  // For example, {1, 2, 3} gives "1, 2, 3"; an empty list stores an empty value.
  for (int i = 0; i < list->Count(); ++i) text.AppendFormat(i == 0 ? "%d" : ", %d", (*list)[i]);
  SetString(section, key, text);
  return SetErrorCode(kErrNone);
}

void CxOptions::RemoveKey(const char* section, const char* key) {
  CxOptionSection* found = FindSection(section);
  // Only an actual removal makes the store dirty; a missing section or key changes nothing.
  if (found && found->RemoveFirst(key)) m_dirty = true;
}

void CxOptions::RemoveSection(const char* section) {
  for (auto* node = m_sections.Head(); node; node = node->Next()) {
    CxOptionSection* candidate = node->Value();
    // Only the first section with that name is removed, together with its variables.
    if (!candidate->GetName().EqualsNoCase(BracketedName(section))) continue;
    // Clearing the borrowed pointer keeps ParseLine and CurrentSection from reaching the deleted
    // section.
    if (m_currentSection == candidate) m_currentSection = nullptr;
    // Advancing the section cursor first keeps NextSectionName from following the deleted node.
    if (m_sectionCursor == node) m_sectionCursor = node->Next();
    m_sections.Remove(node);
    m_dirty = true;
    return;
  }
}

// ---------------------------------------------------------------------------
// Typed queries: each formats its default into text, reads the text, parses.

void CxOptions::GetString(const char* section, const char* key, char* out, const char* def, int size) {
  // With a null buffer or a size of zero or less, nothing is written, not even the terminator.
  if (!out || size <= 0) return;
  const CxString value = GetString(section, key, def);
  // With size 4 and the value "abcdef", "abc" and a NUL are copied.
  const size_t count = std::min(static_cast<size_t>(size - 1), static_cast<size_t>(value.Length()));
  std::memcpy(out, value.c_str(), count);
  out[count] = '\0';
}

CxString CxOptions::GetString(const char* section, const char* key, const char* def) {
  // A found value is returned as stored, even when it is empty.
  if (CxOptionVariable* variable = FindVariable(section, key)) return variable->m_value;
  // In export mode a missing key is stored with its default, so the file gains every key the
  // program asks for.
  if (m_export && key && key[0]) SetString(section, key, def ? def : "");
  return CxString(def);
}

// A stored "12abc" reads 12 and "abc" reads 0; a missing key parses the formatted default.
void CxOptions::GetInt(const char* section, const char* key, int* out, int def) {
  *out = TextToInt(GetString(section, key, CxString::Format("%d", def)));
}

int CxOptions::GetInt(const char* section, const char* key, int def) {
  int value = 0;
  GetInt(section, key, &value, def);
  return value;
}

void CxOptions::GetBool(const char* section, const char* key, bool* out, bool def) {
  *out = TextToInt(GetString(section, key, def ? "1" : "0")) != 0;
}

bool CxOptions::GetBool(const char* section, const char* key, bool def) {
  bool value = false;
  GetBool(section, key, &value, def);
  return value;
}

// "%f" keeps six decimals, so a default of 0.0000001 is formatted as "0.000000" and returned as 0.
void CxOptions::GetFloat(const char* section, const char* key, float* out, float def) {
  *out = TextToFloat(GetString(section, key, CxString::Format("%f", static_cast<double>(def))));
}

float CxOptions::GetFloat(const char* section, const char* key, float def) {
  float value = 0.0f;
  GetFloat(section, key, &value, def);
  return value;
}

void CxOptions::GetPoint(const char* section, const char* key, CxPoint* out, const CxPoint& def) {
  // For example, "10,20" gives (10,20) and "10" gives (10,0); leading blanks after the comma are
  // skipped by strtoll.
  const CxString text = GetString(section, key, CxString::Format("%d,%d", def.x, def.y));
  const int comma = text.Find(',');
  out->x = TextToInt(text);
  out->y = comma < 0 ? 0 : TextToInt(text.c_str() + comma + 1);
}

void CxOptions::GetVector(const char* section, const char* key, CxVec3* out, const CxVec3& def) {
  const CxString text = GetString(
      section, key,
      CxString::Format("%f,%f,%f", static_cast<double>(def.x), static_cast<double>(def.y), static_cast<double>(def.z)));
  // Each part is read after the comma before it; a missing comma gives 0 for that part and the
  // rest, e.g. "1,2" gives (1,2,0).
  const int first = text.Find(',');
  const int second = first < 0 ? -1 : text.Find(',', first + 1);
  out->x = TextToFloat(text);
  out->y = first < 0 ? 0.0f : TextToFloat(text.c_str() + first + 1);
  out->z = second < 0 ? 0.0f : TextToFloat(text.c_str() + second + 1);
}

void CxOptions::GetRect(const char* section, const char* key, CxRect* out, const CxRect& def) {
  const CxString text =
      GetString(section, key, CxString::Format("%d, %d, %d, %d", def.left, def.top, def.right, def.bottom));
  // The parts start as the caller's current values, so a stored "1, 2" changes only left and top.
  int parts[4] = {out->left, out->top, out->right, out->bottom};
  // The blank after each comma in the format matches any amount of white space, none included, so
  // "1,2,3,4" is read as well.
  std::sscanf(text, "%d, %d, %d, %d", &parts[0], &parts[1], &parts[2], &parts[3]);
  *out = CxRect{parts[0], parts[1], parts[2], parts[3]};
}

int CxOptions::GetIntList(const char* section, const char* key, CxArray<int>* list) {
  if (!list) return ReportError(kErrInvalidArgument, "Invalid argument to GetIntList");
  list->RemoveAll();
  CxString text = GetString(section, key, "");
  // Text past 2047 characters is cut off, so numbers beyond that length are not read.
  text.Truncate(2047);
  if (text.IsEmpty()) return SetErrorCode(kErrNone);
  int start = 0;
  for (;;) {
    // Each comma starts another entry: "1,,3" gives 1, 0, 3, and a trailing comma adds a 0.
    list->Add(TextToInt(text.c_str() + start));
    const int comma = text.Find(',', start);
    if (comma < 0) break;
    start = comma + 1;
  }
  return SetErrorCode(kErrNone);
}

// ---------------------------------------------------------------------------
// Walks

CxOptionVariable* CxOptions::FirstVariable(const char* section) {
  CxOptionSection* found = FindSection(section);
  // The section is looked up again on every call, and the walk position lives in the section
  // itself, so walks of different sections can interleave.
  return found ? found->FirstVariable() : nullptr;
}

CxOptionVariable* CxOptions::NextVariable(const char* section) {
  CxOptionSection* found = FindSection(section);
  return found ? found->NextVariable() : nullptr;
}

bool CxOptions::FirstSectionName(CxString* out) {
  // The store keeps one cursor, so a new FirstSectionName restarts any section walk already
  // running.
  m_sectionCursor = m_sections.Head();
  if (!m_sectionCursor) return false;
  *out = m_sectionCursor->Value()->GetName();
  return true;
}

bool CxOptions::NextSectionName(CxString* out) {
  // Once past the end the cursor stays null, so further calls keep returning false.
  if (m_sectionCursor) m_sectionCursor = m_sectionCursor->Next();
  if (!m_sectionCursor) return false;
  *out = m_sectionCursor->Value()->GetName();
  return true;
}
