#pragma once
// Engine key codes, the table of key names used by key binds, and the list
// of key binds (a key code and the script command it runs).

#include <vector>

#include "core/CxOwningList.h"
#include "core/CxString.h"

class CxOptions;

// Named keys; printable characters are their character codes.
enum : int {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyPause = 19,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyF1 = 257,  // F1 … F12 are 257 … 268
  kKeyF12 = 268,
  kKeyEnd = 270,
  kKeyHome = 271,
  kKeyLeft = 272,
  kKeyRight = 273,
  kKeyUp = 274,
  kKeyDown = 275,
  kKeyInsert = 276,
  kKeyDelete = 277,
  kKeyPageUp = 278,
  kKeyPageDown = 279,
  kKeyScrollLock = 280,
  kKeyAltFlag = 0x10000000,    // added to the key's code while Alt is held
  kKeyCtrlFlag = 0x20000000,   // added while Control is held; alone: the Control key
  kKeyShiftFlag = 0x40000000,  // key-state queries only
};

struct CxKeyName {
  const char* name;
  int code;
};

/// The 145 key names in search order: digits, letters, "PLUS", "MINUS",
/// "PERIOD", "ALT_A"…, "CTRL_A"…, "F1"…, "ALT_F1"…, "ALT_0"…, then the named keys.
const std::vector<CxKeyName>& ElkKeyNames();
/// Code of a key name (case ignored); false when the name is unknown.
bool ElkKeyCodeFromName(const char* name, int* code);
/// First name of a code in search order, nullptr when it has none.
const char* ElkKeyNameFromCode(int code);

/// One key bind: the script command run when its key is hit.
class CxKeyBind {
public:
  CxKeyBind(int key, const char* command) : m_key(key), m_command(command) {}
  int m_key;
  CxString m_command;
};

/// The application's key binds, in the order they were made.
class CxKeyBindList {
public:
  CxKeyBindList() = default;
  ~CxKeyBindList() { UnBindAll(); }
  CxKeyBindList(const CxKeyBindList&) = delete;
  CxKeyBindList& operator=(const CxKeyBindList&) = delete;

  /// Looks the key name up (case ignored); an unknown name does nothing and
  /// gives false. Any bind of that code is removed, then the new one appended.
  bool Bind(const char* keyName, const char* command);
  /// Removes the first bind of that key's code; false when nothing was removed.
  bool UnBind(const char* keyName);
  void UnBindAll();
  /// Unbinds all, then binds each variable of section (in file order) as
  /// key name = command. "Engine.Game.KeyBinds" by default.
  void Load(CxOptions& options, const char* section = "Engine.Game.KeyBinds");
  /// The first bind whose code equals key; a lower-case letter also finds
  /// the bind of its upper-case code (modifier flags kept). nullptr when none.
  const CxKeyBind* Find(int key) const;

  const CxLinkedList<CxKeyBind*>& Binds() const { return m_binds.Items(); }
  int Count() const { return m_binds.Count(); }

private:
  CxOwningList<CxKeyBind> m_binds;
};
