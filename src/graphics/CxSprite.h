#pragma once
// A display object that shows a picture: a surface cut into equal-width
// frames laid side by side, or the frames of a movie decoded into the
// surface as they are shown, drawn with a colour key and blit parameters.
// The sprite owns its surface and movie driver unless they are borrowed.

#include <cstdint>
#include <memory>

#include "graphics/CxBlitParams.h"
#include "graphics/CxDisplayObject.h"

class CxDrawSurface;
class CxMoviePicture;

class CxSprite : public CxDisplayObject {
public:
  enum SpriteFlags : uint8_t { kPixelExact = 0x02 };

  CxSprite();
  /// Frees the surface (unless borrowed) first.
  ~CxSprite() override;

  CxDisplayObject* HitTest(const CxPoint& screenPoint, uint32_t mask) override;
  int Draw(CxRenderTarget* target, const CxRect& clip) override;

  /// Shares other's picture (borrowed: other or its owner must outlive the
  /// share), key, blit parameters and hit mode. A movie is borrowed with a
  /// surface of the sprite's own, so each sprite may show another frame.
  virtual void CopyFrom(const CxSprite& other);
  /// Takes surface, cut into frameCount frames. 13 "No image for Sprite"
  /// for a null surface.
  virtual int SetSurface(std::unique_ptr<CxDrawSurface> surface, int frameCount);
  /// The same for a surface the sprite shows without owning it: its owner
  /// keeps it alive until the sprite lets it go (FreeSurface or a new picture).
  int BorrowSurface(CxDrawSurface* surface, int frameCount);
  /// Loads a picture through the image filters, or opens a movie when a
  /// movie driver serves the name (frameCount is then the movie's): the
  /// surface is made by the driver, 32-bit movies with alpha draw with blit
  /// mode 3, and frame 0 is decoded at once. Errors: 1 when no surface can
  /// be made ("Could not create a surface for this sprite's movie driver"
  /// for a movie); a movie that cannot be opened gives the driver's code.
  virtual int Load(const char* fileName, int frameCount);
  /// A new blank surface of one frame. 1 when it cannot be made.
  virtual int CreateSurface(int width, int height, int bpp);
  /// Deletes the surface and the movie driver the sprite owns and lets
  /// borrowed ones go.
  virtual int FreeSurface();
  /// Hide, Detach, FreeSurface.
  virtual void Unload();
  CxDrawSurface* GetSurface() const { return m_surface; }
  /// The movie shown as the picture, or nullptr.
  CxMoviePicture* GetMovieDriver() const { return m_movie; }
  /// Driver flags handed to the movie opener when Load opens a movie.
  void SetMovieDriverFlags(int flags) { m_movieFlags = flags; }
  int GetMovieDriverFlags() const { return m_movieFlags; }
  /// The movie frame last decoded into the surface; −1 when none.
  int GetLastDecodedFrame() const { return m_lastDecoded; }
  /// Ignored unless n > 0 divides the surface width; ignored for movies.
  virtual int SetFrameCount(int n);
  /// The movie's frame count when the picture is a movie.
  virtual int GetFrameCount() const;
  /// Taken modulo the frame count (−1 is the last frame). A movie frame is
  /// decoded when it is drawn.
  virtual int SetFrame(int frame);
  virtual int GetFrame() const { return m_frame; }
  void NextFrame() { SetFrame(m_frame + 1); }
  void PrevFrame() { SetFrame(m_frame - 1); }
  void ReplaceColor(uint32_t oldValue, uint32_t newValue);
  void SwapColors(uint32_t a, uint32_t b);
  // Not for movies (their frames are decoded afresh).
  void FlipFrameVertical(int frame);
  void MirrorFrame(int frame);
  void FlipSurfaceVertical();
  void MirrorAllFrames();
  void SetBlitMode(int mode) { m_blitParams.mode = mode; }
  int GetBlitMode() const { return m_blitParams.mode; }
  /// nullptr clears all four fields.
  void SetBlitParams(const CxBlitParams* params);
  void GetBlitParams(CxBlitParams* out) const { *out = m_blitParams; }
  /// Inside the rectangle (parent coordinates) and, when pixelExact, opaque there.
  virtual bool HitTestPoint(const CxPoint& parentPoint, bool pixelExact);
  /// Local point on an opaque pixel of the current frame.
  virtual bool IsOpaqueAt(int x, int y);
  /// Draws one frame at (x, y) of destination without touching the screen.
  /// −2 for the colour key or frame means the sprite's own.
  virtual int DrawFrameAt(CxDrawSurface* destination, int x, int y, const CxRect* sourceRect, int colorKey, int frame);
  /// The same into a destination rectangle (nullptr: all of it), scaling.
  virtual int DrawFrameInto(CxDrawSurface* destination, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                            int frame);

  /// A number that stands for this sprite in scripts; stays valid while the
  /// sprite lives. FromHandle gives nullptr for numbers that name no live
  /// sprite, so a stale or made-up number from a script is refused.
  uint32_t GetHandle();
  static CxSprite* FromHandle(uint32_t handle);

  void SetColorKey(int key) { m_colorKey = key; }
  int GetColorKey() const { return m_colorKey; }
  /// The surface's raw value at point becomes the colour key.
  void SetTransparentPixelAt(const CxPoint& point);
  const CxRect& GetFrameRect() const { return m_frameRect; }
  CxSize GetFrameSize() const { return m_frameSize; }
  uint8_t GetSpriteFlags() const { return m_spriteFlags; }
  void SetSpriteFlag(uint8_t flag, bool on) {
    m_spriteFlags = on ? (m_spriteFlags | flag) : (m_spriteFlags & ~flag);
  }

private:
  CxRect CellRect(int frame) const;
  /// One frame into destRect (scaled), or at (x, y) when destRect is nullptr.
  int DrawFrame(CxDrawSurface* destination, const CxRect* destRect, int x, int y, const CxRect* sourceRect,
                int colorKey, int frame);

  CxBlitParams m_blitParams;
  CxRect m_frameRect;
  CxSize m_frameSize;
  /// Decodes the current movie frame into the surface.
  void DecodeMovieFrame();

  /// Shows m_surface (set by the caller) cut into frameCount frames.
  int PlaceSurface(int frameCount);

  std::unique_ptr<CxDrawSurface> m_ownedSurface;
  // The surface shown: m_ownedSurface, or one borrowed from the sprite (or
  // state) that owns it.
  CxDrawSurface* m_surface = nullptr;
  std::unique_ptr<CxMoviePicture> m_ownedMovie;
  // The movie shown: m_ownedMovie, or another sprite's borrowed by CopyFrom.
  CxMoviePicture* m_movie = nullptr;
  int m_movieFlags = 0;
  int m_lastDecoded = -1;
  int m_colorKey = -1;
  int m_frameCount = 1;
  int m_frame = 0;
  uint32_t m_handle = 0;
  uint8_t m_spriteFlags = 0;
};
