#pragma once
// The software pixel surface: a bitmap of 1–32 bits per pixel with its own
// palette, 16-bit layout, colour key and name, and the one blitter that
// converts, keys, clips, scales and combines pixels by blit mode.
//
// Raw values and layouts: see graphics/CxPixelFormat.h. Rectangles have
// inclusive edges. Operations returning int return the surface's error code
// afterwards and do nothing while it is non-zero; pixel work happens under
// Lock/Unlock and is skipped when the buffer cannot be had.

#include <cstdint>
#include <memory>

#include "core/CxCachedObject.h"
#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxRect.h"
#include "core/CxString.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxPixelFormat.h"
#include "graphics/CxRenderTarget.h"

class CxDrawSurface;

/// Load and Save go through the image filters; they install these.
using CxImageIoFn = int (*)(CxDrawSurface* surface, const char* fileName, int flags);

class CxDrawSurface : public CxSurfaceBase, public CxRenderTarget, public CxError, public CxObject, public CxCachedObject {
public:
  CxDrawSurface();
  ~CxDrawSurface() override;

  int GetWidth() const override { return m_width; }
  int GetHeight() const override { return m_height; }
  virtual void Assign(const CxDrawSurface& other);
  virtual void CopyFrom(const CxDrawSurface& other);
  /// pitch −1: width × bpp / 8 rounded up; bits non-null: borrowed buffer of
  /// at least height × pitch bytes. Errors: 16 bad size, depth or pitch;
  /// 1 "Unable to allocate %ld bytes for m_pBits" (also when the size overflows).
  virtual int Create(int width, int height, int bpp, int pitch = -1, uint8_t* bits = nullptr, int format = 0);
  virtual int Destroy();
  /// A new surface holding a copy of rect (null: everything).
  virtual std::unique_ptr<CxDrawSurface> CreateSurface(const CxRect* rect);
  virtual int Load(const char* fileName, int flags);
  virtual int Save(const char* fileName, int flags);
  virtual uint8_t* GetBits() { return m_pBits; }
  virtual uint8_t* GetPixelAddress(const CxPoint& p) { return GetPixelAddress(p.x, p.y); }
  /// No bounds check.
  virtual uint8_t* GetPixelAddress(int x, int y);
  virtual CxSize GetSize() const { return CxSize{m_width, m_height}; }
  virtual void GetBounds(CxRect* rect) const { *rect = CxRect{0, 0, m_width - 1, m_height - 1}; }
  virtual int GetBitsPerPixel() const { return m_bpp; }
  virtual int GetPitch() const { return m_pitch; }
  virtual int ConvertFormat(int bpp, int format);
  virtual int ConvertPixelFormat16(int format);
  virtual int MatchScreenFormat();
  virtual int Compact();
  virtual uint8_t GetRedBits() const { return m_redBits; }
  virtual uint8_t GetGreenBits() const { return m_greenBits; }
  virtual uint8_t GetBlueBits() const { return m_blueBits; }
  virtual uint8_t GetAlphaBits() const { return m_alphaBits; }
  virtual int DrawTo(CxRenderTarget* target, int x, int y, const CxRect* sourceRect, int colorKey,
                     const CxBlitParams* params);
  virtual int DrawTo(CxRenderTarget* target, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                     const CxBlitParams* params);
  /// The source rectangle's size at (x, y). Goes straight to the blitter,
  /// not through the rectangle form (small sprites are drawn this way).
  virtual int BlitTo(CxDrawSurface* dest, int x, int y, const CxRect* sourceRect, int colorKey,
                     const CxBlitParams* params);
  /// The blitter. colorKey −1 takes this surface's key. Clips destRect to the
  /// destination and sourceRect to this surface; differing sizes scale (modes
  /// 0 and 11 only). Returns this surface's error code.
  virtual int BlitTo(CxDrawSurface* dest, const CxRect* destRect, const CxRect* sourceRect, int colorKey,
                     const CxBlitParams* params);
  /// Copies pitch × height bytes into other's buffer; 16 when other's is smaller.
  virtual int CopyBitsTo(CxDrawSurface* other);
  virtual int Blur(int passes, const CxRect* rect);
  virtual int Darken(int amount, const CxRect* rect);
  virtual int Brighten(int amount, const CxRect* rect);
  virtual int SetAlpha(int alpha, const CxRect* rect);
  virtual int ScaleAlpha(float factor, const CxRect* rect);
  /// 16 bpp: each channel moves toward value's by amount / 256 (amount 0–256).
  virtual int BlendToward(uint32_t value, int amount, const CxRect* rect);
  virtual uint32_t GetPixel(const CxPoint& p) { return GetPixel(p.x, p.y); }
  /// 0 outside the surface.
  virtual uint32_t GetPixel(int x, int y);
  virtual uint8_t GetRed(int x, int y);
  virtual uint8_t GetGreen(int x, int y);
  virtual uint8_t GetBlue(int x, int y);
  virtual void SetPixelColor(int x, int y, uint32_t argb);
  virtual void SetPixel(int x, int y, uint32_t value);
  virtual void SetPixel(const CxPoint& p, uint32_t value) { SetPixel(p.x, p.y, value); }
  virtual void DrawCircle(const CxPoint& p, int radius, uint32_t value) { DrawCircle(p.x, p.y, radius, value); }
  virtual void DrawCircle(int x, int y, int radius, uint32_t value);
  virtual void DrawLineColor(int x1, int y1, int x2, int y2, uint32_t argb);
  virtual void FillCircle(const CxPoint& p, int radius, uint32_t value) { FillCircle(p.x, p.y, radius, value); }
  virtual void FillCircle(int x, int y, int radius, uint32_t value);
  virtual void DrawRectColor(const CxRect& rect, uint32_t argb);
  virtual void DrawRect(const CxRect& rect, uint32_t value);
  virtual void FillRectColor(const CxRect& rect, uint32_t argb);
  virtual void FloodFill(int x, int y, uint32_t value);
  virtual int ReplaceColor(uint32_t oldValue, uint32_t newValue);
  virtual int SwapColors(uint32_t a, uint32_t b);
  virtual int MirrorHorizontal(const CxRect* rect);
  virtual int FlipVertical(const CxRect* rect);
  /// Quarter turns clockwise (0, 90, 180, 270 modulo 360); other angles do nothing.
  virtual int Rotate(int degrees);
  /// Rotates every row right by pixels (left when negative), wrapping around.
  virtual void ScrollHorizontal(int pixels);
  virtual void ScrollHorizontalBack(int pixels) { ScrollHorizontal(-pixels); }
  /// Rotates the rows down by rows (modulo the height); nothing when suppress != 0.
  virtual void ScrollVertical(int rows, int suppress);
  virtual void ScrollVerticalBack(int rows, int suppress) { ScrollVertical(-rows, suppress); }
  virtual void SetTag(uint32_t bits) { m_tag = bits & kTagMask; }
  virtual uint32_t GetTag() const { return m_tag; }
  virtual bool HasTag(uint32_t bits) const { return (m_tag & bits) == (bits & kTagMask); }
  virtual bool IsCreated() const { return (m_flags & kCreated) != 0; }
  virtual void SetUserValue(int value) { m_userValue = value; }
  virtual int GetUserValue() const { return m_userValue; }
  virtual void SetColorKey(int value) { m_colorKey = value; }
  virtual int GetColorKey() const { return m_colorKey; }
  /// Sets the code and channel widths without touching pixels; 0 resolves.
  virtual void SetPixelFormat(int code);
  virtual int GetPixelFormat() const { return m_pixelFormat; }
  virtual void SetExternalBits(bool external);
  virtual bool HasExternalBits() const { return (m_flags & kExternalBits) != 0; }
  virtual void SetName(const char* name) { m_name = name; }
  virtual void GetName(CxString* out) const { *out = m_name; }
  virtual const char* GetName() const { return m_name.c_str(); }
  // Raw setters: no reallocation. Pixel operations refuse a surface whose
  // fields no longer fit its buffer.
  virtual void SetPitch(int pitch) { m_pitch = pitch; }
  virtual void SetBitsPerPixel(int bpp) { m_bpp = bpp; }
  virtual void SetWidth(int width) { m_width = width; }
  virtual void SetHeight(int height) { m_height = height; }
  /// Hands the surface someone else's buffer: its own is freed and the
  /// buffer is treated as external (never freed or swapped).
  virtual void SetBits(uint8_t* bits) {
    if (!HasExternalBits()) FreeCached();
    m_pBits = bits;
    m_flags |= kExternalBits;
  }
  /// Copies count bytes (at most 768) into the palette; 16 beyond.
  virtual int SetPalette(const uint8_t* bytes, int count);
  virtual const uint8_t* GetPalette() const { return m_palette; }
  virtual void SetPalette(const uint8_t* bytes) { SetPalette(bytes, 768); }
  virtual void RemapToPalette(const uint8_t* palette);
  /// Reduces the colours to at most maxColors entries written into palette
  /// (768 bytes); returns the number of colours.
  virtual int BuildPalette(uint8_t* palette, bool reserveSystemColors, int maxColors);
  virtual uint32_t MakeColor(int a, int r, int g, int b);
  virtual uint32_t MakeColor(uint32_t argb);
  uint32_t MakeColor(int r, int g, int b) override { return MakeColor(0xFF, r, g, b); }
  /// The value's colour as 0xAARRGGBB.
  virtual uint32_t GetColor(uint32_t value) const;
  virtual void SplitColor(uint32_t value, uint8_t* a, uint8_t* r, uint8_t* g, uint8_t* b) const;
  /// 16 (and 0) for an index beyond the palette.
  virtual uint16_t PaletteEntryTo16(int index);
  virtual int Build8To16Table(int format);
  virtual void Free8To16Table();
  virtual int CountColors();
  virtual int CountPixels(uint32_t value);
  /// Scans rows from *y down, each from column *x right; stores the first match.
  virtual bool FindPixel(uint32_t value, int* x, int* y);

  // CxRenderTarget
  void DrawLine(int x1, int y1, int x2, int y2, uint32_t value) override;
  using CxRenderTarget::DrawLine;
  void FillRect(const CxRect* rect, uint32_t value) override;
  void DrawLineBlended(int x1, int y1, int x2, int y2, uint32_t value, float opacity) override;

  // The pixel buffer is cached data (core/CxCachedObject): while unlocked
  // the memory manager may swap it to a file; Lock brings it back.
  /// Counts a lock and makes the buffer present; IsLoaded tells whether it is.
  virtual void Lock() {
    LockCached();
    // Bringing the buffer back, and now and then the use stamp, needs the
    // memory manager's lock; a present buffer is used as it is.
    if ((m_flags & (kExternalBits | kCreated)) == kCreated && (!IsResident() || !m_pBits || (++m_touches & 31) == 0))
      m_pBits = static_cast<uint8_t*>(UseCached());
  }
  virtual void Unlock() { UnlockCached(); }
  virtual bool IsLoaded() const { return HasExternalBits() ? m_pBits != nullptr : m_pBits && IsResident(); }
  virtual bool HasBackingFile() const { return !GetSwapPath().empty(); }
  /// Writes the buffer to a backing file and frees it (false when locked,
  /// external or not written); the next Lock reads it back.
  virtual bool Purge();

  /// The 12-bit colour table of PAL12 surfaces (kTable12Capacity entries, size used).
  const uint16_t* GetTable12() const { return m_table12.get(); }
  int GetTable12Size() const { return m_table12Size; }
  /// Replaces the 12-bit colour table (at most kTable12Capacity entries).
  void SetTable12(const uint16_t* entries, int count);
  void SetMinimumAllocation(int bytes) { m_minAllocation = bytes; }
  int GetAllocatedSize() const { return static_cast<int>(GetCachedSize()); }
  /// The 8-to-16 table and the format it was built for (−1 none).
  const uint16_t* Get8To16Table() const { return m_table8to16.get(); }
  int Get8To16Format() const { return m_table8to16Format; }

  /// How the surface's pixels are seen by the pixel routines.
  CxPixelView View() const {
    CxPixelView v;
    FillView(&v);
    return v;
  }
  void FillView(CxPixelView* v) const {
    v->bits = m_pBits;
    v->width = m_width;
    v->height = m_height;
    v->pitch = m_pitch;
    v->bpp = m_bpp;
    v->format = m_pixelFormat;
    v->colorKey = m_colorKey;
    v->palette = m_palette;
    v->table12 = m_table12.get();
    v->table12Size = m_table12Size;
  }
  /// Whether the fields describe a buffer the surface can touch.
  bool PixelsUsable() const {
    if (!m_pBits || m_width <= 0 || m_height <= 0) return false;
    constexpr uint64_t kDepths = (1ull << 1) | (1ull << 2) | (1ull << 4) | (1ull << 8) | (1ull << 16) | (1ull << 24) | (1ull << 32);
    if (m_bpp < 0 || m_bpp > 32 || !((kDepths >> m_bpp) & 1)) return false;
    if (m_pitch < (int64_t{m_width} * m_bpp + 7) / 8) return false;
    // An external buffer's owner vouches for its size.
    return HasExternalBits() || int64_t{m_pitch} * m_height <= static_cast<int64_t>(GetCachedSize());
  }

  /// The image filters' hooks; null restores "no filter".
  static void SetImageIo(CxImageIoFn load, CxImageIoFn save);
  static void GetImageIo(CxImageIoFn* load, CxImageIoFn* save);
  /// The default palette: a grey ramp with the twenty system colours.
  static const uint8_t* DefaultPalette();

private:
  friend class CxSurfaceLock;
  enum : uint8_t { kExternalBits = 1, kCreated = 2 };
  static constexpr uint32_t kTagMask = 0x3FFFFFFF;

  bool ClipRect(const CxRect* rect, CxRect* out) const;
  /// The blitter behind both BlitTo forms; the destination rectangle comes
  /// as 64-bit edges (a null destination rect: the source's bounds).
  int Blit(CxDrawSurface* dest, bool hasDest, int64_t dl, int64_t dt, int64_t dr, int64_t db, const CxRect* sourceRect,
           int colorKey, const CxBlitParams* params);
  bool AllocateBits(int64_t size);
  void Put(int x, int y, uint32_t value);
  void HorizontalSpan(int x1, int x2, int y, uint32_t value);
  int BuildTable12From(const CxDrawSurface& source);

  CxString m_name;
  std::unique_ptr<uint16_t[]> m_table12;
  int m_table12Size = 0;
  uint8_t m_palette[768];
  std::unique_ptr<uint16_t[]> m_table8to16;
  int m_table8to16Format = -1;
  uint8_t* m_pBits = nullptr;  // the cached data, or borrowed with kExternalBits
  int m_minAllocation = 0;
  int m_userValue = 0;
  int m_width = 0;
  int m_height = 0;
  int m_bpp = 0;
  int m_pitch = 0;
  int m_colorKey = -1;
  uint8_t m_pixelFormat = 0;
  uint8_t m_alphaBits = 0;
  uint8_t m_redBits = 0;
  uint8_t m_greenBits = 0;
  uint8_t m_blueBits = 0;
  uint32_t m_tag = 0;
  uint8_t m_flags = 0;
  uint8_t m_touches = 0;  // locks since the last use stamp
};

/// Locks a surface for a scope; ok() tells whether its pixels may be touched.
class CxSurfaceLock {
public:
  explicit CxSurfaceLock(CxDrawSurface* surface) : m_surface(surface) {
    m_surface->Lock();
    m_ok = m_surface->m_pBits && (m_surface->m_flags & CxDrawSurface::kExternalBits ? true : m_surface->IsResident()) &&
           m_surface->PixelsUsable();
  }
  ~CxSurfaceLock() { m_surface->Unlock(); }
  CxSurfaceLock(const CxSurfaceLock&) = delete;
  CxSurfaceLock& operator=(const CxSurfaceLock&) = delete;
  bool ok() const { return m_ok; }

private:
  CxDrawSurface* m_surface;
  bool m_ok;
};

/// Makes a surface through the installed factory (plain CxDrawSurface by default).
std::unique_ptr<CxDrawSurface> ElkNewDrawSurface();
using CxDrawSurfaceFactory = std::unique_ptr<CxDrawSurface> (*)();
void ElkSetDrawSurfaceFactory(CxDrawSurfaceFactory factory);
