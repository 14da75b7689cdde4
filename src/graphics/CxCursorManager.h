#pragma once
// The engine's mouse cursor: pictures registered by id, the current one
// either shown as the platform's colour pointer or drawn into the back
// buffer just before each present and erased again after it. Without
// custom cursors, ids map to the platform's pointers.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxError.h"
#include "core/CxRect.h"

class CxDrawSurface;

class CxCursorImage {
public:
  /// picture: the frames side by side.
  CxCursorImage(std::unique_ptr<CxDrawSurface> picture, int id, const CxPoint& hotSpot, int frameCount = 1,
                float frameRate = 0);
  ~CxCursorImage();
  CxDrawSurface* GetPicture() const { return m_picture.get(); }
  int GetId() const { return m_id; }
  CxPoint GetHotSpot() const { return m_hotSpot; }
  int GetFrameCount() const { return m_frameCount; }
  int GetFrame() const { return m_frame; }
  float GetFrameRate() const { return m_frameRate; }
  CxSize FrameSize() const;
  /// Advances one frame when the frame timer has run out.
  void Animate();

private:
  std::unique_ptr<CxDrawSurface> m_picture;
  int m_id;
  CxPoint m_hotSpot;
  int m_frameCount;
  int m_frame = 0;
  float m_frameRate;
  CxTimer m_timer;
};

namespace CxCursorManager {

/// custom: draw cursors in the back buffer (else the platform's pointers).
void SetUp(bool custom, int depth, int pixelFormat);
void ShutDown();
bool IsReady();
bool IsCustom();

/// Converts surface to the cursor depth unless it is 32-bit with alpha
/// cursors on. 1 on allocation failure.
int AddCursor(std::unique_ptr<CxDrawSurface> surface, int id, int hotX, int hotY);
/// Replaces any image of the same id. 16 for nullptr.
int AddCursorImage(std::unique_ptr<CxCursorImage> image);
void RemoveCursor(int id);
void RemoveAllCursors();
/// Nothing when id is current; an id without an image keeps the image.
void SetCursor(int id);
int GetCursor();
void SetDefaultCursor(int id);
int GetDefaultCursor();
void HideCursor();
void ShowCursor();
int GetHideCount();
bool IsCursorVisible();
/// 32-bit pictures keep their alpha and get no colour key.
void SetAlphaCursors(bool on);

/// The mouse position in back-buffer coordinates (set by the window level).
void SetMousePosition(const CxPoint& point);
/// Saves what lies under the cursor and draws it into back.
void DrawCursor(CxDrawSurface* back);
/// Puts the saved background back.
void RestoreBackground(CxDrawSurface* back);
/// Animated, or the position minus the hot spot changed since the last draw.
bool CursorMoved();
/// The current image's frame at the last drawn position; empty when none was drawn.
CxRect CursorRect();
/// Called whenever the platform pointer must follow the cursor id.
void SetPlatformCursorHook(void (*hook)(int id, bool shown));

/// With custom cursors: the platform's colour pointer shows the current
/// cursor's frame (made by the screen port), so the pointer moves even
/// while the main loop is busy; an animated cursor is looked at
/// updateFrequency times a second. The engine then draws no cursor into
/// its frames. A port without colour pointers keeps the drawn cursor.
void UsePlatformColorCursor(bool on, int updateFrequency);
bool IsPlatformColorCursor();
/// Hands a changed image, frame or visibility to the platform pointer; at
/// most once per update period unless now.
void UpdatePlatformCursor(bool now = false);

}  // namespace CxCursorManager
