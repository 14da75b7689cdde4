// SSE2 kernels of the blitter (the x86-64 baseline). Each gives exactly the
// bytes of the general routine; CxBlit_test compares them on random input.
#include "graphics/CxBlit.h"

#if defined(__x86_64__)
#include <emmintrin.h>

#include <cstring>

namespace elk_simd {
namespace {

// Unaligned 16-byte load and store. Rows and pixel runs reaching these kernels carry no alignment
// guarantee, so every kernel uses these, except the middle stores of Fill32Sse2.
inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
/// (mask & a) | (~mask & b)
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// Copies word 3 of each 64-bit half into all four words of that half. On pixels unpacked to 16-bit
// lanes, word 3 is the alpha, so every lane of a pixel gets that pixel's alpha.
inline __m128i BroadcastAlpha16(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

}  // namespace

// Alpha-blends 32-bit ARGB pixels four at a time; key -1 means unkeyed. A lane is skipped when its
// alpha is 0 or it equals the key, and copied when its alpha is 255. Blocks that are all skipped,
// all opaque or only those two kinds never reach the multiply path. The last n % 4 pixels go
// through ElkBlend32Pixel, with only the key tested here.
void Blend32Sse2(const uint32_t* s, uint32_t* d, int n, int64_t key) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i c255 = _mm_set1_epi16(255);
  // The source's alpha word is raised to 255 so the alpha channel blends toward opaque.
  const __m128i alphaWord = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const bool keyed = key != -1;
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i sa = _mm_and_si128(sv, alphaMask);
    __m128i skip = _mm_cmpeq_epi32(sa, zero);
    if (keyed) skip = _mm_or_si128(skip, _mm_cmpeq_epi32(sv, vkey));
    // Skipped lanes are removed from opaque, so a key pixel with alpha 255 still leaves the
    // destination untouched.
    const __m128i opaque = _mm_andnot_si128(skip, _mm_cmpeq_epi32(sa, alphaMask));
    // movemask gives one bit per byte, so 0xFFFF means all four pixels are in that set.
    const int ms = _mm_movemask_epi8(skip), mo = _mm_movemask_epi8(opaque);
    if (ms == 0xFFFF) continue;
    if (mo == 0xFFFF) {
      Store(d + i, sv);
      continue;
    }
    const __m128i dv = Load(d + i);
    if ((ms | mo) == 0xFFFF) {
      Store(d + i, Select(opaque, sv, dv));
      continue;
    }
    const __m128i slo = _mm_unpacklo_epi8(sv, zero), shi = _mm_unpackhi_epi8(sv, zero);
    const __m128i dlo = _mm_unpacklo_epi8(dv, zero), dhi = _mm_unpackhi_epi8(dv, zero);
    const __m128i alo = BroadcastAlpha16(slo), ahi = BroadcastAlpha16(shi);
    // Each channel is (s·a + d·(255 − a)) >> 8, which is at most 255·255 = 65025. mullo keeps the
    // low 16 bits and the logical shift reads them unsigned, so nothing is lost. For s = 200, d =
    // 100, a = 128: (25600 + 12700) >> 8 = 149.
    const __m128i rlo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(slo, alphaWord), alo),
                                                     _mm_mullo_epi16(dlo, _mm_sub_epi16(c255, alo))),
                                       8);
    const __m128i rhi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(shi, alphaWord), ahi),
                                                     _mm_mullo_epi16(dhi, _mm_sub_epi16(c255, ahi))),
                                       8);
    // The 16-bit results are at most 65025 >> 8 = 254, so packus narrows them to bytes without
    // saturating.
    const __m128i blended = _mm_packus_epi16(rlo, rhi);
    // Skipped lanes keep dv and opaque lanes take sv, so only partial-alpha lanes use the blended
    // value.
    Store(d + i, Select(skip, dv, Select(opaque, sv, blended)));
  }
  for (; i < n; ++i)
    if (!keyed || s[i] != static_cast<uint32_t>(key)) d[i] = ElkBlend32Pixel(s[i], d[i]);
}

// Copies source pixels except those equal to key, which leave the destination as it was. An
// all-key block stores nothing, and a key-free block needs no destination load.
void Key32Sse2(const uint32_t* s, uint32_t* d, int n, uint32_t key) {
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i);
    const __m128i m = _mm_cmpeq_epi32(sv, vkey);
    const int mm = _mm_movemask_epi8(m);
    if (mm == 0) {
      Store(d + i, sv);
    } else if (mm != 0xFFFF) {
      Store(d + i, Select(m, Load(d + i), sv));
    }
  }
  for (; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

// Adds the colour bytes with per-byte saturation, so 200 + 100 gives 255; the alpha byte is taken
// from the source. When key is not -1, pixels equal to it keep the destination.
void Add32Sse2(const uint32_t* s, uint32_t* d, int n, int64_t key) {
  const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const bool keyed = key != -1;
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = Load(s + i), dv = Load(d + i);
    // alphaMask selects the top byte, so the saturated sum is used only for the three colour
    // bytes.
    __m128i r = Select(alphaMask, sv, _mm_adds_epu8(sv, dv));
    if (keyed) r = Select(_mm_cmpeq_epi32(sv, vkey), dv, r);
    Store(d + i, r);
  }
  for (; i < n; ++i)
    if (!keyed || s[i] != static_cast<uint32_t>(key)) d[i] = ElkAdd32Pixel(s[i], d[i]);
}

// Copies 16-bit pixels masked by used, eight at a time. Only a key in 0..0xFFFF is honoured; -1 or
// any larger value copies every pixel.
void Copy16Sse2(const uint16_t* s, uint16_t* d, int n, int64_t key, uint16_t used) {
  const bool keyed = key >= 0 && key <= 0xFFFF;
  const __m128i vkey = _mm_set1_epi16(static_cast<short>(key));
  const __m128i vused = _mm_set1_epi16(static_cast<short>(used));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i sv = Load(s + i);
    if (!keyed) {
      Store(d + i, _mm_and_si128(sv, vused));
      continue;
    }
    const __m128i m = _mm_cmpeq_epi16(sv, vkey);
    const int mm = _mm_movemask_epi8(m);
    if (mm == 0xFFFF) continue;
    Store(d + i, mm ? Select(m, Load(d + i), _mm_and_si128(sv, vused)) : _mm_and_si128(sv, vused));
  }
  for (; i < n; ++i)
    if (!keyed || s[i] != key) d[i] = static_cast<uint16_t>(s[i] & used);
}

// Blends ARGB pixels into 16-bit ones eight at a time. green6 selects 5-6-5 fields (red at bit 11,
// green 6 bits), otherwise 5-5-5 (red at bit 10). Source channels are cut to their field width,
// then mixed by (s·a + d·(255 − a)) >> 8. Red 20 over 10 at a = 128 gives (2560 + 1270) >> 8 = 14.
void Blend32To16Sse2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i c255 = _mm_set1_epi16(255);
  const __m128i c31 = _mm_set1_epi16(31);
  const __m128i gMask = _mm_set1_epi16(green6 ? 63 : 31);
  const __m128i gNarrow = _mm_cvtsi32_si128(green6 ? 2 : 3);
  const __m128i rShift = _mm_cvtsi32_si128(green6 ? 11 : 10);
  const bool keyed = key != -1;
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s0 = Load(s + i), s1 = Load(s + i + 4);
    // One 16-bit lane per pixel: alpha, then each channel narrowed to its width.
    const __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
    __m128i skip = _mm_cmpeq_epi16(a, zero);
    // The signed pack turns each all-ones 32-bit compare into an all-ones 16-bit lane and zero
    // into zero, so the key mask lines up with the alpha lanes.
    if (keyed) skip = _mm_or_si128(skip, _mm_packs_epi32(_mm_cmpeq_epi32(s0, vkey), _mm_cmpeq_epi32(s1, vkey)));
    const int ms = _mm_movemask_epi8(skip);
    if (ms == 0xFFFF) continue;
    const __m128i opaque = _mm_andnot_si128(skip, _mm_cmpeq_epi16(a, c255));
    const __m128i r8 = _mm_packs_epi32(_mm_srli_epi32(_mm_slli_epi32(s0, 8), 24), _mm_srli_epi32(_mm_slli_epi32(s1, 8), 24));
    const __m128i g8 = _mm_packs_epi32(_mm_srli_epi32(_mm_slli_epi32(s0, 16), 24), _mm_srli_epi32(_mm_slli_epi32(s1, 16), 24));
    const __m128i b8 = _mm_packs_epi32(_mm_srli_epi32(_mm_slli_epi32(s0, 24), 24), _mm_srli_epi32(_mm_slli_epi32(s1, 24), 24));
    // Keeps the top five bits of red and blue, and the top six (5-6-5) or five (5-5-5) bits of
    // green.
    const __m128i sr = _mm_srli_epi16(r8, 3), sg = _mm_srl_epi16(g8, gNarrow), sb = _mm_srli_epi16(b8, 3);
    const __m128i packedSource = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(sr, rShift), _mm_slli_epi16(sg, 5)), sb);
    const int mo = _mm_movemask_epi8(opaque);
    if (mo == 0xFFFF) {
      Store(d + i, packedSource);
      continue;
    }
    const __m128i dv = Load(d + i);
    const __m128i ia = _mm_sub_epi16(c255, a);
    const __m128i dr = _mm_and_si128(_mm_srl_epi16(dv, rShift), c31);
    const __m128i dg = _mm_and_si128(_mm_srli_epi16(dv, 5), gMask);
    const __m128i db = _mm_and_si128(dv, c31);
    const __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sr, a), _mm_mullo_epi16(dr, ia)), 8);
    const __m128i g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sg, a), _mm_mullo_epi16(dg, ia)), 8);
    const __m128i b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(sb, a), _mm_mullo_epi16(db, ia)), 8);
    const __m128i blended = _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, rShift), _mm_slli_epi16(g, 5)), b);
    Store(d + i, Select(skip, dv, Select(opaque, packedSource, blended)));
  }
  for (; i < n; ++i)
    if (!keyed || s[i] != static_cast<uint32_t>(key)) d[i] = ElkBlend32To16Pixel(s[i], d[i], green6);
}

// Builds each 16-bit pixel from masked, shifted copies of the whole pixel. For 5-6-5: red bits
// 23–19 shifted right 8 land at 15–11, green bits 15–10 shifted 5 land at 10–5, and blue bits 7–3
// shifted 3 land at 4–0.
void Copy32To16Sse2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6) {
  // Each channel's top bits moved straight to its place in the 16-bit pixel.
  const __m128i rMask = _mm_set1_epi32(green6 ? 0xF800 : 0x7C00);
  const __m128i gMask = _mm_set1_epi32(green6 ? 0x07E0 : 0x03E0);
  const __m128i bMask = _mm_set1_epi32(0x001F);
  const __m128i rShift = _mm_cvtsi32_si128(green6 ? 8 : 9);
  const __m128i gShift = _mm_cvtsi32_si128(green6 ? 5 : 6);
  const bool keyed = key != -1;
  const __m128i vkey = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  // A value with the top red bit set, such as 0xF800, exceeds 32767 and would saturate in the
  // pack. As −2048 it packs back to 0xF800.
  auto narrow = [&](__m128i p) {
    const __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srl_epi32(p, rShift), rMask),
                                                _mm_and_si128(_mm_srl_epi32(p, gShift), gMask)),
                                   _mm_and_si128(_mm_srli_epi32(p, 3), bMask));
    // Sign-extend the low half so the signed pack keeps all sixteen bits.
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i s0 = Load(s + i), s1 = Load(s + i + 4);
    const __m128i packed = _mm_packs_epi32(narrow(s0), narrow(s1));
    if (!keyed) {
      Store(d + i, packed);
      continue;
    }
    const __m128i skip = _mm_packs_epi32(_mm_cmpeq_epi32(s0, vkey), _mm_cmpeq_epi32(s1, vkey));
    const int ms = _mm_movemask_epi8(skip);
    if (ms == 0xFFFF) continue;
    Store(d + i, ms == 0 ? packed : Select(skip, Load(d + i), packed));
  }
  for (; i < n; ++i)
    if (!keyed || s[i] != static_cast<uint32_t>(key)) d[i] = ElkCopy32To16Pixel(s[i], green6);
}

// Copies rows of bytes each, stepping both pointers by their own pitch; rows over 512 bytes go to
// memcpy. Shorter rows are copied in 16-byte blocks, with one last block ending exactly at bytes.
// That block re-copies bytes already written rather than using a byte loop, so a row's source and
// destination must not overlap.
void CopyRowsSse2(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows) {
  for (int r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
    if (bytes > 512) {
      std::memcpy(dst, src, bytes);
      continue;
    }
    // Sixteen bytes at a time, the last block overlapping the one before.
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) Store(dst + i, Load(src + i));
    if (i < bytes) Store(dst + bytes - 16, Load(src + bytes - 16));
  }
}

// Fills rows of n 32-bit values; pitch is in bytes. Rows under four pixels are filled one value at
// a time.
void Fill32Sse2(uint8_t* first, int pitch, int n, int rows, uint32_t value) {
  const __m128i v = _mm_set1_epi32(static_cast<int>(value));
  for (int y = 0; y < rows; ++y, first += pitch) {
    auto* d = reinterpret_cast<uint32_t*>(first);
    if (n < 4) {
      for (int i = 0; i < n; ++i) d[i] = value;
      continue;
    }
    // Unaligned first and last four, aligned stores between (they may overlap).
    Store(d, v);
    Store(d + n - 4, v);
    // p is the first 16-byte boundary past d, at most four pixels on, so no pixel is missed after
    // the first store. For d ending in 0x08 and n = 10: p = d + 2 and end = d + 6. One aligned
    // store covers pixels 2–5, and the stores at 0–3 and 6–9 finish the row.
    auto* p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(d) + 16) & ~uintptr_t{15});
    uint32_t* const end = d + n - 4;
    for (; p + 8 <= end; p += 8) {
      _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
      _mm_store_si128(reinterpret_cast<__m128i*>(p + 4), v);
    }
    for (; p < end; p += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  }
}

// Moves each colour field toward target's field by amount/256: (v·(256 − amount) + t·amount) >> 8,
// using the layout's shifts and widths. For v = 20, t = 31, amount = 64: (3840 + 1984) >> 8 = 22.
// Bits outside the three fields pass through unchanged.
void BlendToward16Sse2(uint16_t* row, int count, const CxLayout16& l, uint32_t target, int amount) {
  const int keep = 256 - amount;
  const uint16_t used = static_cast<uint16_t>(ElkPackFields(l, 0, (1u << l.rBits) - 1, (1u << l.gBits) - 1, (1u << l.bBits) - 1));
  const __m128i vkeep = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i unused = _mm_set1_epi16(static_cast<short>(~used));
  struct Channel {
    __m128i shift, mask, add;
  } ch[3];
  const int shifts[3] = {l.rShift, l.gShift, l.bShift}, bits[3] = {l.rBits, l.gBits, l.bBits};
  for (int c = 0; c < 3; ++c) {
    const int mask = (1 << bits[c]) - 1;
    ch[c].shift = _mm_cvtsi32_si128(shifts[c]);
    ch[c].mask = _mm_set1_epi16(static_cast<short>(mask));
    // t·amount is the same for every pixel, so it is computed once per channel.
    ch[c].add = _mm_set1_epi16(static_cast<short>(((target >> shifts[c]) & mask) * amount));
  }
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = Load(row + i);
    __m128i out = _mm_and_si128(p, unused);
    for (const Channel& c : ch) {
      const __m128i v = _mm_and_si128(_mm_srl_epi16(p, c.shift), c.mask);
      const __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, vkeep), c.add), 8);
      out = _mm_or_si128(out, _mm_sll_epi16(mixed, c.shift));
    }
    Store(row + i, out);
  }
  // The remaining count − i pixels, 0 to 7, go through the general routine.
  ElkBlendTowardRow16General(row + i, count - i, l, target, amount);
}

}  // namespace elk_simd
#endif
