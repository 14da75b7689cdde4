#pragma once
// Screens: the back buffer the display tree draws into, which also presents
// its dirty rectangles through the screen port with the cursor drawn on top.
// The windowed screen copies into the window; the full-screen one fills the
// display, the port scaling the picture (no real mode change is made).

#include <vector>

#include "core/CxRect.h"
#include "graphics/CxDrawSurface.h"

class CxScreenPort;

/// Mode of a screen: its size, depth and refresh rate.
struct CxDisplayMode {
  int width = 0;
  int height = 0;
  int depth = 32;
  int refreshRate = 0;
  int pixelFormat = 0;
};

class CxScreenSurface {
public:
  virtual ~CxScreenSurface() = default;
  /// Calls back for every display mode; a non-zero result stops.
  virtual int EnumDisplayModes(int (*callback)(const CxDisplayMode&, void*), void* user) { return 0; }
  int Present(const CxRect& rect);
  /// nullptr presents the whole screen; an empty list still moves the cursor.
  virtual int Present(const std::vector<CxRect>* rects) = 0;
  virtual int Open(const CxDisplayMode& mode) = 0;
  virtual int Close() = 0;
  virtual int Restore() { return 0; }
  virtual CxDrawSurface* GetSurface() = 0;
  /// Copies the cursor's old and new rectangles when it moved.
  virtual int UpdateCursor();
  virtual int GetBufferCount() const { return 1; }
  /// The rectangles copied to the screen by the last Present.
  const std::vector<CxRect>& LastCopied() const { return m_lastCopied; }
  int PresentCount() const { return m_presentCount; }

protected:
  /// The presentation contract shared by both screens: clip each dirty
  /// rectangle, draw the cursor, merge the cursor's new and old rectangles
  /// with the ones they meet, copy, erase the cursor again.
  int PresentThrough(CxDrawSurface& back, CxScreenPort* port, const std::vector<CxRect>* rects);

private:
  CxRect m_lastCursor;  // the cursor rectangle on screen after the last present
  std::vector<CxRect> m_lastCopied;
  int m_presentCount = 0;
};

/// The windowed screen: a back buffer in memory copied 1:1 into the window.
class CxDibScreen : public CxDrawSurface, public CxScreenSurface {
public:
  CxDibScreen() = default;
  ~CxDibScreen() override;
  int Present(const std::vector<CxRect>* rects) override;
  /// 13 "::GetDC() failed" without a screen port; 1 when the buffer cannot be made.
  int Open(const CxDisplayMode& mode) override;
  int Close() override;
  CxDrawSurface* GetSurface() override { return this; }

protected:
  virtual bool FullScreen() const { return false; }
  bool m_open = false;
};

/// The full-screen screen: the same back buffer, shown over the whole display.
class CxDirectDrawScreen : public CxDibScreen {
protected:
  bool FullScreen() const override { return true; }
};

/// A new opened screen, or nullptr (the error was reported).
std::unique_ptr<CxScreenSurface> ElkCreateWindowedScreen(int width, int height, int depth);
std::unique_ptr<CxScreenSurface> ElkCreateFullScreenScreen(int width, int height, int depth, int refreshRate);
