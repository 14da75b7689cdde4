#pragma once
// Pixel layouts and the conversions between raw pixel values and colours,
// shared by the surface operations and every blit routine.
//
// Raw values: palette index (1–8 bpp), the 16-bit word (16), 0x00BBGGRR (24,
// first byte in memory is blue), 0xAARRGGBB (32, little-endian B, G, R, A).
// Colours (CxArgb) always carry 8-bit channels; narrower channels are widened
// by shifting left and narrowed by shifting right.

#include <cstddef>
#include <cstdint>

/// Pixel format codes of a surface.
enum CxPixelFormatCode : int {
  kPixelAuto = 0,
  kPixel555 = 1,
  kPixel565 = 2,
  kPixel556 = 3,
  kPixel655 = 4,
  kPixel888 = 5,
  kPixel4444 = 6,
  kPixelIndexed = 7,
  kPixelBgr1555 = 8,  // red lowest; bit 15 set by MakeColor and conversions
  kPixelPal12 = 9,    // bits 12–15 alpha, 0–11 index into the 12-bit colour table
};

/// The engine-wide screen pixel format (1–4, 0 on a 24/32-bit display).
int ElkGetScreenPixelFormat();
void ElkSetScreenPixelFormat(int code);
/// Whether 64-bit packed integer instructions are available (always on x86-64).
bool ElkHasPackedIntegers();

/// One colour with 8-bit channels.
struct CxArgb {
  int a = 255;
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const CxArgb& x, const CxArgb& y) {
    return x.a == y.a && x.r == y.r && x.g == y.g && x.b == y.b;
  }
};

/// Where each channel of a 16-bit layout sits (width 0 = absent).
struct CxLayout16 {
  uint8_t aShift, aBits, rShift, rBits, gShift, gBits, bShift, bBits;
};

/// Channel widths (a, r, g, b) of a format at a depth; code 0 must already be resolved.
void ElkChannelBits(int code, int bpp, uint8_t out[4]);
/// Resolves the automatic code: 7 up to 8 bpp, the screen's (or 555) at 16, 888 above.
int ElkResolvePixelFormat(int code, int bpp);
/// The 16-bit layout of a format; unknown codes read as 555, PAL12 as its colour table's layout.
CxLayout16 ElkLayout16(int code);
/// Layout of the 12-bit colour table's entries: 565 when the screen is 565, else 555.
CxLayout16 ElkPal12TableLayout();

/// A surface's pixels as the blit and pixel routines see them (borrowed
/// pointers). A plain record without initialisers: blits fill one per call
/// in place, and copying or clearing it showed in the cost of small blits.
struct CxPixelView {
  uint8_t* bits;
  int width;
  int height;
  int pitch;
  int bpp;
  int format;
  int colorKey;                // −1 none
  const uint8_t* palette;      // 768 bytes, entries R, G, B
  const uint16_t* table12;     // kTable12Capacity entries, or null
  int table12Size;
};

constexpr int kTable12Capacity = 4096;

/// Raw value at (x, y); no bounds check.
uint32_t ElkReadRaw(const CxPixelView& view, int x, int y);
/// Stores a raw value at (x, y), cut to the depth; no bounds check.
void ElkWriteRaw(const CxPixelView& view, int x, int y, uint32_t raw);
/// Colour of a raw value (alpha 255 for layouts without alpha).
CxArgb ElkDecode(const CxPixelView& view, uint32_t raw);
/// Raw value of a colour: nearest palette entry up to 8 bpp, nearest table entry
/// for PAL12, else the channels narrowed and packed (code 8 without bit 15).
uint32_t ElkEncode(const CxPixelView& view, const CxArgb& colour);

/// Lowest-index palette entry nearest to (r, g, b) by squared distance among count entries.
int ElkNearestPaletteIndex(const uint8_t* palette, int count, int r, int g, int b);
/// Nearest used entry of a 12-bit colour table, compared on 5-bit channels.
int ElkNearestTable12Index(const uint16_t* table, int size, int r, int g, int b);

/// Packs narrowed channel values into a 16-bit layout (no widening or narrowing).
inline uint32_t ElkPackFields(const CxLayout16& l, int a, int r, int g, int b) {
  return (static_cast<uint32_t>(a) << l.aShift) | (static_cast<uint32_t>(r) << l.rShift) |
         (static_cast<uint32_t>(g) << l.gShift) | (static_cast<uint32_t>(b) << l.bShift);
}
inline int ElkField(uint32_t raw, int shift, int bits) {
  return bits ? static_cast<int>((raw >> shift) & ((1u << bits) - 1)) : 0;
}
