/*
 * Presents screen back buffers. Each dirty rectangle is clipped to the buffer and widened to take
 * in the cursor's new and previous rectangles where they touch. All resulting rectangles go to the
 * port in one call with the cursor drawn on top, and the background is put back afterwards.
 * CxDibScreen creates its buffer before opening the port, and the factories return only screens
 * that opened.
 */
#include "graphics/CxScreenSurface.h"

#include <new>

#include "graphics/CxCursorManager.h"
#include "graphics/CxScreenPort.h"

namespace {

bool Meets(const CxRect& a, const CxRect& b) { return !a.IsEmpty() && !b.IsEmpty() && CxRect::Intersect(a, b, nullptr); }

}  // namespace

int CxScreenSurface::Present(const CxRect& rect) {
  const std::vector<CxRect> one{rect};
  return Present(&one);
}

int CxScreenSurface::UpdateCursor() {
  if (!CxCursorManager::IsReady() || !CxCursorManager::IsCustom() || !CxCursorManager::CursorMoved()) return 0;
  const std::vector<CxRect> none;
  return Present(&none);
}

int CxScreenSurface::PresentThrough(CxDrawSurface& back, CxScreenPort* port, const std::vector<CxRect>* rects) {
  const CxRect screen = CxRect::FromSize(0, 0, back.GetWidth(), back.GetHeight());
  // Null means the whole buffer. An empty list gets one empty rectangle so that the loop still
  // runs once and can copy the cursor's rectangles if it moved.
  std::vector<CxRect> list = rects ? *rects : std::vector<CxRect>{screen};
  if (list.empty()) list.push_back(CxRect{});
  m_lastCopied.clear();
  ++m_presentCount;
  CxCursorManager::UpdatePlatformCursor();
  // The cursor stands still while one list is presented, so it is drawn
  // once, every rectangle the steps below copy goes to the port in one
  // call (one update of the window, not one per rectangle), and the
  // background goes back once at the end.
  bool drawn = false;
  for (const CxRect& dirty : list) {
    CxRect r;
    CxRect::Intersect(dirty, screen, &r);
    const bool moved = CxCursorManager::CursorMoved();
    // A rectangle lying wholly outside the buffer is still handled when the cursor moved, so that
    // the cursor's old and new places are copied.
    if (r.IsEmpty() && !moved) continue;
    if (!drawn) CxCursorManager::DrawCursor(&back);
    drawn = true;
    const CxRect c = CxCursorManager::CursorRect();
    const CxRect p = m_lastCursor;
    bool cAbsorbed = false;
    bool pAbsorbed = false;
    // Order matters. r first takes in the new cursor rectangle, then the previous one. If taking
    // the previous one made r reach the new cursor, that is taken too, so one rectangle covers all
    // three where they touch.
    if (Meets(r, c)) {
      r = CxRect::Bound(r, c);
      cAbsorbed = true;
    }
    if (Meets(r, p)) {
      r = CxRect::Bound(r, p);
      pAbsorbed = true;
      if (!cAbsorbed && Meets(r, c)) {
        r = CxRect::Bound(r, c);
        cAbsorbed = true;
      }
    }
    std::vector<CxRect> copies;
    copies.reserve(3);
    if (!r.IsEmpty()) copies.push_back(r);
    // A cursor not inside r is copied on its own. When it meets its previous rectangle the two are
    // joined, so a small move gives one copy instead of two.
    if (!cAbsorbed && !c.IsEmpty()) {
      CxRect cursor = c;
      if (!pAbsorbed && Meets(c, p)) {
        cursor = CxRect::Bound(c, p);
        pAbsorbed = true;
      }
      if (CxRect::Intersect(cursor, screen, &cursor)) copies.push_back(cursor);
    }
    CxRect old;
    if (!pAbsorbed && CxRect::Intersect(p, screen, &old)) copies.push_back(old);  // erases the old cursor
    m_lastCopied.insert(m_lastCopied.end(), copies.begin(), copies.end());
    // From the second rectangle on, the previous cursor equals the current one, so only the first
    // rectangle erases the old position.
    m_lastCursor = c;
  }
  if (port && !m_lastCopied.empty()) port->Present(back, m_lastCopied.data(), static_cast<int>(m_lastCopied.size()));
  if (drawn) CxCursorManager::RestoreBackground(&back);
  return 0;
}

CxDibScreen::~CxDibScreen() { Close(); }

int CxDibScreen::Open(const CxDisplayMode& mode) {
  CxScreenPort* port = ElkScreenPort();
  if (!port) return ReportError(kErrUnknown, "::GetDC() failed");
  // A 16-bit windowed screen uses the 5-5-5 layout, and so does every
  // surface made to match it.
  if (mode.depth == 16 && !FullScreen()) ElkSetScreenPixelFormat(kPixel555);
  // If Create fails, m_open stays false, so Present only returns the error.
  if (Create(mode.width, mode.height, mode.depth) != 0) return GetError();
  if (!port->Open(mode.width, mode.height, mode.depth, FullScreen())) return ReportError(kErrUnknown, "::GetDC() failed");
  m_open = true;
  return 0;
}

int CxDibScreen::Close() {
  if (m_open && ElkScreenPort()) ElkScreenPort()->Close();
  m_open = false;
  return 0;
}

int CxDibScreen::Present(const std::vector<CxRect>* rects) {
  if (!m_open) return GetError();
  return PresentThrough(*this, ElkScreenPort(), rects);
}

namespace {

template <typename Screen>
std::unique_ptr<CxScreenSurface> MakeScreen(int width, int height, int depth, int refreshRate) {
  std::unique_ptr<Screen> screen(new (std::nothrow) Screen);
  if (!screen) {
    ElkReportError(kErrOutOfMemory, "Could not create a screen");
    return nullptr;
  }
  CxDisplayMode mode;
  mode.width = width;
  mode.height = height;
  mode.depth = depth;
  mode.refreshRate = refreshRate;
  if (screen->Open(mode) != 0) return nullptr;
  return screen;
}

}  // namespace

std::unique_ptr<CxScreenSurface> ElkCreateWindowedScreen(int width, int height, int depth) {
  return MakeScreen<CxDibScreen>(width, height, depth, 0);
}

std::unique_ptr<CxScreenSurface> ElkCreateFullScreenScreen(int width, int height, int depth, int refreshRate) {
  return MakeScreen<CxDirectDrawScreen>(width, height, depth, refreshRate);
}
