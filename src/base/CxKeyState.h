#pragma once
// Port: the key-state query, which asks whether a key is held right now.
// The built-in stand-in holds what it is told to: headless runs hold
// nothing, tests "hold" Shift through it, a player's run installs the
// platform's own.

#include <set>

/// Whether a key is held: the engine codes of Left, Right, Up, Down and
/// Escape, or one of the modifier flags (Alt 0x10000000, Control
/// 0x20000000, Shift 0x40000000). Other codes are never held.
class CxKeyState {
public:
  virtual ~CxKeyState() = default;
  virtual bool IsKeyHeld(int code) = 0;
};

/// Keys held because someone said so (tests; headless runs hold nothing).
class CxHeldKeys final : public CxKeyState {
public:
  bool IsKeyHeld(int code) override { return m_held.count(code) != 0; }
  void SetHeld(int code, bool held) {
    if (held) m_held.insert(code);
    else m_held.erase(code);
  }
  void ReleaseAll() { m_held.clear(); }

private:
  std::set<int> m_held;
};

/// The key-state query in use: the installed one, else the built-in one.
CxKeyState& ElkKeyState();
/// Borrows state; nullptr restores the built-in CxHeldKeys.
void ElkSetKeyState(CxKeyState* state);
/// The built-in stand-in (tests hold keys through it).
CxHeldKeys& ElkHeldKeys();
/// Shorthand for ElkKeyState().IsKeyHeld(code).
bool ElkIsKeyHeld(int code);
