/*
 * Runs pixel-format conversion and blending blits one destination row at a time. ElkRunBlit first
 * prepares per-job data: the source palette as ARGB, the 16-bit layouts and the source row step.
 * ElkResolveBlitRow then picks a row function: a SIMD kernel, a dedicated scalar template, or the
 * general routine that decodes each pixel. Every picker and the general routine switch on
 * job.formula, the class that ElkBlitFormula derives from the mode, the depths, the key and the
 * sizes. ElkRunScaledBlit draws nearest-sample scaled copies and fills. The shared g_isa caps
 * which instruction set any path may use. The file ends with fill, row-copy and blend-toward
 * helpers.
 */
#include "graphics/CxBlit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Runs once during static initialisation. On x86-64 builds with GCC or Clang the level is AVX2
// when the CPU reports it and SSE2 otherwise, since SSE2 is part of the x86-64 baseline. Other
// builds get the scalar level.
CxBlitIsa DetectIsa() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return CxBlitIsa::kAvx2;
  return CxBlitIsa::kSse2;
#else
  return CxBlitIsa::kScalar;
#endif
}

const CxBlitIsa g_bestIsa = DetectIsa();
// The active level starts at the detected best; ElkSetBlitIsa can only lower it.
CxBlitIsa g_isa = g_bestIsa;

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Truncates toward zero, then clamps: 254.9 gives 254 and −3.2 gives 0.
inline int Trunc(float v) { return Clamp255(static_cast<int>(v)); }

// ---------------------------------------------------------------------------
// General routine: one pixel at a time, decoded to 8-bit channels.

inline const uint8_t* MaskRowPixel(const CxBlitJob& j, int x, int y, uint32_t* raw) {
  // The mask is indexed with destination coordinates, and a pixel outside it fails.
  if (!j.mask || !j.mask->bits || x < 0 || y < 0 || x >= j.mask->width || y >= j.mask->height) return nullptr;
  *raw = ElkReadRaw(*j.mask, x, y);
  return j.mask->bits;
}

/// Whether the mask lets the pixel at destination (x, y) through.
bool MaskPasses(const CxBlitJob& j, int x, int y, uint32_t* maskRaw) {
  if (!MaskRowPixel(j, x, y, maskRaw)) return false;
  // A mask without a key passes every pixel inside it. With a key, only pixels whose raw value
  // differs from the key pass.
  return j.mask->colorKey == -1 || *maskRaw != static_cast<uint32_t>(j.mask->colorKey);
}

/// Destination channel widths used by the integer blend: a, r, g, b.
void BlendWidths(const CxPixelView& dst, int w[4]) {
  // For 16-bit formats that are neither plain nor pal12, the channel bits reported by
  // ElkChannelBits are replaced by the layout's own field widths. Depths other than 16 use 8 bits
  // per colour channel, with an alpha channel only at 32 bpp.
  if (dst.bpp == 16) {
    uint8_t bits[4];
    ElkChannelBits(dst.format, 16, bits);
    for (int i = 0; i < 4; ++i) w[i] = bits[i];
    if (!ElkIsPlain16(dst.format) && dst.format != kPixelPal12) {
      const CxLayout16 l = ElkLayout16(dst.format);
      w[0] = l.aBits, w[1] = l.rBits, w[2] = l.gBits, w[3] = l.bBits;
    }
    return;
  }
  w[0] = dst.bpp == 32 ? 8 : 0;
  w[1] = w[2] = w[3] = 8;
}

/// Writes channel values already at the widths w into the destination.
void PutFields(const CxPixelView& dst, int x, int y, const int w[4], int a, int r, int g, int b) {
  if (dst.bpp == 16 && dst.format != kPixelPal12) {
    ElkWriteRaw(dst, x, y, ElkPackFields(ElkLayout16(dst.format), a, r, g, b));
    return;
  }
  CxArgb c;
  // Fields are widened back by a left shift, so a 5-bit 31 becomes 248. A destination without
  // alpha receives 255.
  c.a = w[0] ? a << (8 - w[0]) : 255;
  c.r = r << (8 - w[1]), c.g = g << (8 - w[2]), c.b = b << (8 - w[3]);
  ElkWriteRaw(dst, x, y, ElkEncode(dst, c));
}

/// (s·α + d·(255 − α)) / 256 per channel at the destination's widths; the
/// alpha channel, where the destination has one, blends toward its maximum.
void IntBlendFields(const CxBlitJob& j, const CxArgb& s, int x, int y, int out[4]) {
  int w[4];
  BlendWidths(j.dst, w);
  const CxArgb d = ElkDecode(j.dst, ElkReadRaw(j.dst, x, y));
  const int a = s.a, ia = 255 - s.a;
  // With a 5-bit red, a source red of 255, a destination red of 0 and alpha 128, the result is 31
  // × 128 / 256 = 15. Because the sum is divided by 256, alpha 255 would give only 30, but opaque
  // pixels never reach this function from GeneralIntBlend.
  out[0] = w[0] ? (((1 << w[0]) - 1) * a + (d.a >> (8 - w[0])) * ia) / 256 : 0;
  out[1] = ((s.r >> (8 - w[1])) * a + (d.r >> (8 - w[1])) * ia) / 256;
  out[2] = ((s.g >> (8 - w[2])) * a + (d.g >> (8 - w[2])) * ia) / 256;
  out[3] = ((s.b >> (8 - w[3])) * a + (d.b >> (8 - w[3])) * ia) / 256;
}

void GeneralIntBlend(const CxBlitJob& j, const CxArgb& s, int x, int y) {
  // Fully transparent source pixels leave the destination as it is. Opaque ones are encoded
  // directly, without the /256 arithmetic.
  if (s.a == 0) return;
  if (s.a == 255) {
    ElkWriteRaw(j.dst, x, y, ElkEncode(j.dst, s));
    return;
  }
  int w[4], f[4];
  BlendWidths(j.dst, w);
  IntBlendFields(j, s, x, y, f);
  PutFields(j.dst, x, y, w, f[0], f[1], f[2], f[3]);
}

void GeneralIntBlendAdd(const CxBlitJob& j, const CxArgb& s, int x, int y) {
  if (s.a == 0) return;
  int w[4], f[4];
  BlendWidths(j.dst, w);
  if (s.a == 255) {
    f[0] = w[0] ? s.a >> (8 - w[0]) : 0;
    f[1] = s.r >> (8 - w[1]), f[2] = s.g >> (8 - w[2]), f[3] = s.b >> (8 - w[3]);
  } else {
    IntBlendFields(j, s, x, y, f);
  }
  // The offsets are value, value2 and value3 divided by 8, added to r, g and b at the
  // destination's widths, and clamped to each field's maximum. For example, value 80 adds 10 to a
  // 5-bit red.
  const int add[3] = {static_cast<int>(j.value) / 8, j.value2 / 8, j.value3 / 8};
  for (int c = 0; c < 3; ++c) f[c + 1] = std::clamp(f[c + 1] + add[c], 0, (1 << w[c + 1]) - 1);
  PutFields(j.dst, x, y, w, f[0], f[1], f[2], f[3]);
}

void GeneralPal12Blend(const CxBlitJob& j, uint32_t raw, int x, int y) {
  // The top 4 bits of the pal12 raw value are its alpha, 0..15. Alpha 0 skips the pixel, 15 copies
  // it, and other values weight the source by a and the destination by 15 − a, divided by 16. With
  // a = 8, source red 255 and destination 0 at 5 bits, the result is 31 × 8 / 16 = 15.
  const int a = static_cast<int>((raw >> 12) & 15);
  if (a == 0) return;
  const CxArgb t = ElkDecode(j.src, raw);
  if (a == 15) {
    ElkWriteRaw(j.dst, x, y, ElkEncode(j.dst, t));
    return;
  }
  int w[4];
  BlendWidths(j.dst, w);
  const CxArgb d = ElkDecode(j.dst, ElkReadRaw(j.dst, x, y));
  auto mix = [&](int tv, int dv, int width) { return ((tv >> (8 - width)) * a + (dv >> (8 - width)) * (15 - a)) / 16; };
  const int oa = w[0] ? (((1 << w[0]) - 1) * a + (d.a >> (8 - w[0])) * (15 - a)) / 16 : 0;
  PutFields(j.dst, x, y, w, oa, mix(t.r, d.r, w[1]), mix(t.g, d.g, w[2]), mix(t.b, d.b, w[3]));
}

/// The float formulas of the numbered modes. Returns false when nothing is written.
bool ModeColour(const CxBlitJob& j, int mode, CxArgb s, int x, int y, CxArgb* out) {
  // The destination is decoded only by the cases that call this, so modes that ignore it never
  // read it.
  auto dest = [&] { return ElkDecode(j.dst, ElkReadRaw(j.dst, x, y)); };
  // value is clamped to 0..255 before the *Value modes use it as an alpha.
  const int value = Clamp255(static_cast<int>(j.value));
  CxArgb o = s;
  switch (mode) {
    case kBlitAverage: {
      const CxArgb d = dest();
      o.r = Trunc(0.5f * d.r + 0.5f * s.r), o.g = Trunc(0.5f * d.g + 0.5f * s.g), o.b = Trunc(0.5f * d.b + 0.5f * s.b);
      break;
    }
    // The *Value variant replaces both the source alpha and the output alpha with value, then
    // blends exactly like kBlitAlpha.
    case kBlitAlphaValue:
      s.a = value;
      o.a = value;
      [[fallthrough]];
    case kBlitAlpha: {
      const CxArgb d = dest();
      const float a = s.a / 255.0f;
      o.r = Trunc(d.r * (1 - a) + s.r * a), o.g = Trunc(d.g * (1 - a) + s.g * a), o.b = Trunc(d.b * (1 - a) + s.b * a);
      break;
    }
    case kBlitBehind:
    case kBlitBehindValue: {
      // Here the destination alpha weights the destination, so the source shows through only where
      // the destination is transparent. The Value variant takes that alpha from value instead.
      CxArgb d = dest();
      if (mode == kBlitBehindValue) d.a = value;
      const float a = d.a / 255.0f;
      o.r = Trunc(d.r * a + s.r * (1 - a)), o.g = Trunc(d.g * a + s.g * (1 - a)), o.b = Trunc(d.b * a + s.b * (1 - a));
      break;
    }
    case kBlitWeightedValue:
    case kBlitWeightedSumValue:
      s.a = value;
      o.a = value;
      [[fallthrough]];
    case kBlitWeighted:
    case kBlitWeightedSum: {
      const CxArgb d = dest();
      // Each side is weighted by its share of the summed alphas: source 200 and destination 50
      // give weights 0.8 and 0.2. When both alphas are 0 the sides get half each. The *Sum modes
      // also set the output alpha to the sum, capped at 255, so 200 + 50 gives 250.
      const int sum = s.a + d.a;
      const float ws = sum ? static_cast<float>(s.a) / sum : 0.5f;
      const float wd = sum ? static_cast<float>(d.a) / sum : 0.5f;
      o.r = Trunc(d.r * wd + s.r * ws), o.g = Trunc(d.g * wd + s.g * ws), o.b = Trunc(d.b * wd + s.b * ws);
      if (mode == kBlitWeightedSum || mode == kBlitWeightedSumValue) {
        const float f = sum / 255.0f;
        o.a = f >= 1 ? 255 : Trunc(f * 255);
      }
      break;
    }
    case kBlitAddChannels:
      // Signed offsets from value, value2 and value3 are added to r, g and b, and each result is
      // clamped to 0..255. Alpha is kept from the source.
      o.r = Clamp255(s.r + static_cast<int32_t>(j.value));
      o.g = Clamp255(s.g + j.value2);
      o.b = Clamp255(s.b + j.value3);
      break;
    case kBlitGrey: {
      // Grey uses the 0.30/0.59/0.11 weighting, and the source alpha is kept.
      const int y8 = Trunc(0.30f * s.r + 0.59f * s.g + 0.11f * s.b);
      o.r = o.g = o.b = y8;
      break;
    }
    case kBlitGreyAlpha: {
      const CxArgb d = dest();
      const int grey = Trunc(0.30f * s.r + 0.59f * s.g + 0.11f * s.b);
      const float a = s.a / 255.0f;
      o.r = Trunc(grey * a + d.r * (1 - a)), o.g = Trunc(grey * a + d.g * (1 - a)), o.b = Trunc(grey * a + d.b * (1 - a));
      break;
    }
    case kBlitAlphaScaled: {
      const CxArgb d = dest();
      // The effective alpha is the source alpha times value: a source alpha of 255 with value 128
      // blends at about 0.5.
      const float a = s.a / 255.0f * value / 255.0f;
      o.r = Trunc(d.r * (1 - a) + s.r * a), o.g = Trunc(d.g * (1 - a) + s.g * a), o.b = Trunc(d.b * (1 - a) + s.b * a);
      break;
    }
    case kBlitTint:
    case kBlitTintScaled: {
      const CxArgb d = dest();
      // value is read as a packed tint: the top byte is the tint level, and the lower three bytes
      // are the tint's r, g and b. The source is first moved toward the tint by that level, then
      // blended onto the destination by the source alpha. For kBlitTintScaled that alpha is also
      // scaled by value2.
      const float l = static_cast<float>(j.value >> 24) / 255.0f;
      const int tr = Trunc(s.r * (1 - l) + static_cast<float>((j.value >> 16) & 0xFF) * l);
      const int tg = Trunc(s.g * (1 - l) + static_cast<float>((j.value >> 8) & 0xFF) * l);
      const int tb = Trunc(s.b * (1 - l) + static_cast<float>(j.value & 0xFF) * l);
      float a = s.a / 255.0f;
      if (mode == kBlitTintScaled) a = a * Clamp255(j.value2) / 255.0f;
      o.r = Trunc(d.r * (1 - a) + tr * a), o.g = Trunc(d.g * (1 - a) + tg * a), o.b = Trunc(d.b * (1 - a) + tb * a);
      break;
    }
    case kBlitAdditive: {
      const CxArgb d = dest();
      // Each channel is summed and saturates at 255; alpha is kept from the source.
      o.r = std::min(255, s.r + d.r), o.g = std::min(255, s.g + d.g), o.b = std::min(255, s.b + d.b);
      break;
    }
    default: break;  // 0 and unknown modes copy
  }
  *out = o;
  return true;
}

void GeneralPixel(const CxBlitJob& j, uint32_t raw, int x, int y) {
  // The special formulas from ElkBlitFormula are handled first. Fill and the mask modes come next,
  // and every other mode goes through ModeColour.
  switch (j.formula) {
    case CxBlitFormula::kIntBlend: return GeneralIntBlend(j, ElkDecode(j.src, raw), x, y);
    case CxBlitFormula::kIntBlendAdd: return GeneralIntBlendAdd(j, ElkDecode(j.src, raw), x, y);
    case CxBlitFormula::kPal12Blend: return GeneralPal12Blend(j, raw, x, y);
    default: break;
  }
  switch (j.mode) {
    // value is written as a raw destination value, without conversion.
    case kBlitFill: return ElkWriteRaw(j.dst, x, y, j.value);
    case kBlitMask: {
      uint32_t maskRaw;
      // The raw source value is written unconverted, so this mode expects source and destination
      // to share a format.
      if (MaskPasses(j, x, y, &maskRaw)) ElkWriteRaw(j.dst, x, y, raw);
      return;
    }
    case kBlitMaskedTint: {
      uint32_t maskRaw;
      if (!MaskPasses(j, x, y, &maskRaw)) return;
      // A value2 other than −1 replaces the source raw value. A value equal to the destination key
      // is written as it is. Below 16 bpp nothing more is written. Otherwise each mask channel
      // shifts the source by mask − 128: a mask of 128 leaves the source unchanged, and a mask red
      // of 160 adds 32.
      if (j.value2 != -1) raw = static_cast<uint32_t>(j.value2);
      if (j.dst.colorKey != -1 && raw == static_cast<uint32_t>(j.dst.colorKey)) return ElkWriteRaw(j.dst, x, y, raw);
      if (j.dst.bpp < 16) return;
      const CxArgb s = ElkDecode(j.src, raw), m = ElkDecode(*j.mask, maskRaw);
      CxArgb o = s;
      o.r = Clamp255(s.r + m.r - 128), o.g = Clamp255(s.g + m.g - 128), o.b = Clamp255(s.b + m.b - 128);
      return ElkWriteRaw(j.dst, x, y, ElkEncode(j.dst, o));
    }
    default: break;
  }
  CxArgb out;
  if (ModeColour(j, j.mode, ElkDecode(j.src, raw), x, y, &out)) ElkWriteRaw(j.dst, x, y, ElkEncode(j.dst, out));
}

inline int SourceRow(const CxBlitJob& j, int row) {
  // Reverse rows read the source from the bottom up, so row 0 comes from s.bottom.
  return j.formula == CxBlitFormula::kReverseRows ? j.s.bottom - row : j.s.top + row;
}

// ---------------------------------------------------------------------------
// Dedicated scalar routines: the same arithmetic without the per-pixel
// switches. Sources give 0xAARRGGBB colours, destinations take them.

struct SrcPal8 {
  static constexpr int kBytes = 1;
  static uint32_t Raw(const uint8_t* p, int i) { return p[i]; }
};
struct Src16 {
  static constexpr int kBytes = 2;
  static uint32_t Raw(const uint8_t* p, int i) { return p[2 * i] | (p[2 * i + 1] << 8); }
};
struct Src24 {
  static constexpr int kBytes = 3;
  static uint32_t Raw(const uint8_t* p, int i) {
    // Byte 0 ends up in the high bits, and the decoder turns byte 0 into blue and byte 2 into red.
    // This matches Dst24, which stores blue first.
    return (static_cast<uint32_t>(p[3 * i]) << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2];
  }
};
struct Src32 {
  static constexpr int kBytes = 4;
  static uint32_t Raw(const uint8_t* p, int i) {
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
  }
};

/// Turns a source raw value into a colour through the job's prepared tables.
struct SourceDecoder {
  const uint32_t* pal;
  CxLayout16 layout;
  explicit SourceDecoder(const CxBlitJob& job) : pal(job.srcArgb), layout(job.srcLayout) {}
  template <class S>
  uint32_t Argb(uint32_t raw) const {
    // 8-bit sources look up the ARGB table that ElkRunBlit builds from the palette.
    if constexpr (S::kBytes == 1) return pal[raw];
    if constexpr (S::kBytes == 2) {
      // Fields are widened by a left shift without replication, so 5-bit 31 becomes 248. A layout
      // without alpha decodes as opaque 255.
      const uint32_t a = layout.aBits ? static_cast<uint32_t>(ElkField(raw, layout.aShift, layout.aBits)) << (8 - layout.aBits) : 255;
      const uint32_t r = static_cast<uint32_t>(ElkField(raw, layout.rShift, layout.rBits)) << (8 - layout.rBits);
      const uint32_t g = static_cast<uint32_t>(ElkField(raw, layout.gShift, layout.gBits)) << (8 - layout.gBits);
      const uint32_t b = static_cast<uint32_t>(ElkField(raw, layout.bShift, layout.bBits)) << (8 - layout.bBits);
      return (a << 24) | (r << 16) | (g << 8) | b;
    }
    if constexpr (S::kBytes == 3) return 0xFF000000u | ((raw & 0xFF) << 16) | (raw & 0xFF00) | (raw >> 16);
    return raw;
  }
};

struct Dst16 {
  CxLayout16 l;
  explicit Dst16(const CxBlitJob& j) : l(j.dstLayout) {}
  void Put(uint8_t* p, int i, uint32_t c) const {
    // Each channel is narrowed by dropping its low bits. Bits that belong to no field are written
    // as 0.
    const uint32_t a = l.aBits ? (c >> 24) >> (8 - l.aBits) : 0;
    const uint32_t v = (a << l.aShift) | ((((c >> 16) & 0xFF) >> (8 - l.rBits)) << l.rShift) |
                       ((((c >> 8) & 0xFF) >> (8 - l.gBits)) << l.gShift) | (((c & 0xFF) >> (8 - l.bBits)) << l.bShift);
    p[2 * i] = static_cast<uint8_t>(v), p[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Blend(uint8_t* p, int i, uint32_t c) const {
    const uint32_t d = p[2 * i] | (p[2 * i + 1] << 8);
    const uint32_t a = c >> 24, ia = 255 - a;
    auto mix = [&](uint32_t sv8, int shift, int bits) {
      // Each field becomes (s·a + d·(255 − a)) >> 8 at its own width, and the result is shifted
      // back into place.
      return (((sv8 >> (8 - bits)) * a + ((d >> shift) & ((1u << bits) - 1)) * ia) >> 8) << shift;
    };
    uint32_t v = mix((c >> 16) & 0xFF, l.rShift, l.rBits) | mix((c >> 8) & 0xFF, l.gShift, l.gBits) | mix(c & 0xFF, l.bShift, l.bBits);
    if (l.aBits) v |= ((((1u << l.aBits) - 1) * a + ((d >> l.aShift) & ((1u << l.aBits) - 1)) * ia) >> 8) << l.aShift;
    p[2 * i] = static_cast<uint8_t>(v), p[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
};
struct Dst24 {
  explicit Dst24(const CxBlitJob&) {}
  void Put(uint8_t* p, int i, uint32_t c) const {
    p[3 * i] = static_cast<uint8_t>(c), p[3 * i + 1] = static_cast<uint8_t>(c >> 8), p[3 * i + 2] = static_cast<uint8_t>(c >> 16);
  }
  void Blend(uint8_t* p, int i, uint32_t c) const {
    const uint32_t a = c >> 24, ia = 255 - a;
    // Same arithmetic on each byte. Byte 0 receives blue, matching the Src24 order.
    p[3 * i] = static_cast<uint8_t>(((c & 0xFF) * a + p[3 * i] * ia) >> 8);
    p[3 * i + 1] = static_cast<uint8_t>((((c >> 8) & 0xFF) * a + p[3 * i + 1] * ia) >> 8);
    p[3 * i + 2] = static_cast<uint8_t>((((c >> 16) & 0xFF) * a + p[3 * i + 2] * ia) >> 8);
  }
};
struct Dst32 {
  explicit Dst32(const CxBlitJob&) {}
  void Put(uint8_t* p, int i, uint32_t c) const { std::memcpy(p + 4 * i, &c, 4); }
  void Blend(uint8_t* p, int i, uint32_t c) const {
    uint32_t d;
    std::memcpy(&d, p + 4 * i, 4);
    d = ElkBlend32Pixel(c, d);
    std::memcpy(p + 4 * i, &d, 4);
  }
};

template <class S, class D, bool kKeyed>
void RowCopy(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  const SourceDecoder dec(j);
  const D dst(j);
  const uint8_t* s = srcRow;
  uint8_t* d = dstRow;
  const int n = j.d.Width();
  const uint32_t key = static_cast<uint32_t>(j.key);
  for (int i = 0; i < n; ++i) {
    const uint32_t raw = S::Raw(s, i);
    // The key is compared with the raw source value before decoding, and a keyed pixel leaves the
    // destination untouched. The final row-index argument is not needed by this body.
    if (kKeyed && raw == key) continue;
    dst.Put(d, i, dec.template Argb<S>(raw));
  }
}

template <class S, class D, bool kKeyed>
void RowBlend(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  const SourceDecoder dec(j);
  const D dst(j);
  const uint8_t* s = srcRow;
  uint8_t* d = dstRow;
  const int n = j.d.Width();
  const uint32_t key = static_cast<uint32_t>(j.key);
  for (int i = 0; i < n; ++i) {
    const uint32_t raw = S::Raw(s, i);
    if (kKeyed && raw == key) continue;
    const uint32_t c = dec.template Argb<S>(raw);
    const uint32_t a = c >> 24;
    // Transparent pixels are skipped, opaque ones are stored directly, and only partial alphas pay
    // for a read and blend.
    if (a == 0) continue;
    if (a == 255)
      dst.Put(d, i, c);
    else
      dst.Blend(d, i, c);
  }
}

/// 8→16 through the 8-to-16 table; mode 10 writes value for key pixels.
template <bool kKeyed, bool kKeyFill>
void Row8To16(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  const uint8_t* s = srcRow;
  uint8_t* d = dstRow;
  const int n = j.d.Width();
  const uint32_t key = static_cast<uint32_t>(j.key);
  for (int i = 0; i < n; ++i) {
    uint32_t v;
    // Key pixels are either skipped or, for kKeyFill, given the raw value. Every other pixel comes
    // from table8to16 and is stored low byte first.
    if (kKeyed && s[i] == key) {
      if (!kKeyFill) continue;
      v = j.value;
    } else {
      v = j.table8to16[s[i]];
    }
    d[2 * i] = static_cast<uint8_t>(v), d[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
}


using RowBody = void (*)(const CxBlitJob&, const uint8_t*, uint8_t*, int);

/// Runs a row body over rows; the body is a template argument so it inlines.
template <RowBody Body>
void Rows(const CxBlitJob& j, const uint8_t* src, uint8_t* dst, int first, int rows) {
  // The source advances by srcStep, which is negative for reverse rows, and the destination by its
  // pitch. The row index is passed so that the general body can compute coordinates.
  for (int r = 0; r < rows; ++r, src += j.srcStep, dst += j.dst.pitch) Body(j, src, dst, first + r);
}

/// Same layout, no key: whole rows of bytes.
void CopyRows(const CxBlitJob& j, const uint8_t* src, uint8_t* dst, int, int rows) {
  // The row width in bytes uses the source depth; PickDedicated reaches this only when both depths
  // are equal.
  const size_t bytes = static_cast<size_t>(j.d.Width()) * static_cast<size_t>(j.src.bpp / 8);
#if defined(__x86_64__)
  if (g_isa >= CxBlitIsa::kAvx2 && bytes >= 32) return elk_simd::CopyRowsAvx2(src, j.srcStep, dst, j.dst.pitch, bytes, rows);
#endif
  ElkCopyRows(src, j.srcStep, dst, j.dst.pitch, bytes, rows);
}

template <class S, class D>
CxBlitRowFn PickScalar(const CxBlitJob& j, bool keyed) {
  // Only IntBlend, ReverseRows and plain Copy have scalar templates; any other case returns null
  // and ends up in the general routine. ReverseRows is never keyed, because ElkBlitFormula
  // requires no key for it.
  if (j.formula == CxBlitFormula::kIntBlend)
    return keyed ? &Rows<&RowBlend<S, D, true>> : &Rows<&RowBlend<S, D, false>>;
  if (j.formula == CxBlitFormula::kReverseRows) return &Rows<&RowCopy<S, D, false>>;
  if (j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy) return keyed ? &Rows<&RowCopy<S, D, true>> : &Rows<&RowCopy<S, D, false>>;
  return nullptr;
}

template <class S>
CxBlitRowFn PickScalarDst(const CxBlitJob& j, bool keyed) {
  switch (j.dst.bpp) {
    // Dst16 works only with plain 16-bit layouts; other layouts return null here.
    case 16: return ElkIsPlain16(j.dst.format) ? PickScalar<S, Dst16>(j, keyed) : nullptr;
    case 24: return PickScalar<S, Dst24>(j, keyed);
    case 32: return PickScalar<S, Dst32>(j, keyed);
    default: return nullptr;
  }
}

// Vector rows: thin adapters from a job row to a kernel.
template <void (*Kernel)(const uint32_t*, uint32_t*, int, int64_t)>
void Row32Keyed64(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  // The key is passed as 64 bits so that the kernel can tell −1 (no key) apart from any 32-bit
  // value.
  Kernel(reinterpret_cast<const uint32_t*>(srcRow), reinterpret_cast<uint32_t*>(dstRow),
         j.d.Width(), j.key);
}
template <void (*Kernel)(const uint32_t*, uint32_t*, int, uint32_t)>
void Row32Key(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  Kernel(reinterpret_cast<const uint32_t*>(srcRow), reinterpret_cast<uint32_t*>(dstRow),
         j.d.Width(), static_cast<uint32_t>(j.key));
}
/// Bits a 16-bit layout uses; copies between equal layouts keep only these.
uint16_t UsedBits16(int format) {
  const CxLayout16 l = ElkLayout16(format);
  // Packs each field at its maximum. A layout that leaves bit 15 empty, such as 555 without alpha,
  // gives 0x7FFF, while a layout that uses every bit gives 0xFFFF.
  return static_cast<uint16_t>(ElkPackFields(l, l.aBits ? (1u << l.aBits) - 1 : 0, (1u << l.rBits) - 1,
                                             (1u << l.gBits) - 1, (1u << l.bBits) - 1));
}

template <void (*Kernel)(const uint16_t*, uint16_t*, int, int64_t, uint16_t)>
void Row16Copy(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  Kernel(reinterpret_cast<const uint16_t*>(srcRow), reinterpret_cast<uint16_t*>(dstRow),
         j.d.Width(), j.key, UsedBits16(j.src.format));
}
template <void (*Kernel)(const uint32_t*, uint16_t*, int, int64_t, bool), bool kGreen6>
void Row32To16(const CxBlitJob& j, const uint8_t* srcRow, uint8_t* dstRow, int) {
  Kernel(reinterpret_cast<const uint32_t*>(srcRow), reinterpret_cast<uint16_t*>(dstRow),
         j.d.Width(), j.key, kGreen6);
}

void Add32Scalar(const uint32_t* s, uint32_t* d, int n, int64_t key) {
  for (int i = 0; i < n; ++i)
    if (key == -1 || s[i] != static_cast<uint32_t>(key)) d[i] = ElkAdd32Pixel(s[i], d[i]);
}

/// 4-byte and 2-byte accesses through casts need aligned rows.
bool Aligned(const CxPixelView& v, int bytes) {
  // Both the base and the pitch are checked, so every row start is aligned, not only the first.
  return reinterpret_cast<uintptr_t>(v.bits) % bytes == 0 && v.pitch % bytes == 0;
}

CxBlitRowFn PickVector(const CxBlitJob& j, CxBlitIsa isa, const char** name) {
  // The vector paths cover 32→32 blend, keyed copy and additive, 32→16 blend and copy into 565 or
  // 555, and 16→16 copies. Anything else returns null, and the scalar pickers try next.
  const bool keyed = j.key != -1;
  const bool avx2 = isa >= CxBlitIsa::kAvx2;
  if (j.src.bpp == 32 && j.dst.bpp == 32 && Aligned(j.src, 4) && Aligned(j.dst, 4)) {
    if (j.formula == CxBlitFormula::kIntBlend) {
      *name = avx2 ? "blend32/avx2" : "blend32/sse2";
      return avx2 ? &Rows<&Row32Keyed64<elk_simd::Blend32Avx2>> : &Rows<&Row32Keyed64<elk_simd::Blend32Sse2>>;
    }
    if (j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy && keyed) {
      *name = avx2 ? "key32/avx2" : "key32/sse2";
      return avx2 ? &Rows<&Row32Key<elk_simd::Key32Avx2>> : &Rows<&Row32Key<elk_simd::Key32Sse2>>;
    }
    if (j.formula == CxBlitFormula::kMode && j.mode == kBlitAdditive) {
      *name = avx2 ? "add32/avx2" : "add32/sse2";
      return avx2 ? &Rows<&Row32Keyed64<elk_simd::Add32Avx2>> : &Rows<&Row32Keyed64<elk_simd::Add32Sse2>>;
    }
  }
  if (j.src.bpp == 32 && j.dst.bpp == 16 && j.formula == CxBlitFormula::kIntBlend && Aligned(j.src, 4) &&
      Aligned(j.dst, 2) && (j.dst.format == kPixel565 || j.dst.format == kPixel555)) {
    // 565 has a 6-bit green and 555 a 5-bit one; the kernel takes the difference as a flag.
    const bool g6 = j.dst.format == kPixel565;
    *name = avx2 ? "blend32to16/avx2" : "blend32to16/sse2";
    if (avx2) return g6 ? &Rows<&Row32To16<elk_simd::Blend32To16Avx2, true>> : &Rows<&Row32To16<elk_simd::Blend32To16Avx2, false>>;
    return g6 ? &Rows<&Row32To16<elk_simd::Blend32To16Sse2, true>> : &Rows<&Row32To16<elk_simd::Blend32To16Sse2, false>>;
  }
  if (j.src.bpp == 32 && j.dst.bpp == 16 && j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy &&
      Aligned(j.src, 4) && Aligned(j.dst, 2) && (j.dst.format == kPixel565 || j.dst.format == kPixel555)) {
    const bool g6 = j.dst.format == kPixel565;
    *name = avx2 ? "copy32to16/avx2" : "copy32to16/sse2";
    if (avx2) return g6 ? &Rows<&Row32To16<elk_simd::Copy32To16Avx2, true>> : &Rows<&Row32To16<elk_simd::Copy32To16Avx2, false>>;
    return g6 ? &Rows<&Row32To16<elk_simd::Copy32To16Sse2, true>> : &Rows<&Row32To16<elk_simd::Copy32To16Sse2, false>>;
  }
  // The vector copy16 is chosen only where the plain move cannot be used: keyed copies, or layouts
  // with bits that must be dropped.
  if (j.src.bpp == 16 && j.dst.bpp == 16 && j.src.format == j.dst.format && ElkIsPlain16(j.src.format) &&
      j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy && (keyed || UsedBits16(j.src.format) != 0xFFFF) &&
      Aligned(j.src, 2) && Aligned(j.dst, 2)) {
    *name = avx2 ? "copy16/avx2" : "copy16/sse2";
    return avx2 ? &Rows<&Row16Copy<elk_simd::Copy16Avx2>> : &Rows<&Row16Copy<elk_simd::Copy16Sse2>>;
  }
  return nullptr;
}

CxBlitRowFn PickDedicated(const CxBlitJob& j, const char** name) {
  const bool keyed = j.key != -1;
  const int sb = j.src.bpp, db = j.dst.bpp;
  // Same layout, plain copy: whole rows at once.
  // (8→8 maps through the destination's palette; 16-bit layouts with unused
  // bits drop them.)
  if (j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy && !keyed && sb == db && sb > 8 &&
      (sb != 16 || (j.src.format == j.dst.format && UsedBits16(j.src.format) == 0xFFFF))) {
    *name = "move";
    return &CopyRows;
  }
  if (sb == 32 && db == 32 && j.formula == CxBlitFormula::kMode && j.mode == kBlitAdditive && Aligned(j.src, 4) &&
      Aligned(j.dst, 4)) {
    *name = "add32/scalar";
    return &Rows<&Row32Keyed64<Add32Scalar>>;
  }
  // The 8→16 table serves plain destination layouts other than 4444. Formulas other than KeyFill
  // and Copy fall through to the scalar pickers below.
  if (sb == 8 && db == 16 && j.table8to16 && ElkIsPlain16(j.dst.format) && j.dst.format != kPixel4444) {
    *name = "8to16/table";
    if (j.formula == CxBlitFormula::kKeyFill) return &Rows<&Row8To16<true, true>>;
    if (j.formula == CxBlitFormula::kMode && j.mode == kBlitCopy) return keyed ? &Rows<&Row8To16<true, false>> : &Rows<&Row8To16<false, false>>;
  }
  CxBlitRowFn fn = nullptr;
  switch (sb) {
    case 8: fn = PickScalarDst<SrcPal8>(j, keyed); break;
    case 16: fn = ElkIsPlain16(j.src.format) ? PickScalarDst<Src16>(j, keyed) : nullptr; break;
    case 24: fn = PickScalarDst<Src24>(j, keyed); break;
    case 32: fn = PickScalarDst<Src32>(j, keyed); break;
    default: break;
  }
  // Only the pairs the engine draws with every frame; 32→24 stays general.
  if (sb == 32 && db == 24) fn = nullptr;
  if (fn) *name = "scalar";
  return fn;
}

}  // namespace

CxBlitIsa ElkSetBlitIsa(CxBlitIsa isa) {
  const CxBlitIsa previous = g_isa;
  // A request above the detected best is capped at it. The previous level is returned so that the
  // caller can restore it.
  g_isa = std::min(isa, g_bestIsa);
  return previous;
}
CxBlitIsa ElkGetBlitIsa() { return g_isa; }
CxBlitIsa ElkBestBlitIsa() { return g_bestIsa; }

CxBlitFormula ElkBlitFormula(const CxBlitJob& j) {
  // Only Alpha, AlphaAdd, KeyFill and ReverseRows get special formulas, and only when source and
  // destination are the same size. Everything else, including every scaled job, stays kMode.
  if (j.mode != kBlitAlpha && j.mode != kBlitAlphaAdd && j.mode != kBlitKeyFill && j.mode != kBlitReverseRows) return CxBlitFormula::kMode;
  const int sb = j.src.bpp, db = j.dst.bpp;
  const bool keyed = j.key != -1;
  const bool sameSize = j.s.Width() == j.d.Width() && j.s.Height() == j.d.Height();
  if (!sameSize) return CxBlitFormula::kMode;
  const bool pal12 = sb == 16 && j.src.format == kPixelPal12;
  const bool dedicatedPair = (sb == 8 && (db == 8 || db == 16 || db == 24 || db == 32)) ||
                             (sb == 16 && !pal12 && (db == 16 || db == 32)) ||
                             (sb == 24 && (db == 16 || db == 24 || db == 32)) || (sb == 32 && (db == 16 || db == 32));
  switch (j.mode) {
    case kBlitAlpha:
      // A pal12 source blended into 16 bits uses its own 4-bit alpha formula, unless a key is set.
      if (pal12 && db == 16) return keyed ? CxBlitFormula::kMode : CxBlitFormula::kPal12Blend;
      return dedicatedPair ? CxBlitFormula::kIntBlend : CxBlitFormula::kMode;
    case kBlitAlphaAdd: return sb == 32 && db == 16 ? CxBlitFormula::kIntBlendAdd : CxBlitFormula::kMode;
    case kBlitKeyFill: return sb == 8 && db == 16 && keyed ? CxBlitFormula::kKeyFill : CxBlitFormula::kMode;
    case kBlitReverseRows: return sb == 24 && db == 16 && !keyed ? CxBlitFormula::kReverseRows : CxBlitFormula::kMode;
    default: return CxBlitFormula::kMode;
  }
}

void ElkBlitGeneralRow(const CxBlitJob& j, const uint8_t*, uint8_t*, int row) {
  // The general row works from coordinates for every pixel and ignores the row pointers it is
  // given.
  const int sy = SourceRow(j, row), dy = j.d.top + row;
  const int n = j.d.Width();
  for (int i = 0; i < n; ++i) {
    const int sx = j.s.left + i, dx = j.d.left + i;
    const uint32_t raw = ElkReadRaw(j.src, sx, sy);
    if (j.key != -1 && raw == static_cast<uint32_t>(j.key)) {
      // Key pixels are skipped, except that KeyFill writes value in their place.
      if (j.formula == CxBlitFormula::kKeyFill) ElkWriteRaw(j.dst, dx, dy, j.value);
      continue;
    }
    GeneralPixel(j, raw, dx, dy);
  }
}

CxBlitRowFn ElkResolveBlitRow(const CxBlitJob& j, const char** name) {
  const char* dummy = nullptr;
  // The name is optional, and a local sink takes it when the caller passes null.
  const char** out = name ? name : &dummy;
  *out = "general";
  // Only jobs with a special formula, or with the Copy or Additive mode, try the fast pickers;
  // every other mode runs the general row.
  const bool plainMode = j.formula != CxBlitFormula::kMode || j.mode == kBlitCopy || j.mode == kBlitAdditive;
  if (g_isa >= CxBlitIsa::kScalar && plainMode) {
#if defined(__x86_64__)
    if (g_isa >= CxBlitIsa::kSse2)
      if (CxBlitRowFn fn = PickVector(j, g_isa, out)) return fn;
#endif
    if (CxBlitRowFn fn = PickDedicated(j, out)) return fn;
  }
  *out = "general";
  return &Rows<&ElkBlitGeneralRow>;
}

void ElkRunBlit(CxBlitJob& job) {
  uint32_t palette[256];
  if (job.src.bpp == 8 && job.src.palette) {
    const uint8_t* p = job.src.palette;
    // The palette is read as RGB triplets and made opaque. The table lives on this stack only for
    // the duration of the blit.
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (p[3 * i] << 16) | (p[3 * i + 1] << 8) | p[3 * i + 2];
    job.srcArgb = palette;
  }
  if (job.src.bpp == 16) job.srcLayout = ElkLayout16(job.src.format);
  if (job.dst.bpp == 16) job.dstLayout = ElkLayout16(job.dst.format);
  // For reverse rows the source pointer starts at the bottom row and steps upward.
  job.srcStep = job.formula == CxBlitFormula::kReverseRows ? -job.src.pitch : job.src.pitch;
  const CxBlitRowFn fn = ElkResolveBlitRow(job);
  // Both pointers point at the first pixel of the first row to process; for reverse rows that
  // source row is s.bottom.
  const uint8_t* src = job.src.bits + static_cast<ptrdiff_t>(SourceRow(job, 0)) * job.src.pitch +
                       static_cast<ptrdiff_t>(job.s.left) * job.src.bpp / 8;
  uint8_t* dst = job.dst.bits + static_cast<ptrdiff_t>(job.d.top) * job.dst.pitch +
                 static_cast<ptrdiff_t>(job.d.left) * job.dst.bpp / 8;
  // A single call runs every row of the destination rectangle.
  fn(job, src, dst, 0, job.d.Height());
  job.srcArgb = nullptr;  // the table lived on this stack
}

// ---------------------------------------------------------------------------
// Scaled blits: nearest source pixel, positions accumulated in floats.

namespace {

void ScaledRowGeneral(const CxBlitJob& j, const int* xs, int sy, int dy) {
  const int n = j.d.Width();
  // When the depths match, raw values are copied without decoding; otherwise each pixel is decoded
  // and re-encoded.
  const bool sameDepth = j.src.bpp == j.dst.bpp;
  for (int i = 0; i < n; ++i) {
    const uint32_t raw = ElkReadRaw(j.src, xs[i], sy);
    if (j.key != -1 && raw == static_cast<uint32_t>(j.key)) continue;
    const int dx = j.d.left + i;
    if (j.mode == kBlitFill)
      ElkWriteRaw(j.dst, dx, dy, j.value);
    else
      ElkWriteRaw(j.dst, dx, dy, sameDepth ? raw : ElkEncode(j.dst, ElkDecode(j.src, raw)));
  }
}

template <class T, bool kKeyed>
void ScaledRowSame(const CxBlitJob& j, const int* xs, int sy, int dy) {
  // The source row is not offset by s.left, because the precomputed columns are already absolute.
  // The destination row starts at d.left.
  const T* s = reinterpret_cast<const T*>(j.src.bits + static_cast<ptrdiff_t>(sy) * j.src.pitch);
  T* d = reinterpret_cast<T*>(j.dst.bits + static_cast<ptrdiff_t>(dy) * j.dst.pitch) + j.d.left;
  const int n = j.d.Width();
  const T key = static_cast<T>(j.key);
  for (int i = 0; i < n; ++i) {
    const T v = s[xs[i]];
    if (kKeyed && v == key) continue;
    d[i] = v;
  }
}

/// Source positions: start plus step × index, the sum kept in a float as it
/// runs; clamped so rounding of long runs never reads past the rectangle.
void ScalePositions(int start, int last, int sourceSize, int destSize, std::vector<int>* out) {
  out->resize(static_cast<size_t>(destSize));
  // A 3-wide source drawn 5 wide gives step 0.6 and offsets 0, 0.6, 1.2, 1.8 and 2.4, so the
  // columns are start + 0, 0, 1, 1, 2. The min keeps accumulated rounding from ever reaching past
  // last.
  const float step = static_cast<float>(sourceSize) / static_cast<float>(destSize);
  float offset = 0;
  for (int i = 0; i < destSize; ++i) {
    (*out)[static_cast<size_t>(i)] = std::min(last, start + static_cast<int>(offset));
    offset += step;
  }
}

}  // namespace

void ElkRunScaledBlit(const CxBlitJob& j) {
  // Only Copy and Fill are scaled; other modes return without drawing.
  if (j.mode != kBlitCopy && j.mode != kBlitFill) return;
  // The position buffers are kept per thread and reused, so repeated blits do not reallocate them.
  thread_local std::vector<int> xs, ys;
  ScalePositions(j.s.left, j.s.right, j.s.Width(), j.d.Width(), &xs);
  ScalePositions(j.s.top, j.s.bottom, j.s.Height(), j.d.Height(), &ys);
  using ScaledFn = void (*)(const CxBlitJob&, const int*, int, int);
  ScaledFn fn = &ScaledRowGeneral;
  const bool keyed = j.key != -1;
  const bool rowsReusable = !keyed && j.mode == kBlitCopy;  // a repeated source row gives the same bytes
  // Equal-depth, aligned copies at 8, 16 or 32 bpp use a typed row. Other depths, and fills, stay
  // on the general row.
  if (g_isa >= CxBlitIsa::kScalar && j.mode == kBlitCopy && j.src.bpp == j.dst.bpp && Aligned(j.src, j.src.bpp / 8) &&
      Aligned(j.dst, j.dst.bpp / 8)) {
    switch (j.src.bpp) {
      case 8: fn = keyed ? &ScaledRowSame<uint8_t, true> : &ScaledRowSame<uint8_t, false>; break;
      case 16: fn = keyed ? &ScaledRowSame<uint16_t, true> : &ScaledRowSame<uint16_t, false>; break;
      case 32: fn = keyed ? &ScaledRowSame<uint32_t, true> : &ScaledRowSame<uint32_t, false>; break;
      default: break;
    }
  }
  const int rows = j.d.Height();
  const bool fast = fn != &ScaledRowGeneral;
  const size_t rowBytes = static_cast<size_t>(j.d.Width()) * static_cast<size_t>(j.dst.bpp / 8);
  for (int row = 0; row < rows; ++row) {
    const int dy = j.d.top + row;
    // When two destination rows sample the same source row, the row just drawn is copied down.
    // Keyed rows are excluded, because their skipped pixels keep whatever the destination already
    // held.
    if (fast && rowsReusable && row > 0 && ys[static_cast<size_t>(row)] == ys[static_cast<size_t>(row - 1)]) {
      uint8_t* d = j.dst.bits + static_cast<ptrdiff_t>(dy) * j.dst.pitch + j.d.left * (j.dst.bpp / 8);
      std::memcpy(d, d - j.dst.pitch, rowBytes);
      continue;
    }
    fn(j, xs.data(), ys[static_cast<size_t>(row)], dy);
  }
}

// ---------------------------------------------------------------------------
// Fills and BlendToward.

void ElkFillRect32(uint8_t* first, int pitch, int count, int rows, uint32_t value) {
#if defined(__x86_64__)
  if (g_isa >= CxBlitIsa::kAvx2) return elk_simd::Fill32Avx2(first, pitch, count, rows, value);
  if (g_isa >= CxBlitIsa::kSse2) return elk_simd::Fill32Sse2(first, pitch, count, rows, value);
#endif
  // The scalar fill stores count values per row.
  for (int y = 0; y < rows; ++y) std::fill_n(reinterpret_cast<uint32_t*>(first + static_cast<ptrdiff_t>(y) * pitch), count, value);
}

void ElkCopyRows(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows) {
#if defined(__x86_64__)
  if (g_isa >= CxBlitIsa::kAvx2 && bytes >= 32) return elk_simd::CopyRowsAvx2(src, srcPitch, dst, dstPitch, bytes, rows);
  // AVX2 needs rows of at least 32 bytes and SSE2 rows of at least 16; shorter rows use memcpy.
  if (g_isa >= CxBlitIsa::kSse2 && bytes >= 16) return elk_simd::CopyRowsSse2(src, srcPitch, dst, dstPitch, bytes, rows);
#endif
  for (int r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) std::memcpy(dst, src, bytes);
}

void ElkFillRow32(uint32_t* row, int count, uint32_t value) {
  // A pitch of 0 with a single row fills just this run.
  ElkFillRect32(reinterpret_cast<uint8_t*>(row), 0, count, 1, value);
}

void ElkFillRow16(uint16_t* row, int count, uint16_t value) {
  // Two pixels per 32-bit store where alignment allows.
  if (count > 0 && (reinterpret_cast<uintptr_t>(row) & 3)) *row++ = value, --count;
  if (count >= 2) {
    ElkFillRow32(reinterpret_cast<uint32_t*>(row), count / 2, value | (static_cast<uint32_t>(value) << 16));
    row += count & ~1;
    count &= 1;
  }
  if (count) *row = value;
}

void ElkBlendTowardRow16General(uint16_t* row, int count, const CxLayout16& l, uint32_t target, int amount) {
  // The target gets the weight amount out of 256. With amount 128, a 5-bit field of 31 moving
  // toward 0 gives (31 × 128) >> 8 = 15.
  const int keep = 256 - amount;
  auto mix = [&](uint32_t p, int shift, int bits) -> uint32_t {
    if (!bits) return 0;
    const uint32_t mask = (1u << bits) - 1;
    const uint32_t c = (p >> shift) & mask, t = (target >> shift) & mask;
    return ((c * keep + t * amount) >> 8) << shift;
  };
  for (int i = 0; i < count; ++i) {
    const uint32_t p = row[i];
    uint32_t v = mix(p, l.rShift, l.rBits) | mix(p, l.gShift, l.gBits) | mix(p, l.bShift, l.bBits);
    if (l.aBits) v |= mix(p, l.aShift, l.aBits);
    // Bits outside the channels (bit 15 of 555) are kept as they were.
    uint32_t used = ElkPackFields(l, l.aBits ? (1u << l.aBits) - 1 : 0, (1u << l.rBits) - 1, (1u << l.gBits) - 1, (1u << l.bBits) - 1);
    row[i] = static_cast<uint16_t>((p & ~used) | v);
  }
}

void ElkBlendTowardRow16(uint16_t* row, int count, const CxLayout16& layout, uint32_t target, int amount) {
#if defined(__x86_64__)
  // The SSE2 path is used only for layouts without alpha and for rows on a 2-byte boundary;
  // everything else takes the general loop.
  if (g_isa >= CxBlitIsa::kSse2 && !layout.aBits && (reinterpret_cast<uintptr_t>(row) & 1) == 0)
    return elk_simd::BlendToward16Sse2(row, count, layout, target, amount);
#endif
  ElkBlendTowardRow16General(row, count, layout, target, amount);
}
