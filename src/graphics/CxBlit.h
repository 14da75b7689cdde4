#pragma once
// The blitter's inside: a blit is checked and clipped by CxDrawSurface, then
// resolved once into a CxBlitJob and a row routine. Each formula has one
// general routine written for clarity; dedicated routines (scalar, SSE2,
// AVX2) cover the common depth pairs and must give the same bytes.

#include <cstdint>

#include "core/CxRect.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxPixelFormat.h"

/// Which routines may run: only the general ones, dedicated scalar ones, or
/// vector ones up to SSE2 or AVX2. The default is the best the processor has.
enum class CxBlitIsa : int { kGeneral = 0, kScalar = 1, kSse2 = 2, kAvx2 = 3 };

/// Caps the routines used from now on at isa (and at what the processor
/// offers); returns the previous setting. Tests and benchmarks use it to
/// compare the dedicated routines with the general ones.
CxBlitIsa ElkSetBlitIsa(CxBlitIsa isa);
CxBlitIsa ElkGetBlitIsa();
/// The best level this processor runs.
CxBlitIsa ElkBestBlitIsa();

/// The formula a blit follows; decided by the mode and, for the formulas
/// only the dedicated routines follow, by the depth pair.
enum class CxBlitFormula : uint8_t {
  kMode,         // the mode's own formula (float arithmetic, truncated)
  kIntBlend,     // mode 3 on a dedicated pair: (s·α + d·(255 − α)) / 256 at the destination's widths
  kIntBlendAdd,  // mode 9, 32→16: kIntBlend, then value/8, value2/8, value3/8 added
  kPal12Blend,   // mode 3, PAL12→16 without key: by the alpha nibble
  kKeyFill,      // mode 10, 8→16 with key: key pixels become value
  kReverseRows,  // mode 14, 24→16 without key: rows in reverse order
};

/// One resolved blit: views of both surfaces, the clipped rectangles and the
/// mode's arguments. s and d have the same size except in scaled blits.
/// The views start unset; whoever makes a job fills them.
struct CxBlitJob {
  CxPixelView src;
  CxPixelView dst;
  const CxPixelView* mask = nullptr;  // modes 17, 18
  CxRect s;
  CxRect d;
  int64_t key = -1;  // raw value skipped, −1 none
  int mode = 0;
  CxBlitFormula formula = CxBlitFormula::kMode;
  uint32_t value = 0;
  int value2 = 0;
  int value3 = 0;
  const uint16_t* table8to16 = nullptr;  // 8→16 into a plain 16-bit layout
  // Filled by ElkRunBlit for the dedicated routines.
  const uint32_t* srcArgb = nullptr;  // 8-bit source: palette entries as 0xFFRRGGBB
  CxLayout16 srcLayout{};
  CxLayout16 dstLayout{};
  ptrdiff_t srcStep = 0;  // bytes from one source row to the next (negative when reversed)
};

/// The routine a blit resolves to: rows first … first + rows − 1 (counted
/// from d.top); src and dst point at the first row's first pixel (at s.left
/// and d.left; below 8 bpp at the byte holding it). Rows step by srcStep and
/// the destination's pitch.
using CxBlitRowFn = void (*)(const CxBlitJob& job, const uint8_t* src, uint8_t* dst, int first, int rows);

/// Picks the formula for a job whose views, rectangles and mode are set.
CxBlitFormula ElkBlitFormula(const CxBlitJob& job);
/// The routine for every row of a same-size job at the current level; name
/// (when not null) receives a short description for tests and benchmarks.
CxBlitRowFn ElkResolveBlitRow(const CxBlitJob& job, const char** name = nullptr);
/// Runs a same-size job: rows 0 … height − 1 of d. Fills the job's prepared
/// fields first (the job is changed, not copied: blits of small sprites are
/// many and short).
void ElkRunBlit(CxBlitJob& job);
/// Runs a scaled job (modes 0 and 11 draw; others draw nothing).
void ElkRunScaledBlit(const CxBlitJob& job);

/// The general routine of every formula, one row.
void ElkBlitGeneralRow(const CxBlitJob& job, const uint8_t* src, uint8_t* dst, int row);

/// Whether a surface's pixels use a plain 16-bit layout (no palette table).
inline bool ElkIsPlain16(int format) {
  return format == kPixel555 || format == kPixel565 || format == kPixel556 || format == kPixel655 ||
         format == kPixelBgr1555 || format == kPixel4444;
}

// Row fills and the 16-bit blend toward a value, dispatched like the blits.
void ElkFillRow32(uint32_t* row, int count, uint32_t value);
/// rows rows of bytes bytes each (the ranges do not overlap).
void ElkCopyRows(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows);
/// rows rows of count pixels, pitch bytes apart (rows 4-byte aligned).
void ElkFillRect32(uint8_t* first, int pitch, int count, int rows, uint32_t value);
void ElkFillRow16(uint16_t* row, int count, uint16_t value);
/// Each channel c of the layout becomes (c·(256 − amount) + t·amount) / 256, amount 0–256.
void ElkBlendTowardRow16(uint16_t* row, int count, const CxLayout16& layout, uint32_t target, int amount);
void ElkBlendTowardRow16General(uint16_t* row, int count, const CxLayout16& layout, uint32_t target, int amount);

// Kernels of the vector levels (CxBlitSse2.cpp, CxBlitAvx2.cpp). Each handles
// a whole row including its tail and gives the general routine's bytes.
namespace elk_simd {
void Blend32Sse2(const uint32_t* s, uint32_t* d, int n, int64_t key);
void Blend32Avx2(const uint32_t* s, uint32_t* d, int n, int64_t key);
void Key32Sse2(const uint32_t* s, uint32_t* d, int n, uint32_t key);
void Key32Avx2(const uint32_t* s, uint32_t* d, int n, uint32_t key);
void Add32Sse2(const uint32_t* s, uint32_t* d, int n, int64_t key);
void Add32Avx2(const uint32_t* s, uint32_t* d, int n, int64_t key);
/// Equal 16-bit layouts: d = s & used, skipping s == key (key −1: none).
void Copy16Sse2(const uint16_t* s, uint16_t* d, int n, int64_t key, uint16_t used);
void Copy16Avx2(const uint16_t* s, uint16_t* d, int n, int64_t key, uint16_t used);
/// 32-bit source onto 565 (green6 true) or 555, integer blend, optional key.
void Blend32To16Sse2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6);
void Blend32To16Avx2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6);
/// Plain copies from 32 bits to 565 (green6) or 555, skipping key pixels
/// (key −1: none); alpha is dropped.
void Copy32To16Sse2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6);
void Copy32To16Avx2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6);
void CopyRowsSse2(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows);
void CopyRowsAvx2(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows);
void Fill32Sse2(uint8_t* first, int pitch, int n, int rows, uint32_t value);
void Fill32Avx2(uint8_t* first, int pitch, int n, int rows, uint32_t value);
void BlendToward16Sse2(uint16_t* row, int count, const CxLayout16& layout, uint32_t target, int amount);
}  // namespace elk_simd

// Per-pixel forms shared by the kernels' tails and the scalar level.
inline uint32_t ElkBlend32Pixel(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  const uint32_t ia = 255 - a;
  const uint32_t b = ((s & 0xFF) * a + (d & 0xFF) * ia) >> 8;
  const uint32_t g = (((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * ia) >> 8;
  const uint32_t r = (((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * ia) >> 8;
  const uint32_t oa = (255 * a + (d >> 24) * ia) >> 8;
  return (oa << 24) | (r << 16) | (g << 8) | b;
}

inline uint32_t ElkAdd32Pixel(uint32_t s, uint32_t d) {
  uint32_t out = s & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t sum = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF);
    out |= (sum > 255 ? 255 : sum) << shift;
  }
  return out;
}

/// 32-bit colour onto a 565 (green6) or 555 pixel by the integer blend.
/// One 32-bit pixel narrowed to 565 (green6) or 555, alpha dropped.
inline uint16_t ElkCopy32To16Pixel(uint32_t s, bool green6) {
  return green6 ? static_cast<uint16_t>(((s >> 8) & 0xF800) | ((s >> 5) & 0x07E0) | ((s >> 3) & 0x1F))
                : static_cast<uint16_t>(((s >> 9) & 0x7C00) | ((s >> 6) & 0x03E0) | ((s >> 3) & 0x1F));
}
inline uint16_t ElkBlend32To16Pixel(uint32_t s, uint16_t d, bool green6) {
  const uint32_t a = s >> 24;
  const int gBits = green6 ? 6 : 5;
  const int rShift = green6 ? 11 : 10;
  const uint32_t sr = ((s >> 16) & 0xFF) >> 3, sg = ((s >> 8) & 0xFF) >> (8 - gBits), sb = (s & 0xFF) >> 3;
  if (a == 0) return d;
  if (a == 255) return static_cast<uint16_t>((sr << rShift) | (sg << 5) | sb);
  const uint32_t ia = 255 - a;
  const uint32_t dr = (d >> rShift) & 31, dg = (d >> 5) & ((1u << gBits) - 1), db = d & 31;
  const uint32_t r = (sr * a + dr * ia) >> 8, g = (sg * a + dg * ia) >> 8, b = (sb * a + db * ia) >> 8;
  return static_cast<uint16_t>((r << rShift) | (g << 5) | b);
}
