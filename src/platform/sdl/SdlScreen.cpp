/*
 * Presents a software back buffer in an SDL2 window's surface and maps pointer positions back into
 * buffer pixels. Open records the buffer size and switches the window between desktop full screen
 * and windowed. Viewport then gives either the buffer's own rectangle or a letterboxed one from
 * SdlLetterbox, and both Present and WindowToBuffer work through it. On each call, Present wraps
 * the locked back buffer in a temporary SDL surface and copies every clipped dirty rectangle by
 * scaled blit, direct row copy or converting blit, then updates only those areas of the window.
 * The colour cursor is built from a 32-bit picture and is owned until it is replaced or the screen
 * is destroyed.
 */
#include "platform/sdl/SdlScreen.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"
#include "platform/sdl/SdlWindow.h"

namespace {

// SDL's name for the layout of a back buffer; 0 when SDL has none.
uint32_t SdlFormatOf(const CxDrawSurface& back) {
  // The 16-bit case tells 565 from 555 by the surface's pixel format. Any other depth yields 0,
  // and then Present does nothing.
  switch (back.GetBitsPerPixel()) {
    case 32: return SDL_PIXELFORMAT_ARGB8888;
    case 24: return SDL_PIXELFORMAT_BGR24;  // bytes blue, green, red
    case 16: return back.GetPixelFormat() == kPixel565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
    case 8: return SDL_PIXELFORMAT_INDEX8;
    default: return 0;
  }
}

}  // namespace

// depth is not read: Present works from the back buffer's own depth. The window must already
// exist.
bool SdlScreen::Open(int width, int height, int depth, bool fullScreen) {
  SDL_Window* window = m_window ? m_window->GetSdlWindow() : nullptr;
  if (!window || width <= 0 || height <= 0) return false;
  m_width = width;
  m_height = height;
  m_fullScreen = fullScreen;
  // No real mode change: the window covers the display and the picture is
  // scaled into it, which every desktop and display server allows.
  SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // In full screen the system's task-switching keys stay with the game
  // while it has the focus; a window leaves them to the desktop.
  SDL_SetWindowKeyboardGrab(window, fullScreen ? SDL_TRUE : SDL_FALSE);
  // Open succeeds only if SDL can give the window a surface, which Present draws into.
  m_open = SDL_GetWindowSurface(window) != nullptr;
  return m_open;
}

// Undoes full screen and the keyboard grab only when Open set them; the window itself stays.
void SdlScreen::Close() {
  SDL_Window* window = m_window ? m_window->GetSdlWindow() : nullptr;
  if (window && m_fullScreen) {
    SDL_SetWindowKeyboardGrab(window, SDL_FALSE);
    SDL_SetWindowFullscreen(window, 0);
  }
  m_open = false;
}

CxRect SdlScreen::Viewport() const {
  // In a window the buffer is drawn at its own size at the origin.
  if (!m_fullScreen) return CxRect::FromSize(0, 0, m_width, m_height);
  SDL_Window* window = m_window ? m_window->GetSdlWindow() : nullptr;
  int w = m_width, h = m_height;
  // In full screen the window has the display's size, and the buffer is letterboxed into it.
  if (window) SDL_GetWindowSize(window, &w, &h);
  return SdlLetterbox(m_width, m_height, w, h);
}

CxPoint SdlScreen::WindowToBuffer(const CxPoint& point) {
  return SdlViewToBuffer(Viewport(), m_width, m_height, point);
}

// Example: a 640x480 buffer in a 1920x1080 window gives scale = min(3.0, 2.25) = 2.25, so the view
// is 1440x1080 at (240, 0). A non-positive buffer size, or an exact fit, returns the buffer's own
// rectangle.
CxRect SdlLetterbox(int bufferWidth, int bufferHeight, int windowWidth, int windowHeight) {
  if (bufferWidth <= 0 || bufferHeight <= 0 || (windowWidth == bufferWidth && windowHeight == bufferHeight))
    return CxRect::FromSize(0, 0, bufferWidth, bufferHeight);
  // The largest size of the buffer's proportions that fits.
  const double scale = std::min(static_cast<double>(windowWidth) / bufferWidth,
                                static_cast<double>(windowHeight) / bufferHeight);
  // Truncating keeps the view no larger than the size that fits.
  const int vw = static_cast<int>(bufferWidth * scale);
  const int vh = static_cast<int>(bufferHeight * scale);
  return CxRect::FromSize((windowWidth - vw) / 2, (windowHeight - vh) / 2, vw, vh);
}

CxPoint SdlViewToBuffer(const CxRect& view, int bufferWidth, int bufferHeight, const CxPoint& point) {
  // An unscaled view only shifts by its origin. In the 1440x1080 view at (240, 0) above, window
  // point (960, 540) maps to (720*640/1440, 540*480/1080) = (320, 240). Points in the black bars
  // map outside the buffer.
  if (view.Width() == bufferWidth && view.Height() == bufferHeight)
    return CxPoint{point.x - view.left, point.y - view.top};
  // max(1, …) keeps a zero-sized view from dividing by zero.
  return CxPoint{(point.x - view.left) * bufferWidth / std::max(1, view.Width()),
                 (point.y - view.top) * bufferHeight / std::max(1, view.Height())};
}

void SdlScreen::ShowPlatformCursor(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

// The default cursor is set before this one is freed, so SDL is not left using a freed cursor.
SdlScreen::~SdlScreen() {
  if (m_cursor) {
    SDL_SetCursor(SDL_GetDefaultCursor());
    SDL_FreeCursor(m_cursor);
  }
}

// A null picture hides the pointer rather than restoring the default one. The picture is read
// pixel by pixel as ARGB colours, so only 32-bit pictures are accepted.
bool SdlScreen::SetColorCursor(const CxDrawSurface* picture, const CxPoint& hotSpot) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  if (!picture) {
    SDL_ShowCursor(SDL_DISABLE);
    return true;
  }
  auto* source = const_cast<CxDrawSurface*>(picture);
  const int width = source->GetWidth(), height = source->GetHeight();
  if (source->GetBitsPerPixel() != 32 || width <= 0 || height <= 0) return false;
  std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          source->GetColor(source->GetPixel(x, y));
  // The surface only wraps argb, which outlives it, and it is freed as soon as the cursor has been
  // made.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotSpot.x, hotSpot.y);
  SDL_FreeSurface(surface);
  if (!cursor) return false;
  SDL_SetCursor(cursor);
  SDL_ShowCursor(SDL_ENABLE);
  // The new cursor is set before the old one is freed, so the old one is no longer in use when it
  // goes.
  if (m_cursor) SDL_FreeCursor(m_cursor);
  m_cursor = cursor;
  return true;
}

// Does nothing before Open, without a window, with no rectangles, for a depth SdlFormatOf cannot
// name, or when the buffer cannot be locked.
void SdlScreen::Present(CxDrawSurface& back, const CxRect* rects, int count) {
  SDL_Window* window = m_window ? m_window->GetSdlWindow() : nullptr;
  if (!m_open || !window || count <= 0) return;
  SDL_Surface* target = SDL_GetWindowSurface(window);  // fetched anew: a resize invalidates it
  const uint32_t format = SdlFormatOf(back);
  if (!target || !format) return;
  // The lock keeps GetBits valid while SDL reads from it. The wrapping surface shares the buffer's
  // memory and pitch.
  CxSurfaceLock lock(&back);
  if (!lock.ok()) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(back.GetBits(), back.GetWidth(), back.GetHeight(),
                                                           back.GetBitsPerPixel(), back.GetPitch(), format);
  if (!source) return;
  // An 8-bit buffer's palette is 256 RGB triples. They are copied into the temporary surface's
  // palette with full alpha.
  if (back.GetBitsPerPixel() == 8) {
    SDL_Color colours[256];
    const uint8_t* palette = back.GetPalette();
    for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
    SDL_SetPaletteColors(source->format->palette, colours, 0, 256);
  }
  // No blending: pixels replace the window's, and the alpha byte of an ARGB buffer is not applied.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  const CxRect view = Viewport();
  const bool scaled = view.Width() != m_width || view.Height() != m_height;
  // A 32-bit back buffer has the window surface's byte order (the window
  // ignores the alpha byte): its rows are copied as they are, where SDL's
  // blitter would convert pixel by pixel.
  const uint32_t targetFormat = target->format->format;
  // A row copy needs all of these: an unscaled view, a 32-bit buffer, a target whose pixels can be
  // addressed without locking, and one of the two 32-bit layouts.
  const bool rows = !scaled && back.GetBitsPerPixel() == 32 && !SDL_MUSTLOCK(target) &&
                    (targetFormat == SDL_PIXELFORMAT_RGB888 || targetFormat == SDL_PIXELFORMAT_ARGB8888);
  std::vector<SDL_Rect> updated;
  updated.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    CxRect r;
    // Each dirty rectangle is clipped to the size given to Open, and empty intersections are
    // skipped.
    if (!CxRect::Intersect(rects[i], CxRect::FromSize(0, 0, m_width, m_height), &r)) continue;
    // Row copies read GetBits directly, so the rectangle is also clipped to the back buffer's own
    // size, which may differ from Open's.
    if (rows && !CxRect::Intersect(r, CxRect::FromSize(0, 0, back.GetWidth(), back.GetHeight()), &r)) continue;
    SDL_Rect from{r.left, r.top, r.Width(), r.Height()};
    SDL_Rect to{r.left + view.left, r.top + view.top, r.Width(), r.Height()};
    if (scaled) {
      // Edges map outward so neighbouring rectangles leave no seams.
      to.x = view.left + r.left * view.Width() / m_width;
      to.y = view.top + r.top * view.Height() / m_height;
      // Example at scale 2.25 with view.left 240: r.left 10 and r.right 19 give to.x = 240+22 =
      // 262 and to.w = 240+45-262 = 23. The next rectangle, starting at 20, begins at 285, exactly
      // where this one ends.
      to.w = view.left + (r.right + 1) * view.Width() / m_width - to.x;
      to.h = view.top + (r.bottom + 1) * view.Height() / m_height - to.y;
      // SDL_BlitScaled converts the format and scales in one step.
      SDL_BlitScaled(source, &from, target, &to);
    } else if (rows) {
      SDL_Rect clipped;
      SDL_Rect bounds{0, 0, target->w, target->h};
      // Also clipped to the window surface, which may be smaller than the buffer after a resize.
      if (!SDL_IntersectRect(&to, &bounds, &clipped)) continue;
      // dx and dy are how far clipping moved the start; they are applied to the source so both
      // sides stay aligned.
      const int dx = clipped.x - to.x, dy = clipped.y - to.y;
      for (int y = 0; y < clipped.h; ++y)
        std::memcpy(static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(clipped.y + y) * target->pitch + 4 * clipped.x,
                    back.GetBits() + static_cast<ptrdiff_t>(from.y + dy + y) * back.GetPitch() + 4 * (from.x + dx),
                    static_cast<size_t>(clipped.w) * 4);
      // The area reported for update is the clipped one that was actually written.
      to = clipped;
    } else {
      // SDL's converting blit clips to the target itself and writes the final area back into to.
      SDL_BlitSurface(source, &from, target, &to);
    }
    updated.push_back(to);
  }
  SDL_FreeSurface(source);
  // Only the touched rectangles are pushed to the display.
  if (!updated.empty()) SDL_UpdateWindowSurfaceRects(window, updated.data(), static_cast<int>(updated.size()));
}
