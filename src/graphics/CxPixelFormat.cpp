/*
 * Converts between raw pixel values and 8-bit ARGB colours for every depth the engine uses.
 * ElkReadRaw and ElkWriteRaw move raw values in and out of a row at 1 to 32 bpp. ElkDecode and
 * ElkEncode map raw values to colours and back through the palette, the 12-bit colour table or a
 * 16-bit layout, using the nearest-colour searches for the indexed cases. The screen pixel format
 * is one file-wide integer, read by the automatic and PAL12 paths, so setting it changes how later
 * 16-bit conversions resolve.
 */
#include "graphics/CxPixelFormat.h"

#include <cstring>

namespace {

int g_screenPixelFormat = 0;

// Fields in order: alpha shift and width, red shift and width, green, blue. 565 puts red at bit 11
// with 5 bits, green at 5 with 6, blue at 0 with 5.
constexpr CxLayout16 kLayout555{0, 0, 10, 5, 5, 5, 0, 5};
constexpr CxLayout16 kLayout565{0, 0, 11, 5, 5, 6, 0, 5};
constexpr CxLayout16 kLayout556{0, 0, 11, 5, 6, 5, 0, 6};
constexpr CxLayout16 kLayout655{0, 0, 10, 6, 5, 5, 0, 5};
constexpr CxLayout16 kLayout4444{12, 4, 8, 4, 4, 4, 0, 4};
// Red is at bit 0 and blue at bit 10. There is no alpha field, so decoding ignores bit 15 and
// encoding leaves it clear.
constexpr CxLayout16 kLayoutBgr{0, 0, 0, 5, 5, 5, 10, 5};

// Widen shifts left without refilling the low bits, so a 5-bit 31 becomes 248, not 255. Narrow
// shifts right, so 255 at 5 bits becomes 31.
inline int Widen(int value, int bits) { return bits >= 8 ? value : value << (8 - bits); }
inline int Narrow(int value, int bits) { return bits >= 8 ? value : value >> (8 - bits); }

CxArgb DecodeLayout(const CxLayout16& l, uint32_t raw) {
  CxArgb c;
  // A layout without alpha decodes as opaque 255.
  c.a = l.aBits ? Widen(ElkField(raw, l.aShift, l.aBits), l.aBits) : 255;
  c.r = Widen(ElkField(raw, l.rShift, l.rBits), l.rBits);
  c.g = Widen(ElkField(raw, l.gShift, l.gBits), l.gBits);
  c.b = Widen(ElkField(raw, l.bShift, l.bBits), l.bBits);
  return c;
}

uint32_t EncodeLayout(const CxLayout16& l, const CxArgb& c) {
  return ElkPackFields(l, l.aBits ? Narrow(c.a, l.aBits) : 0, Narrow(c.r, l.rBits), Narrow(c.g, l.gBits),
                       Narrow(c.b, l.bBits));
}

}  // namespace

int ElkGetScreenPixelFormat() { return g_screenPixelFormat; }
void ElkSetScreenPixelFormat(int code) { g_screenPixelFormat = code; }

// Decided at compile time from the target: only x86-64 builds report true.
bool ElkHasPackedIntegers() {
#if defined(__x86_64__) || defined(_M_X64)
  return true;
#else
  return false;
#endif
}

int ElkResolvePixelFormat(int code, int bpp) {
  // Explicit codes pass through untouched, whatever the depth.
  if (code != kPixelAuto) return code;
  if (bpp <= 8) return kPixelIndexed;
  // At 16 bpp with no screen format set, as on a 24/32-bit display, 555 is used.
  if (bpp == 16) return g_screenPixelFormat ? g_screenPixelFormat : kPixel555;
  return kPixel888;
}

void ElkChannelBits(int code, int bpp, uint8_t out[4]) {
  // Rows are indexed by format code and hold the a, r, g, b widths; codes 0 and 7 carry none.
  static const uint8_t kBits[10][4] = {
      {0, 0, 0, 0}, {0, 5, 5, 5}, {0, 5, 6, 5}, {0, 5, 5, 6}, {0, 6, 5, 5},
      {0, 8, 8, 8}, {4, 4, 4, 4}, {0, 0, 0, 0}, {0, 5, 5, 5}, {4, 5, 5, 5},
  };
  // Codes outside 0–9 fall back to row 0, all zero.
  const int index = code >= 0 && code <= 9 ? code : 0;
  std::memcpy(out, kBits[index], 4);
  // 888 gains an 8-bit alpha only at 32 bpp; at 24 bpp it stays 0, 8, 8, 8.
  if (code == kPixel888 && bpp == 32) out[0] = 8;
  // PAL12 colours follow the table's layout, so green widens to 6 bits on a 565 screen.
  if (code == kPixelPal12 && g_screenPixelFormat == kPixel565) out[2] = 6;
}

CxLayout16 ElkLayout16(int code) {
  switch (code) {
    case kPixel565: return kLayout565;
    case kPixel556: return kLayout556;
    case kPixel655: return kLayout655;
    case kPixel4444: return kLayout4444;
    case kPixelBgr1555: return kLayoutBgr;
    case kPixelPal12: return ElkPal12TableLayout();
    default: return kLayout555;
  }
}

CxLayout16 ElkPal12TableLayout() { return g_screenPixelFormat == kPixel565 ? kLayout565 : kLayout555; }

uint32_t ElkReadRaw(const CxPixelView& v, int x, int y) {
  const uint8_t* row = v.bits + static_cast<ptrdiff_t>(y) * v.pitch;
  switch (v.bpp) {
    // Sub-byte depths keep the leftmost pixel in the high bits: at 1 bpp, x = 10 reads byte 1, bit
    // 5. At 4 bpp, even x is the high nibble.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
    case 8: return row[x];
    case 16: {
      const uint8_t* p = row + 2 * x;
      // Little-endian words are assembled byte by byte, so rows need no 2-byte alignment.
      return p[0] | (p[1] << 8);
    }
    case 24: {
      const uint8_t* p = row + 3 * x;
      // The first byte in memory, blue, goes to the top of the raw value, giving 0x00BBGGRR.
      return (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    }
    case 32: {
      uint32_t value;
      // memcpy avoids an unaligned load; the value comes out in host byte order.
      std::memcpy(&value, row + 4 * x, 4);
      return value;
    }
    default: return 0;
  }
}

void ElkWriteRaw(const CxPixelView& v, int x, int y, uint32_t raw) {
  uint8_t* row = v.bits + static_cast<ptrdiff_t>(y) * v.pitch;
  switch (v.bpp) {
    case 1: {
      const int shift = 7 - (x & 7);
      // The target bits are cleared before the new ones go in, so the other pixels in the byte
      // survive; raw is cut to the depth.
      row[x >> 3] = static_cast<uint8_t>((row[x >> 3] & ~(1u << shift)) | ((raw & 1u) << shift));
      break;
    }
    case 2: {
      const int shift = 6 - 2 * (x & 3);
      row[x >> 2] = static_cast<uint8_t>((row[x >> 2] & ~(3u << shift)) | ((raw & 3u) << shift));
      break;
    }
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & ~(15u << shift)) | ((raw & 15u) << shift));
      break;
    }
    case 8: row[x] = static_cast<uint8_t>(raw); break;
    case 16: {
      uint8_t* p = row + 2 * x;
      p[0] = static_cast<uint8_t>(raw);
      p[1] = static_cast<uint8_t>(raw >> 8);
      break;
    }
    case 24: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(raw >> 16);
      p[1] = static_cast<uint8_t>(raw >> 8);
      p[2] = static_cast<uint8_t>(raw);
      break;
    }
    case 32: std::memcpy(row + 4 * x, &raw, 4); break;
    default: break;
  }
}

CxArgb ElkDecode(const CxPixelView& v, uint32_t raw) {
  CxArgb c;
  switch (v.bpp) {
    case 1:
    case 2:
    case 4:
    case 8: {
      // Three bytes per entry; raw is masked to 0–255, which keeps the lookup inside the 768-byte
      // palette. Alpha stays 255.
      const uint8_t* entry = v.palette + 3 * (raw & 0xFF);
      c.r = entry[0], c.g = entry[1], c.b = entry[2];
      return c;
    }
    case 16:
      if (v.format == kPixelPal12) {
        // With no table, every colour decodes as black. Alpha is the top nibble times 16, so 15
        // gives 240.
        const uint32_t entry = v.table12 ? v.table12[raw & 0xFFF] : 0;
        c = DecodeLayout(ElkPal12TableLayout(), entry);
        c.a = static_cast<int>((raw >> 12) & 15) * 16;
        return c;
      }
      return DecodeLayout(ElkLayout16(v.format), raw);
    case 24:
      // The inverse of ElkReadRaw's 24-bit order: the top byte is blue.
      c.b = (raw >> 16) & 0xFF, c.g = (raw >> 8) & 0xFF, c.r = raw & 0xFF;
      return c;
    case 32:
      c.a = raw >> 24, c.r = (raw >> 16) & 0xFF, c.g = (raw >> 8) & 0xFF, c.b = raw & 0xFF;
      return c;
    default: return c;
  }
}

uint32_t ElkEncode(const CxPixelView& v, const CxArgb& c) {
  switch (v.bpp) {
    case 1:
    case 2:
    case 4:
    // Searches only the first 2^bpp entries, so a 4-bit surface picks among 16.
    case 8: return static_cast<uint32_t>(ElkNearestPaletteIndex(v.palette, 1 << v.bpp, c.r, c.g, c.b));
    case 16:
      if (v.format == kPixelPal12) {
        const uint32_t index = static_cast<uint32_t>(ElkNearestTable12Index(v.table12, v.table12Size, c.r, c.g, c.b));
        // Alpha keeps its top nibble: 255 stores 15, which decodes back as 240.
        return (static_cast<uint32_t>(c.a >> 4) << 12) | index;
      }
      return EncodeLayout(ElkLayout16(v.format), c);
    // Alpha is dropped at 24 bpp.
    case 24: return (static_cast<uint32_t>(c.b) << 16) | (c.g << 8) | c.r;
    case 32: return (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
    default: return 0;
  }
}

int ElkNearestPaletteIndex(const uint8_t* palette, int count, int r, int g, int b) {
  // Starts above the largest possible distance, 3 × 255² = 195075, so entry 0 is taken whenever
  // count ≥ 1. Ties keep the lower index, and a count of 0 returns 0.
  int best = 0x30000;
  int bestIndex = 0;
  for (int i = 0; i < count; ++i) {
    const int dr = r - palette[3 * i], dg = g - palette[3 * i + 1], db = b - palette[3 * i + 2];
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      bestIndex = i;
      if (distance == 0) break;  // nothing can be strictly smaller
    }
  }
  return bestIndex;
}

int ElkNearestTable12Index(const uint16_t* table, int size, int r, int g, int b) {
  if (!table) return 0;
  const CxLayout16 l = ElkPal12TableLayout();
  // The target is cut to 5 bits to match the table fields, so 200 becomes 25.
  r >>= 3, g >>= 3, b >>= 3;
  int best = 0x30000;
  int bestIndex = 0;
  // Bounded by both the caller's size and the 4096 capacity.
  for (int i = 0; i < size && i < kTable12Capacity; ++i) {
    // Entries are compared on their 5-bit fields (a 6-bit green drops its low bit).
    const int er = ElkField(table[i], l.rShift + l.rBits - 5, 5);
    // For 565 green this is shift 6: bits 6–10, the top five of its six.
    const int eg = ElkField(table[i], l.gShift + l.gBits - 5, 5);
    const int eb = ElkField(table[i], l.bShift + l.bBits - 5, 5);
    const int distance = (r - er) * (r - er) + (g - eg) * (g - eg) + (b - eb) * (b - eb);
    if (distance < best) {
      best = distance;
      bestIndex = i;
      if (distance == 0) break;
    }
  }
  return bestIndex;
}
