/*
 * Builds the key-name table once, on first use, and answers name and code lookups by a linear
 * search in its fixed order. The bind list turns names into codes through that table, keeps at
 * most one bind per code when binding, and finds binds by code with a lower-case fallback.
 */
#include "base/CxKeyCodes.h"

#include <memory>
#include <string>

#include "core/CxOptions.h"

namespace {

// Each entry's name points into names, so names must not change once the table is built.
struct Table {
  std::vector<std::string> names;  // owns the texts the entries point to
  std::vector<CxKeyName> entries;
};

Table BuildTable() {
  std::vector<std::pair<std::string, int>> rows;
  for (char c = '0'; c <= '9'; ++c) rows.emplace_back(std::string(1, c), c);
  for (char c = 'A'; c <= 'Z'; ++c) rows.emplace_back(std::string(1, c), c);
  rows.emplace_back("PLUS", '+');
  rows.emplace_back("MINUS", '-');
  rows.emplace_back("PERIOD", '.');
  for (char c = 'A'; c <= 'Z'; ++c) rows.emplace_back(std::string("ALT_") + c, kKeyAltFlag + c);
  for (char c = 'A'; c <= 'Z'; ++c) rows.emplace_back(std::string("CTRL_") + c, kKeyCtrlFlag + c);
  // Example: F3 gives kKeyF1 + 2 = 259, and ALT_F3 gives kKeyAltFlag + 259.
  for (int f = 1; f <= 12; ++f) rows.emplace_back("F" + std::to_string(f), kKeyF1 + f - 1);
  for (int f = 1; f <= 12; ++f) rows.emplace_back("ALT_F" + std::to_string(f), kKeyAltFlag + kKeyF1 + f - 1);
  for (char c = '0'; c <= '9'; ++c) rows.emplace_back(std::string("ALT_") + c, kKeyAltFlag + c);
  const std::pair<const char*, int> named[] = {
      {"TAB", kKeyTab},
      {"PAUSE", kKeyPause},
      {"ESC", kKeyEscape},
      {"BACK", kKeyBack},
      {"ENTER", kKeyEnter},
      {"SPACE", kKeySpace},
      {"END", kKeyEnd},
      {"HOME", kKeyHome},
      {"LEFT", kKeyLeft},
      {"RIGHT", kKeyRight},
      {"UP", kKeyUp},
      {"DOWN", kKeyDown},
      {"INS", kKeyInsert},
      {"DEL", kKeyDelete},
      {"ALT_UP", kKeyAltFlag + kKeyUp},
      {"ALT_DOWN", kKeyAltFlag + kKeyDown},
      {"PAGEUP", kKeyPageUp},
      {"PAGEDOWN", kKeyPageDown},
      {"SCROLL_LOCK", kKeyScrollLock},
      {"CTRL", kKeyCtrlFlag},
  };
  for (const auto& row : named) rows.emplace_back(row.first, row.second);

  Table table;
  table.names.reserve(rows.size());
  for (const auto& row : rows) table.names.push_back(row.first);
  // The pointers are taken only after names is complete, so no later growth of names can move the
  // texts they point to.
  for (size_t i = 0; i < rows.size(); ++i) table.entries.push_back({table.names[i].c_str(), rows[i].second});
  return table;
}

const Table& TheTable() {
  static const Table table = BuildTable();
  return table;
}

}  // namespace

const std::vector<CxKeyName>& ElkKeyNames() { return TheTable().entries; }

// Case is ignored, so "esc" and "ESC" both give kKeyEscape; *code is written only on a match, and
// a null code just tests the name.
bool ElkKeyCodeFromName(const char* name, int* code) {
  if (!name) return false;
  for (const CxKeyName& entry : ElkKeyNames()) {
    if (ElkCompareNoCase(entry.name, name) == 0) {
      if (code) *code = entry.code;
      return true;
    }
  }
  return false;
}

// Matches the full code, modifier flags included; kKeyShiftFlag, for example, has no row and gives
// nullptr.
const char* ElkKeyNameFromCode(int code) {
  for (const CxKeyName& entry : ElkKeyNames())
    if (entry.code == code) return entry.name;
  return nullptr;
}

// ---------------------------------------------------------------------------
// CxKeyBindList

bool CxKeyBindList::Bind(const char* keyName, const char* command) {
  int code = 0;
  if (!ElkKeyCodeFromName(keyName, &code)) return false;
  // Every bind of the code is removed, not only the first; Remove returns the following node, so
  // the walk continues from there.
  for (auto* node = m_binds.Head(); node;) {
    if (node->Value()->m_key == code) {
      node = m_binds.Remove(node);
    } else {
      node = node->Next();
    }
  }
  m_binds.AddTail(std::make_unique<CxKeyBind>(code, command ? command : ""));
  return true;
}

bool CxKeyBindList::UnBind(const char* keyName) {
  int code = 0;
  if (!ElkKeyCodeFromName(keyName, &code)) return false;
  for (auto* node = m_binds.Head(); node; node = node->Next()) {
    if (node->Value()->m_key != code) continue;
    m_binds.Remove(node);
    return true;
  }
  return false;
}

void CxKeyBindList::UnBindAll() { m_binds.RemoveAll(); }

void CxKeyBindList::Load(CxOptions& options, const char* section) {
  // Earlier binds are dropped even when the section is missing.
  UnBindAll();
  CxOptionSection* found = options.FindSection(section);
  if (!found) return;
  // Unknown key names are skipped, and a later variable for the same key replaces an earlier one.
  for (CxOptionVariable* variable : found->Variables()) Bind(variable->m_name, variable->m_value);
}

const CxKeyBind* CxKeyBindList::Find(int key) const {
  // The low 16 bits are the character without flags: kKeyAltFlag + 'a' gives 97, so upper is
  // kKeyAltFlag + 'A'.
  const int character = key & 0xFFFF;
  const int upper = (character >= 'a' && character <= 'z') ? key - ('a' - 'A') : key;
  for (CxKeyBind* bind : m_binds)
    if (bind->m_key == key || bind->m_key == upper) return bind;
  return nullptr;
}
