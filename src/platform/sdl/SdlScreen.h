#pragma once
// Presentation over SDL2's window surface: each dirty rectangle of the back
// buffer is converted into the window's pixel format and the window is
// updated for those rectangles only. In full screen the window covers the
// display and the back buffer is scaled into it, letterboxed.

#include "core/CxRect.h"
#include "graphics/CxScreenPort.h"

class SdlWindow;
struct SDL_Cursor;

class SdlScreen final : public CxScreenPort {
public:
  explicit SdlScreen(SdlWindow* window) : m_window(window) {}
  ~SdlScreen() override;

  bool Open(int width, int height, int depth, bool fullScreen) override;
  void Close() override;
  void Present(CxDrawSurface& back, const CxRect* rects, int count) override;
  CxPoint WindowToBuffer(const CxPoint& point) override;
  void ShowPlatformCursor(bool shown) override;
  /// SDL_CreateColorCursor from the picture; the cursor before it is freed.
  bool SetColorCursor(const CxDrawSurface* picture, const CxPoint& hotSpot) override;

private:
  /// Where the back buffer lands in the window (full screen: scaled).
  CxRect Viewport() const;

  SdlWindow* m_window;
  int m_width = 0;
  int m_height = 0;
  bool m_fullScreen = false;
  bool m_open = false;
  SDL_Cursor* m_cursor = nullptr;  // the colour pointer in use, owned
};

/// Where a buffer lands in a full-screen window: the largest rectangle of
/// its proportions that fits, centred (the buffer itself when sizes match).
CxRect SdlLetterbox(int bufferWidth, int bufferHeight, int windowWidth, int windowHeight);
/// A window point in buffer pixels, for a buffer shown in view.
CxPoint SdlViewToBuffer(const CxRect& view, int bufferWidth, int bufferHeight, const CxPoint& point);
