/*
 * Sprites show either a picture surface cut into equal-width frames side by side, or a movie whose
 * current frame is decoded into the sprite's own surface before drawing. The surface is either
 * owned through m_ownedSurface or borrowed, and m_surface points at the one in use. FreeSurface
 * drops both kinds along with any movie. A process-wide table maps integer handles to live
 * sprites.
 */
#include "graphics/CxSprite.h"

#include <map>
#include <new>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxMoviePicture.h"

namespace {
std::map<uint32_t, CxSprite*>& Handles() {
  static std::map<uint32_t, CxSprite*> handles;
  return handles;
}
uint32_t g_nextHandle = 1;
}  // namespace

CxSprite::CxSprite() { m_inputMask = 1; }

CxSprite::~CxSprite() {
  // Only sprites that were given a handle are in the table. Removing the entry here keeps
  // FromHandle from returning a destroyed sprite.
  if (m_handle) Handles().erase(m_handle);
  FreeSurface();
}

uint32_t CxSprite::GetHandle() {
  if (!m_handle) {
    // Handles count up from 1 and skip 0 when the counter wraps, because 0 marks a sprite without
    // a handle.
    m_handle = g_nextHandle++;
    if (g_nextHandle == 0) g_nextHandle = 1;
    Handles()[m_handle] = this;
  }
  return m_handle;
}

CxSprite* CxSprite::FromHandle(uint32_t handle) {
  auto it = Handles().find(handle);
  return it == Handles().end() ? nullptr : it->second;
}

CxRect CxSprite::CellRect(int frame) const {
  // Frames lie side by side in one row. With 32-pixel frames, frame 2 covers x 64 to 95 at full
  // height.
  return CxRect::FromSize(frame * m_frameSize.width, 0, m_frameSize.width, m_frameSize.height);
}

void CxSprite::CopyFrom(const CxSprite& other) {
  FreeSurface();
  // A movie sprite gets a new surface of the same size, depth, format and palette, because each
  // frame is decoded into it. The movie pointer itself is borrowed.
  if (other.m_movie && other.m_surface) {
    // The movie is shared; the pixels are this sprite's own, in the same layout.
    std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
    const CxDrawSurface& source = *other.m_surface;
    if (surface && surface->Create(source.GetWidth(), source.GetHeight(), source.GetBitsPerPixel(), -1, nullptr,
                                   source.GetPixelFormat()) == 0) {
      surface->SetPalette(source.GetPalette(), 768);
      SetSurface(std::move(surface), 1);
      m_movie = other.m_movie;  // borrowed: other's
      // -1 makes the next draw decode the copied frame into the new surface, which is still blank.
      m_lastDecoded = -1;
      m_frame = other.m_frame;
    } else {
      ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
    }
    SetSpriteFlag(kPixelExact, (other.m_spriteFlags & kPixelExact) != 0);
    m_colorKey = other.m_colorKey;
    m_blitParams = other.m_blitParams;
    return;
  }
  // Otherwise the pixels are shared without ownership, so other must keep its surface alive while
  // this sprite uses it.
  m_surface = other.m_surface;  // borrowed: other's
  if (m_surface) {
    m_frameSize = CxSize{m_surface->GetWidth(), m_surface->GetHeight()};
    m_frameRect = CxRect::FromSize(0, 0, m_frameSize.width, m_frameSize.height);
    m_frameCount = 1;
    m_frame = 0;
    SetFrameCount(other.m_frameCount);
    // Only a sprite with no size yet takes the frame size. A sprite that already has a size keeps
    // it.
    if (GetWidth() == 0 || GetHeight() == 0) SetSize(m_frameSize);
  }
  SetSpriteFlag(kPixelExact, (other.m_spriteFlags & kPixelExact) != 0);
  m_colorKey = other.m_colorKey;
  m_blitParams = other.m_blitParams;
}

int CxSprite::SetSurface(std::unique_ptr<CxDrawSurface> surface, int frameCount) {
  FreeSurface();
  if (!surface) return ReportError(kErrUnknown, "No image for Sprite");
  m_ownedSurface = std::move(surface);
  m_surface = m_ownedSurface.get();
  return PlaceSurface(frameCount);
}

int CxSprite::BorrowSurface(CxDrawSurface* surface, int frameCount) {
  FreeSurface();
  if (!surface) return ReportError(kErrUnknown, "No image for Sprite");
  m_surface = surface;
  return PlaceSurface(frameCount);
}

// Shared tail of SetSurface and BorrowSurface. It resets to one full-width frame, then lets
// SetFrameCount split it: a 128-pixel strip with 4 frames gives 32-pixel cells, while a count that
// does not divide the width leaves one frame.
int CxSprite::PlaceSurface(int frameCount) {
  m_frameSize = CxSize{m_surface->GetWidth(), m_surface->GetHeight()};
  m_frameRect = CxRect::FromSize(0, 0, m_frameSize.width, m_frameSize.height);
  m_frameCount = 1;
  m_frame = 0;
  SetFrameCount(frameCount);
  if (GetWidth() == 0 || GetHeight() == 0) SetSize(m_frameSize);
  if (IsVisible()) Show();
  return m_error;
}

int CxSprite::Load(const char* fileName, int frameCount) {
  FreeSurface();
  const CxMoviePictureOpener& opener = ElkGetMoviePictureOpener();
  if (fileName && opener.serves && opener.open && opener.serves(fileName)) {
    std::unique_ptr<CxMoviePicture> driver = opener.open(fileName, m_movieFlags);
    if (!driver) return SetErrorCode(kErrUnknown);  // the opener reported why
    if (const int code = driver->GetPictureError()) return SetErrorCode(code);
    std::unique_ptr<CxDrawSurface> surface = driver->MakePictureSurface();
    if (!surface) {
      // Kept, so the sprite still knows the movie it was given.
      m_ownedMovie = std::move(driver);
      m_movie = m_ownedMovie.get();
      return ReportError(kErrOutOfMemory, "Could not create a surface for this sprite's movie driver");
    }
    // The surface is placed before the movie is stored, because SetSurface calls FreeSurface,
    // which would drop a movie stored earlier.
    SetSurface(std::move(surface), 1);
    m_ownedMovie = std::move(driver);
    m_movie = m_ownedMovie.get();
    if (m_movie->HasAlpha()) SetBlitMode(kBlitAlpha);
    DecodeMovieFrame();
    return m_error;
  }
  std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
  if (!surface)
    return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface for CxSprite::Load(%s)", fileName ? fileName : "");
  // A picture that fails to load still becomes the surface; its error code
  // tells what went wrong and it draws nothing useful.
  surface->Load(fileName, 0);
  const int loadError = surface->GetError();
  SetSurface(std::move(surface), frameCount);
  // SetSurface returns its own code. The load error is recorded afterwards so that it is the one
  // the caller sees.
  if (loadError != 0) SetErrorCode(loadError);
  return m_error;
}

int CxSprite::CreateSurface(int width, int height, int bpp) {
  FreeSurface();
  std::unique_ptr<CxDrawSurface> surface(new (std::nothrow) CxDrawSurface);
  if (!surface || surface->Create(width, height, bpp) != 0)
    return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
  return SetSurface(std::move(surface), 1);
}

int CxSprite::FreeSurface() {
  if (!m_surface && !m_movie) return m_error;
  if (m_surface && IsVisible()) Show();  // the area the picture covered is redrawn
  m_surface = nullptr;
  m_movie = nullptr;
  m_ownedSurface.reset();
  m_ownedMovie.reset();
  m_lastDecoded = -1;
  // The size drops to zero so that PlaceSurface later gives the sprite the new picture's size.
  SetSize(0, 0);
  return m_error;
}

void CxSprite::Unload() {
  Hide();
  Detach();
  FreeSurface();
}

int CxSprite::GetFrameCount() const { return m_movie ? m_movie->GetFrameCount() : m_frameCount; }

int CxSprite::SetFrameCount(int n) {
  // Movies count their own frames. A count that does not divide the surface width is ignored,
  // keeping the current layout.
  if (!m_surface || m_movie || n <= 0 || m_surface->GetWidth() % n != 0) return m_error;
  m_frameSize.width = m_surface->GetWidth() / n;
  m_frameRect = CxRect::FromSize(0, 0, m_frameSize.width, m_frameSize.height);
  m_frameCount = n;
  m_frame = 0;
  return m_error;
}

int CxSprite::SetFrame(int frame) {
  const int frames = GetFrameCount();
  const int count = frames > 0 ? frames : 1;
  // Frame numbers wrap both ways. With 4 frames, 5 becomes 1 and -1 becomes 3.
  frame = ((frame % count) + count) % count;
  if (frame == m_frame) return m_error;
  m_frame = frame;
  // A movie keeps m_frameRect at the whole surface, because each frame is decoded into the same
  // place.
  if (!m_movie) m_frameRect = CellRect(frame);
  if (IsVisible()) Show();
  return m_error;
}

void CxSprite::ReplaceColor(uint32_t oldValue, uint32_t newValue) {
  if (m_surface) m_surface->ReplaceColor(oldValue, newValue);
}

void CxSprite::SwapColors(uint32_t a, uint32_t b) {
  if (m_surface) m_surface->SwapColors(a, b);
}

void CxSprite::FlipFrameVertical(int frame) {
  if (!m_surface || m_movie) return;
  const CxRect cell = CellRect(frame < 0 ? m_frame : frame);
  m_surface->FlipVertical(&cell);
}

void CxSprite::MirrorFrame(int frame) {
  if (!m_surface || m_movie) return;
  const CxRect cell = CellRect(frame < 0 ? m_frame : frame);
  m_surface->MirrorHorizontal(&cell);
}

void CxSprite::FlipSurfaceVertical() {
  if (m_surface && !m_movie) m_surface->FlipVertical(nullptr);
}

void CxSprite::MirrorAllFrames() {
  for (int i = 0; i < m_frameCount; ++i) MirrorFrame(i);
}

void CxSprite::SetBlitParams(const CxBlitParams* params) { m_blitParams = params ? *params : CxBlitParams{}; }

void CxSprite::SetTransparentPixelAt(const CxPoint& point) {
  if (m_surface) m_colorKey = static_cast<int>(m_surface->GetPixel(point));
}

bool CxSprite::IsOpaqueAt(int x, int y) {
  if (!m_surface || x < 0 || y < 0 || x >= m_frameSize.width || y >= m_frameSize.height) return false;
  if (m_frameCount > 1) x += m_frameRect.left;
  const uint32_t pixel = m_surface->GetPixel(x, y);
  // 32-bit pixels are tested by their top byte. Other depths are compared with the sprite's key,
  // or with the surface's key when the sprite's is -1.
  if (m_surface->GetBitsPerPixel() == 32) return (pixel >> 24) > 0;
  const int key = m_colorKey == -1 ? m_surface->GetColorKey() : m_colorKey;
  return static_cast<int>(pixel) != key;
}

bool CxSprite::HitTestPoint(const CxPoint& parentPoint, bool pixelExact) {
  if (!GetRect().Contains(parentPoint)) return false;
  if (!pixelExact) return true;
  // Without a key and without 32-bit pixels, every pixel inside the rectangle counts as opaque.
  if (m_colorKey == -1 && (!m_surface || m_surface->GetBitsPerPixel() != 32)) return true;
  const CxPoint local = ParentToLocal(parentPoint);
  return IsOpaqueAt(local.x, local.y);
}

CxDisplayObject* CxSprite::HitTest(const CxPoint& screenPoint, uint32_t mask) {
  if (!(m_spriteFlags & kPixelExact)) return CxDisplayObject::HitTest(screenPoint, mask);
  const CxPoint parentPoint = GetParent() ? GetParent()->ScreenToLocal(screenPoint) : screenPoint;
  if (HitTestPoint(parentPoint, true)) return HitChildren(screenPoint, mask, AcceptsHit(mask) ? this : nullptr);
  if (IsClipped()) return nullptr;
  // Transparent here, but protruding children may still be hit.
  CxDisplayObject* hit = CxDisplayObject::HitTest(screenPoint, mask);
  // The base test can return this sprite on its rectangle alone. That result is dropped because
  // the pixel here was transparent.
  return hit == this ? nullptr : hit;
}

void CxSprite::DecodeMovieFrame() {
  if (!m_movie || !m_surface) return;
  CxDecodeRequest request;
  request.surface = m_surface;
  request.frame = m_frame;
  m_movie->DecodeFrame(&request);
  m_lastDecoded = m_frame;
}

int CxSprite::Draw(CxRenderTarget* target, const CxRect& clip) {
  if (clip.IsEmpty()) return m_error;
  // Movie frames are decoded only when the frame changed since the last decode.
  if (m_movie && m_frame != m_lastDecoded) DecodeMovieFrame();
  if (m_surface && target) {
    CxRect area = clip;
    // Unless the sprite is clipped, the picture is limited to the sprite's own size, while clip
    // stays whole for the children drawn below.
    if (!IsClipped()) CxRect::Intersect(CxRect::FromSize(0, 0, GetWidth(), GetHeight()), clip, &area);
    // Stretching needs both width and height to differ from the frame's. A sprite resized in one
    // direction only is drawn unscaled.
    const bool stretch = (GetFlags() & kStretch) && GetWidth() != m_frameSize.width &&
                         GetHeight() != m_frameSize.height && GetWidth() > 0 && GetHeight() > 0;
    if (stretch && !area.IsEmpty()) {
      // sx and sy map local pixels to frame pixels. A 64-pixel frame shown 128 wide gives sx 0.5,
      // so local columns 10 to 19 read frame columns 5 to 9.
      const float sx = static_cast<float>(m_frameSize.width) / static_cast<float>(GetWidth());
      const float sy = static_cast<float>(m_frameSize.height) / static_cast<float>(GetHeight());
      CxRect source{static_cast<int>(clip.left * sx + 0.5f) + m_frameRect.left,
                    static_cast<int>(clip.top * sy + 0.5f) + m_frameRect.top,
                    static_cast<int>((clip.right + 1) * sx - 0.5f) + m_frameRect.left,
                    static_cast<int>((clip.bottom + 1) * sy - 0.5f) + m_frameRect.top};
      const CxRect dest = LocalToScreen(clip);
      target->Draw(m_surface, &dest, &source, m_colorKey, &m_blitParams);
    } else {
      CxRect source = area;
      source.Offset(m_frameRect.left, m_frameRect.top);
      if (CxRect::Intersect(source, m_frameRect, &source)) {
        CxRect dest = source;
        dest.Offset(-m_frameRect.left, -m_frameRect.top);
        if (CxRect::Intersect(dest, clip, &dest)) {
          // Keep source and destination the same size after clipping.
          source = dest;
          source.Offset(m_frameRect.left, m_frameRect.top);
          const CxPoint at = LocalToScreen(CxPoint{dest.left, dest.top});
          target->DrawAt(m_surface, at.x, at.y, &source, m_colorKey, &m_blitParams);
        }
      }
    }
  }
  // Children are drawn after the picture, so they appear on top. This also runs when there is no
  // surface.
  DrawChildren(target, clip);
  return m_error;
}

int CxSprite::DrawFrame(CxDrawSurface* destination, const CxRect* destRect, int x, int y, const CxRect* sourceRect,
                        int colorKey, int frame) {
  if (!m_surface || !destination) return m_error;
  const bool wasVisible = IsVisible();
  SetFlag(kVisible, false);  // frame changes below must not redraw the screen
  const int oldFrame = m_frame;
  if (frame != -2) SetFrame(frame);
  if (m_movie && m_frame != m_lastDecoded) DecodeMovieFrame();
  CxRect source = m_frameRect;
  if (sourceRect) {
    CxRect relative = *sourceRect;
    relative.Offset(m_frameRect.left, m_frameRect.top);
    CxRect::Intersect(relative, m_frameRect, &source);
  }
  // -2 selects the sprite's own key. Any other value, including -1, goes to BlitTo as it is.
  const int key = colorKey == -2 ? m_colorKey : colorKey;
  if (!source.IsEmpty()) {
    if (destRect) m_surface->BlitTo(destination, destRect, &source, key, &m_blitParams);
    else m_surface->BlitTo(destination, x, y, &source, key, &m_blitParams);
  }
  // The frame is restored while the sprite is still marked invisible, so this call never triggers
  // a redraw.
  SetFrame(oldFrame);
  SetFlag(kVisible, wasVisible);
  return m_error;
}

int CxSprite::DrawFrameAt(CxDrawSurface* destination, int x, int y, const CxRect* sourceRect, int colorKey,
                          int frame) {
  return DrawFrame(destination, nullptr, x, y, sourceRect, colorKey, frame);
}

int CxSprite::DrawFrameInto(CxDrawSurface* destination, const CxRect* destRect, const CxRect* sourceRect,
                            int colorKey, int frame) {
  if (!destination) return m_error;
  CxRect dest;
  if (destRect) dest = *destRect;
  else destination->GetBounds(&dest);
  return DrawFrame(destination, &dest, 0, 0, sourceRect, colorKey, frame);
}
