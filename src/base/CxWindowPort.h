#pragma once
// Port: the application window and its input, as one FIFO of messages that
// the main loop takes from one at a time. Backends translate their events
// into these records (the SDL backend) or replay scripted ones (null).

#include <cstdint>
#include <string>
#include <vector>

#include "core/CxRect.h"

/// One window message. Field use per kind:
///  ActivateApp  a = 1 active / 0 inactive
///  Activate     a = 0 inactive, 1 active, 2 active by click; b = 1 minimized
///  Size         a = 0 restored, 1 minimized, 2 maximized, 3 hidden; x, y = client size
///  Move         x, y = client origin
///  Paint        x, y, a, b = left, top, right, bottom (inclusive)
///  KeyDown/KeyUp a = engine key code, b = repeat count;  Char a = character code
///  mouse kinds  x, y = position, buttons = button state;  Wheel a = steps
///  Timer a = id;  DropFiles files;  Close, Quit no data
struct CxMessage {
  enum Kind {
    Activate, ActivateApp, Size, Move, Paint, Close, KeyDown, KeyUp, Char,
    MouseMove, LDown, LUp, LDbl, MDown, MUp, MDbl, RDown, RUp, RDbl, Wheel,
    Timer, DropFiles, Quit,
  };
  Kind kind = Quit;
  int32_t a = 0;
  int32_t b = 0;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t buttons = 0;
  std::vector<std::string> files;

  /// Whether a room switch may drop this message (paint and input).
  bool IsFlushable() const { return kind == Paint || (kind >= KeyDown && kind <= Wheel) || kind == Timer; }
};

/// The application's window flags: its descriptor's defaults, most of them
/// also settings.
enum CxWindowFlags : int {
  kWindowDirectDraw = 0x001,         // full screen
  kWindowCustomCursor = 0x002,       // the engine draws the cursor
  kWindowRightAsLeft = 0x004,        // the right button acts as the left
  kWindowDoubleClicks = 0x008,       // second clicks become double clicks
  kWindowSpecialFullScreen = 0x010,  // a window over the desktop's usable area
  kWindowTitleBar = 0x040,
  kWindowSizingFrame = 0x080,
  kWindowHidden = 0x100,             // not shown when made
  kWindowCentre = 0x200,
  kWindowMinimizeBox = 0x400,
  kWindowAcceptFiles = 0x800,
};

struct CxWindowDesc {
  std::string title;
  CxRect clientRect;  // inclusive edges
  int depth = 32;
  int flags = 0;      // CxWindowFlags
};

class CxWindowPort {
public:
  enum ShowCommand { kShow, kHide, kMinimize, kMaximize, kRestore };

  virtual ~CxWindowPort() = default;
  /// Desktop size and colour depth; false when they cannot be read.
  virtual bool ReadDesktopMetrics(int* width, int* height, int* bitsPerPixel) = 0;
  virtual bool Create(const CxWindowDesc& desc) = 0;
  virtual void Destroy() = 0;
  /// Takes at most one message without waiting; false when there is none.
  virtual bool PollOne(CxMessage* message) = 0;
  /// Drops pending paint and input messages (a room switch validates the
  /// window and ignores clicks made during it). Window-state messages
  /// (activation, size, move, close, quit) are kept: on the original
  /// platform they never wait in the queue, so they cannot be lost.
  virtual void FlushMessages() = 0;
  virtual void Show(ShowCommand command) = 0;
  /// Moves and sizes the window so that its client area becomes rect.
  virtual void SetClientRect(const CxRect& rect) = 0;
  virtual CxRect GetClientRect() = 0;
  virtual CxRect GetWindowRect() = 0;
  virtual void SetCapture(bool captured) = 0;
  /// Asks the message loop to end: a Quit message is queued.
  virtual void PostQuit() = 0;
  /// Shows an error in the system's own message box and waits until the
  /// player closes it: for errors that come before the engine can draw its
  /// own box. False (nothing shown) where there is no desktop to show it on.
  virtual bool ShowSystemErrorBox(const char* caption, const char* text) { return false; }
  /// The hook that keeps the system's own keys (task switching, the start
  /// menu) from the desktop while the game runs. It only takes hold while the
  /// window is full screen and has the focus; a windowed game leaves them alone.
  virtual void InstallKeyboardHook() {}
  virtual void RemoveKeyboardHook() {}
  /// Moves the system pointer to a client point; the move arrives as a
  /// MouseMove message, as a player's move would.
  virtual void WarpMouse(int x, int y) {}
};
