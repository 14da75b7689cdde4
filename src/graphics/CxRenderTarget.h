#pragma once
// Abstract bases of everything drawable and everything drawn onto: a surface
// has a size; a render target accepts surfaces, lines and fills.
// Coordinates are the target's pixels; "value" is a raw pixel value of the target.

#include <cstdint>

#include "core/CxRect.h"

struct CxBlitParams;

class CxSurfaceBase {
public:
  virtual ~CxSurfaceBase() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};

class CxRenderTarget {
public:
  virtual ~CxRenderTarget() = default;
  /// Draws source with its top-left at (x, y); the size is the source
  /// rectangle's (the whole source when null). 16 when source is not a
  /// CxDrawSurface (or this target is none).
  virtual int DrawAt(CxSurfaceBase* source, int x, int y, const CxRect* sourceRect, int colorKey,
                     const CxBlitParams* params);
  /// Draws source into destRect, scaling when the sizes differ; null rectangles
  /// mean the whole source. Returns the source's error code, or 16 as above.
  virtual int Draw(CxSurfaceBase* source, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                   const CxBlitParams* params);
  /// Hooks around drawing, for screens; nothing on a plain surface.
  virtual void OnBeginDraw() {}
  virtual void OnEndDraw() {}
  virtual void OnBeginFill() {}
  virtual void OnEndFill() {}
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  /// Raw value nearest to the colour.
  virtual uint32_t MakeColor(int r, int g, int b) = 0;
  virtual void DrawLine(const CxPoint& from, const CxPoint& to, uint32_t value) {
    DrawLine(from.x, from.y, to.x, to.y, value);
  }
  /// End points included; pixels outside the target are skipped.
  virtual void DrawLine(int x1, int y1, int x2, int y2, uint32_t value) = 0;
  /// The rectangle clipped to the target; null fills everything.
  virtual void FillRect(const CxRect* rect, uint32_t value) = 0;
  /// A line mixed with what is there; opacity is clamped to 0…1.
  virtual void DrawLineBlended(int x1, int y1, int x2, int y2, uint32_t value, float opacity) = 0;
};
