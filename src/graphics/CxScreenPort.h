#pragma once
// Port: the visible screen. The engine draws into a back buffer in memory;
// the port copies rectangles of it to the window (or to a full-screen
// window, scaling and letterboxing there). Backends: sdl (window surface)
// and null (keeps the presented frames for tests).

#include "core/CxRect.h"

class CxDrawSurface;

class CxScreenPort {
public:
  virtual ~CxScreenPort() = default;
  /// Prepares presentation of a width × height back buffer. fullScreen asks
  /// for the whole display with the buffer scaled into it.
  virtual bool Open(int width, int height, int depth, bool fullScreen) = 0;
  virtual void Close() = 0;
  /// Copies each rectangle of back 1:1 (same coordinates) to the screen.
  virtual void Present(CxDrawSurface& back, const CxRect* rects, int count) = 0;
  /// A point of the window's client area in back-buffer coordinates.
  virtual CxPoint WindowToBuffer(const CxPoint& point) { return point; }
  /// Shows or hides the platform's own mouse pointer over the window.
  virtual void ShowPlatformCursor(bool shown) {}
  /// Makes picture (a 32-bit ARGB frame, copied) the platform's mouse
  /// pointer over the window with its hot spot at hotSpot; nullptr hides
  /// it. False when the platform has no colour pointers.
  virtual bool SetColorCursor(const CxDrawSurface* picture, const CxPoint& hotSpot) { return false; }
};

/// The screen backend in use (borrowed; main() or a test owns it). Never
/// nullptr: without a backend frames are drawn and shown nowhere.
CxScreenPort* ElkScreenPort();
void ElkSetScreenPort(CxScreenPort* port);
