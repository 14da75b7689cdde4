// AVX2 kernels of the blitter, chosen at run time when the processor has
// AVX2 (this file alone is compiled with -mavx2). Same results as the
// general routine, eight 32-bit or sixteen 16-bit pixels at a time.
#include "graphics/CxBlit.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

namespace elk_simd {
namespace {

// Unaligned 32-byte accesses, so the kernels work at any pixel or row alignment.
inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// Takes each byte from a where the matching mask byte has its top bit set, otherwise from b; the
// masks below are whole-pixel compare results, so whole pixels are chosen.
inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }
// With each pixel widened to four 16-bit words (blue, green, red, alpha), copies word 3, the
// alpha, into all four words of that pixel, in each 64-bit half.
inline __m256i BroadcastAlpha16(__m256i v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}
// The movemask result when all 32 bytes of a mask are set, so every pixel of the block matched.
constexpr uint32_t kAll = 0xFFFFFFFFu;

}  // namespace

// Blends eight pixels per pass with ElkBlend32Pixel's arithmetic: alpha 0 or key pixels leave d as
// it is, alpha 255 copies s, and anything else is mixed per channel.
void Blend32Avx2(const uint32_t* s, uint32_t* d, int n, int64_t key) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i alphaWord = _mm256_set_epi16(255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0);
  const bool keyed = key != -1;
  // Key −1 truncates to 0xFFFFFFFF, which is a real pixel value, so the compare is applied only
  // when keyed is set.
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + i);
    const __m256i sa = _mm256_and_si256(sv, alphaMask);
    __m256i skip = _mm256_cmpeq_epi32(sa, zero);
    if (keyed) skip = _mm256_or_si256(skip, _mm256_cmpeq_epi32(sv, vkey));
    // A key pixel counts as skipped even when it is opaque, so the key wins over alpha 255.
    const __m256i opaque = _mm256_andnot_si256(skip, _mm256_cmpeq_epi32(sa, alphaMask));
    const uint32_t ms = static_cast<uint32_t>(_mm256_movemask_epi8(skip));
    const uint32_t mo = static_cast<uint32_t>(_mm256_movemask_epi8(opaque));
    // Whole-block shortcuts: all skipped stores nothing, all opaque stores s without reading d,
    // and a mix of only those two needs a select but no arithmetic.
    if (ms == kAll) continue;
    if (mo == kAll) {
      Store(d + i, sv);
      continue;
    }
    const __m256i dv = Load(d + i);
    if ((ms | mo) == kAll) {
      Store(d + i, Select(opaque, sv, dv));
      continue;
    }
    // Unpack and pack both work within 128-bit lanes and undo each other, so the pixels come back
    // in order without a permute.
    const __m256i slo = _mm256_unpacklo_epi8(sv, zero), shi = _mm256_unpackhi_epi8(sv, zero);
    const __m256i dlo = _mm256_unpacklo_epi8(dv, zero), dhi = _mm256_unpackhi_epi8(dv, zero);
    const __m256i alo = BroadcastAlpha16(slo), ahi = BroadcastAlpha16(shi);
    // Per word: (s·a + d·(255 − a)) >> 8. The sum is at most 255·255 = 65025, so the 16-bit
    // products and add never wrap; e.g. s 200, d 100, a 128 gives (25600 + 12700) >> 8 = 149.
    // OR-ing 255 into the alpha word makes the output alpha (255·a + dα·(255 − a)) >> 8, as in the
    // scalar form.
    const __m256i rlo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(slo, alphaWord), alo),
                         _mm256_mullo_epi16(dlo, _mm256_sub_epi16(c255, alo))),
        8);
    const __m256i rhi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_or_si256(shi, alphaWord), ahi),
                         _mm256_mullo_epi16(dhi, _mm256_sub_epi16(c255, ahi))),
        8);
    // Every word is at most 254 after the shift, so the unsigned saturation never changes a value.
    const __m256i blended = _mm256_packus_epi16(rlo, rhi);
    // Skip is tested first, then opaque, then the blend, in the same order as the early returns of
    // ElkBlend32Pixel.
    Store(d + i, Select(skip, dv, Select(opaque, sv, blended)));
  }
  // Fewer than eight pixels remain; the SSE2 kernel finishes them.
  if (i < n) Blend32Sse2(s + i, d + i, n - i, key);
}

// Copies s over d except where a pixel equals key exactly; this kernel always applies the key, as
// its parameter has no "none" value.
void Key32Avx2(const uint32_t* s, uint32_t* d, int n, uint32_t key) {
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + i);
    const __m256i m = _mm256_cmpeq_epi32(sv, vkey);
    const uint32_t mm = static_cast<uint32_t>(_mm256_movemask_epi8(m));
    // No key pixel gives a plain store, all key pixels leave d untouched, and only a mix reads d
    // so the key lanes keep it.
    if (mm == 0) {
      Store(d + i, sv);
    } else if (mm != kAll) {
      Store(d + i, Select(m, Load(d + i), sv));
    }
  }
  if (i < n) Key32Sse2(s + i, d + i, n - i, key);
}

void Add32Avx2(const uint32_t* s, uint32_t* d, int n, int64_t key) {
  const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const bool keyed = key != -1;
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sv = Load(s + i), dv = Load(d + i);
    // The mask's 0xFF bytes sit on each alpha byte, so alpha comes from s while blue, green and
    // red are saturating byte sums, e.g. 200 + 100 gives 255, as in ElkAdd32Pixel.
    __m256i r = Select(alphaMask, sv, _mm256_adds_epu8(sv, dv));
    // Key pixels write back d's own value; d is loaded and stored for every block.
    if (keyed) r = Select(_mm256_cmpeq_epi32(sv, vkey), dv, r);
    Store(d + i, r);
  }
  if (i < n) Add32Sse2(s + i, d + i, n - i, key);
}

void Copy16Avx2(const uint16_t* s, uint16_t* d, int n, int64_t key, uint16_t used) {
  // Only keys that fit in 16 bits count; −1 or any wider value means no key.
  const bool keyed = key >= 0 && key <= 0xFFFF;
  const __m256i vkey = _mm256_set1_epi16(static_cast<short>(key));
  const __m256i vused = _mm256_set1_epi16(static_cast<short>(used));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i sv = _mm256_and_si256(Load(s + i), vused);
    if (!keyed) {
      Store(d + i, sv);
      continue;
    }
    // The key is matched against the raw source, before the used mask, so bits outside the layout
    // still make a pixel differ from the key.
    const __m256i m = _mm256_cmpeq_epi16(Load(s + i), vkey);
    const uint32_t mm = static_cast<uint32_t>(_mm256_movemask_epi8(m));
    if (mm == kAll) continue;
    Store(d + i, mm ? Select(m, Load(d + i), sv) : sv);
  }
  if (i < n) Copy16Sse2(s + i, d + i, n - i, key, used);
}

// Blends sixteen 32-bit pixels onto 565 or 555 per pass with ElkBlend32To16Pixel's arithmetic:
// channels are first narrowed to the destination's widths, then mixed by the 8-bit alpha.
void Blend32To16Avx2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i c255 = _mm256_set1_epi16(255);
  const __m256i c31 = _mm256_set1_epi16(31);
  const __m256i gMask = _mm256_set1_epi16(green6 ? 63 : 31);
  const __m128i gNarrow = _mm_cvtsi32_si128(green6 ? 2 : 3);
  const __m128i rShift = _mm_cvtsi32_si128(green6 ? 11 : 10);
  const bool keyed = key != -1;
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  // packs works within 128-bit lanes; this puts the sixteen lanes back in order.
  auto pack = [](__m256i lo, __m256i hi) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8); };
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i s0 = Load(s + i), s1 = Load(s + i + 8);
    // The signed pack suits both uses here: alphas 0–255 fit in a 16-bit word, and compare masks
    // of −1 stay −1.
    const __m256i a = pack(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24));
    __m256i skip = _mm256_cmpeq_epi16(a, zero);
    if (keyed) skip = _mm256_or_si256(skip, pack(_mm256_cmpeq_epi32(s0, vkey), _mm256_cmpeq_epi32(s1, vkey)));
    const uint32_t ms = static_cast<uint32_t>(_mm256_movemask_epi8(skip));
    if (ms == kAll) continue;
    const __m256i opaque = _mm256_andnot_si256(skip, _mm256_cmpeq_epi16(a, c255));
    // Shifting left and then right by 24 isolates one byte per pixel: left 8 leaves red, left 16
    // green, left 24 blue.
    const __m256i r8 = pack(_mm256_srli_epi32(_mm256_slli_epi32(s0, 8), 24), _mm256_srli_epi32(_mm256_slli_epi32(s1, 8), 24));
    const __m256i g8 = pack(_mm256_srli_epi32(_mm256_slli_epi32(s0, 16), 24), _mm256_srli_epi32(_mm256_slli_epi32(s1, 16), 24));
    const __m256i b8 = pack(_mm256_srli_epi32(_mm256_slli_epi32(s0, 24), 24), _mm256_srli_epi32(_mm256_slli_epi32(s1, 24), 24));
    // Source narrowed to the destination widths, e.g. red 200 becomes 25, and green 200 becomes 50
    // in 565 or 25 in 555.
    const __m256i sr = _mm256_srli_epi16(r8, 3), sg = _mm256_srl_epi16(g8, gNarrow), sb = _mm256_srli_epi16(b8, 3);
    const __m256i packedSource =
        _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi16(sr, rShift), _mm256_slli_epi16(sg, 5)), sb);
    const uint32_t mo = static_cast<uint32_t>(_mm256_movemask_epi8(opaque));
    if (mo == kAll) {
      Store(d + i, packedSource);
      continue;
    }
    const __m256i dv = Load(d + i);
    const __m256i ia = _mm256_sub_epi16(c255, a);
    // Destination fields are unpacked by the same shifts; in 555 the top bit is masked away and
    // comes out zero.
    const __m256i dr = _mm256_and_si256(_mm256_srl_epi16(dv, rShift), c31);
    const __m256i dg = _mm256_and_si256(_mm256_srli_epi16(dv, 5), gMask);
    const __m256i db = _mm256_and_si256(dv, c31);
    // No word exceeds 63·255 = 16065 before the shift, so the 16-bit arithmetic is exact.
    const __m256i r = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sr, a), _mm256_mullo_epi16(dr, ia)), 8);
    const __m256i g = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sg, a), _mm256_mullo_epi16(dg, ia)), 8);
    const __m256i b = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(sb, a), _mm256_mullo_epi16(db, ia)), 8);
    const __m256i blended = _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi16(r, rShift), _mm256_slli_epi16(g, 5)), b);
    Store(d + i, Select(skip, dv, Select(opaque, packedSource, blended)));
  }
  if (i < n) Blend32To16Sse2(s + i, d + i, n - i, key, green6);
}

// Narrows sixteen pixels per pass with ElkCopy32To16Pixel's shifts and masks, each still in its
// 32-bit lane, then packs them to 16 bits.
void Copy32To16Avx2(const uint32_t* s, uint16_t* d, int n, int64_t key, bool green6) {
  const __m256i rMask = _mm256_set1_epi32(green6 ? 0xF800 : 0x7C00);
  const __m256i gMask = _mm256_set1_epi32(green6 ? 0x07E0 : 0x03E0);
  const __m256i bMask = _mm256_set1_epi32(0x001F);
  const __m128i rShift = _mm_cvtsi32_si128(green6 ? 8 : 9);
  const __m128i gShift = _mm_cvtsi32_si128(green6 ? 5 : 6);
  const bool keyed = key != -1;
  const __m256i vkey = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(key)));
  auto narrow = [&](__m256i p) {
    return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srl_epi32(p, rShift), rMask),
                                           _mm256_and_si256(_mm256_srl_epi32(p, gShift), gMask)),
                           _mm256_and_si256(_mm256_srli_epi32(p, 3), bMask));
  };
  // packus works within 128-bit lanes; this puts the sixteen lanes back in order.
  auto pack = [](__m256i lo, __m256i hi) { return _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0xD8); };
  // Values use the unsigned pack because a narrowed 565 pixel can reach 0xFFFF, which the signed
  // pack would clamp to 0x7FFF; masks use the signed pack because −1 must stay all ones, which the
  // unsigned pack would turn into 0.
  auto packMask = [](__m256i lo, __m256i hi) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8); };
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i s0 = Load(s + i), s1 = Load(s + i + 8);
    const __m256i packed = pack(narrow(s0), narrow(s1));
    if (!keyed) {
      Store(d + i, packed);
      continue;
    }
    // The key is compared with the whole 32-bit source pixel, alpha included.
    const __m256i skip = packMask(_mm256_cmpeq_epi32(s0, vkey), _mm256_cmpeq_epi32(s1, vkey));
    const uint32_t ms = static_cast<uint32_t>(_mm256_movemask_epi8(skip));
    if (ms == kAll) continue;
    Store(d + i, ms == 0 ? packed : Select(skip, Load(d + i), packed));
  }
  // The last fewer than sixteen pixels go through the scalar form here rather than to the SSE2
  // kernel.
  for (; i < n; ++i)
    if (!keyed || s[i] != static_cast<uint32_t>(key)) d[i] = ElkCopy32To16Pixel(s[i], green6);
}

// Rows of up to 512 bytes are copied with 32-byte loads and stores; longer rows go to memcpy.
void CopyRowsAvx2(const uint8_t* src, ptrdiff_t srcPitch, uint8_t* dst, ptrdiff_t dstPitch, size_t bytes, int rows) {
  for (int r = 0; r < rows; ++r, src += srcPitch, dst += dstPitch) {
    if (bytes > 512) {
      std::memcpy(dst, src, bytes);
      continue;
    }
    // Rows of sprites are short: the first and last blocks are loaded before
    // anything is stored (they may overlap), then the middle in a loop.
    const __m256i head0 = Load(src), tail0 = Load(src + bytes - 32);
    // Up to 64 bytes, two blocks cover the row; e.g. 40 bytes stores 0–31 and 8–39, writing bytes
    // 8–31 twice with the same data.
    if (bytes <= 64) {
      Store(dst, head0);
      Store(dst + bytes - 32, tail0);
      continue;
    }
    const __m256i head1 = Load(src + 32), tail1 = Load(src + bytes - 64);
    // The loop stops before the last 64 bytes, which tail1 and tail0 cover; e.g. with 200 bytes
    // the loop stores 64–159, tail1 stores 136–167 and tail0 stores 168–199.
    for (size_t i = 64; i + 64 < bytes; i += 32) Store(dst + i, Load(src + i));
    Store(dst, head0);
    Store(dst + 32, head1);
    Store(dst + bytes - 64, tail1);
    Store(dst + bytes - 32, tail0);
  }
}

// Rows of fewer than eight pixels go to the SSE2 kernel, since the head and tail stores each write
// eight.
void Fill32Avx2(uint8_t* first, int pitch, int n, int rows, uint32_t value) {
  if (n < 8) return Fill32Sse2(first, pitch, n, rows, value);
  const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
  for (int y = 0; y < rows; ++y, first += pitch) {
    auto* d = reinterpret_cast<uint32_t*>(first);
    // Unaligned first and last eight, aligned stores between (they may overlap).
    Store(d, v);
    Store(d + n - 8, v);
    // The first 32-byte boundary strictly after d: an aligned d gives d + 8, just past the head
    // store already done.
    auto* p = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(d) + 32) & ~uintptr_t{31});
    uint32_t* const end = d + n - 8;
    for (; p + 16 <= end; p += 16) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
      _mm256_store_si256(reinterpret_cast<__m256i*>(p + 8), v);
    }
    // The last aligned block may reach into the tail's pixels but never past d + n; e.g. n 20 with
    // d at 0x1004 gives head 0–7, tail 12–19, p = d + 7 and one aligned store over 7–14.
    for (; p < end; p += 8) _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
  }
}

}  // namespace elk_simd
#endif
