#pragma once
// Turns what a platform's event loop reports into the window messages the
// application handles, one rule set for every backend: activation pairs,
// key codes and the characters the original platform would have generated,
// double clicks, coalesced mouse moves and paints. Knows no platform API, so
// its rules are tested directly.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/CxWindowPort.h"

/// One event as a backend saw it. Keys use the original platform's
/// virtual-key numbering (letters 'A'–'Z', digits '0'–'9', F1 = 0x70 …).
struct CxRawInput {
  enum Kind {
    FocusGained, FocusLost, Shown, Hidden, Minimized, Maximized, Restored, Exposed, Moved, Resized, Close,
    Enter, Leave, KeyDown, KeyUp, Text, MouseMotion, MouseDown, MouseUp, Wheel, DropFile, DropComplete,
  };
  enum Mods : uint32_t { kShift = 1, kCtrl = 2, kAlt = 4 };
  enum Button { kLeft = 1, kMiddle = 2, kRight = 3 };

  Kind kind = Close;
  int32_t x = 0, y = 0;         // position, size or wheel steps (y)
  int32_t key = 0;              // virtual key (KeyDown, KeyUp)
  int32_t button = 0;           // MouseDown, MouseUp
  int32_t clicks = 1;           // MouseDown: 2 on a double click
  uint32_t mods = 0;            // modifier keys held
  uint32_t buttons = 0;         // button-state word: 1 left, 2 right, 4 shift, 8 control, 0x10 middle
  bool repeat = false;
  std::string text;             // Text (UTF-8), DropFile (UTF-8 path)
};

/// Virtual keys the rules name.
enum CxVirtualKey : int32_t {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,
  kVkPause = 0x13, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23,
  kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28, kVkInsert = 0x2D,
  kVkDelete = 0x2E, kVkNumpad0 = 0x60, kVkF1 = 0x70, kVkF12 = 0x7B, kVkScroll = 0x91,
};

/// The messages waiting for the main loop, with the original platform's
/// coalescing: a new mouse move replaces one still waiting at the tail, and
/// at most one paint waits.
class CxMessageQueue {
public:
  void Push(const CxMessage& message);
  bool PopOne(CxMessage* message);
  /// Drops paint and input messages (see CxWindowPort::FlushMessages).
  void FlushFlushable();
  int Count() const { return static_cast<int>(m_messages.size()); }
  void Clear() { m_messages.clear(); }

private:
  std::deque<CxMessage> m_messages;
};

class CxInputTranslator {
public:
  /// windowFlags: the application's CxWindowFlags (kWindowRightAsLeft and
  /// kWindowDoubleClicks matter here).
  explicit CxInputTranslator(int windowFlags = 0) : m_windowFlags(windowFlags) {}

  void SetWindowFlags(int flags) { m_windowFlags = flags; }
  /// When set, showing the window counts as gaining the focus (drivers that
  /// never report focus).
  void SetActivateOnShow(bool on) { m_activateOnShow = on; }

  /// Appends the messages the event stands for (none, one or several).
  void Translate(const CxRawInput& input, CxMessageQueue* queue);

  /// Engine key code of a virtual key; 0 when it has none.
  static int32_t KeyCode(int32_t virtualKey, uint32_t mods);
  /// Engine key code of a character typed with mods held.
  static int32_t CharCode(int32_t character, uint32_t mods);

private:
  void KeyDown(const CxRawInput& input, CxMessageQueue* queue);
  void Activate(bool active, CxMessageQueue* queue);

  int m_windowFlags;
  bool m_activateOnShow = false;
  bool m_active = false;
  bool m_minimized = false;
  bool m_hidden = false;
  int32_t m_width = 0, m_height = 0;
  std::vector<std::string> m_droppedFiles;
};
