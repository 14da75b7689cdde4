/*
 * Implements the software pixel surface: building and dropping its buffer (owned through the
 * cached-object memory manager or borrowed from a caller), whole-surface copies, depth and 16-bit
 * layout conversion, palette building and colour queries. Pixel work runs under a CxSurfaceLock
 * and goes through a CxPixelView from View(). ElkReadRaw/ElkWriteRaw and ElkDecode/ElkEncode
 * translate the raw values. Process-wide hooks kept here supply the surface factory and the image
 * load and save filters. Create must succeed before the pixel methods do anything, most int
 * methods return early while the error code is non-zero, and palette or format changes drop the
 * 8-to-16 table.
 */
#include "graphics/CxDrawSurface.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "graphics/CxBlit.h"

namespace {

// Builds the 768-byte default palette once: entry i starts as the grey (i, i, i), then the twenty
// system colours are written over entries 0–9 and 246–255.
struct DefaultPaletteTable {
  uint8_t bytes[768];
  DefaultPaletteTable() {
    for (int i = 0; i < 256; ++i) bytes[3 * i] = bytes[3 * i + 1] = bytes[3 * i + 2] = static_cast<uint8_t>(i);
    static const uint8_t kSystem[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    for (int k = 0; k < 20; ++k) {
      // k 0–9 land on indices 0–9; k 10–19 land on 236 + k, that is 246–255, the last ten entries.
      const int index = k < 10 ? k : 236 + k;
      std::memcpy(bytes + 3 * index, kSystem[k], 3);
    }
  }
};

// A function-local static, built on first use and shared by DefaultPalette, the constructor and
// BuildPalette's reserved colours.
const DefaultPaletteTable& DefaultTable() {
  static const DefaultPaletteTable table;
  return table;
}

// Process-wide hooks, null until installed; Load and Save report an error while theirs is null,
// and ElkNewDrawSurface falls back to a plain surface.
CxImageIoFn g_load = nullptr;
CxImageIoFn g_save = nullptr;
CxDrawSurfaceFactory g_factory = nullptr;

bool ValidDepth(int bpp) {
  return bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Bytes for one row, rounded up to whole bytes: 10 pixels at 4 bpp give (40 + 7) / 8 = 5, and 3
// pixels at 1 bpp give 1.
int64_t MinPitch(int64_t width, int bpp) { return (width * bpp + 7) / 8; }

/// Channel value moved between widths: narrowing keeps the top bits, widening shifts left.
int ConvertChannel(int value, int fromBits, int toBits) {
  // A target width of zero drops the channel. Example: 6-bit green 40 to 5 bits gives 20, and
  // 5-bit 20 to 6 bits gives 40.
  if (toBits == 0) return 0;
  if (fromBits == 0) return (1 << toBits) - 1;  // a layout without alpha is opaque
  return toBits < fromBits ? value >> (fromBits - toBits) : value << (toBits - fromBits);
}

// Red in bits 0–7, green in 8–15, blue in 16–23; std::map orders colours by this key, which sets
// BuildPalette's tie-break and output order.
inline uint32_t RgbKey(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

}  // namespace

std::unique_ptr<CxDrawSurface> ElkNewDrawSurface() {
  // An installed factory may return null; CreateSurface checks for that.
  return g_factory ? g_factory() : std::make_unique<CxDrawSurface>();
}
void ElkSetDrawSurfaceFactory(CxDrawSurfaceFactory factory) { g_factory = factory; }

const uint8_t* CxDrawSurface::DefaultPalette() { return DefaultTable().bytes; }

void CxDrawSurface::SetImageIo(CxImageIoFn load, CxImageIoFn save) {
  g_load = load;
  g_save = save;
}

void CxDrawSurface::GetImageIo(CxImageIoFn* load, CxImageIoFn* save) {
  if (load) *load = g_load;
  if (save) *save = g_save;
}

// Every new surface starts with the default palette; size and buffer stay zero until Create.
CxDrawSurface::CxDrawSurface() {
  std::memcpy(m_palette, DefaultPalette(), sizeof m_palette);
}

CxDrawSurface::~CxDrawSurface() {
  // Destroy frees only an owned buffer; an external one is left to its owner.
  Destroy();
  Free8To16Table();
}

bool CxDrawSurface::AllocateBits(int64_t size) {
  // Cleared first so a failed allocation leaves no stale pointer; sizes above INT_MAX never reach
  // AllocateCached.
  m_pBits = nullptr;
  if (size <= 0 || size > INT_MAX || !AllocateCached(static_cast<size_t>(size))) return false;
  m_pBits = static_cast<uint8_t*>(UseCached());
  return m_pBits != nullptr;
}


bool CxDrawSurface::Purge() {
  // Refused for borrowed buffers and uncreated surfaces; on success the pointer is cleared so the
  // next Lock fetches the buffer back through UseCached.
  if (HasExternalBits() || !IsCreated() || !SwapOut()) return false;
  m_pBits = nullptr;
  return true;
}

int CxDrawSurface::Create(int width, int height, int bpp, int pitch, uint8_t* bits, int format) {
  // The old buffer goes first, so a failed Create leaves the surface empty; each check below
  // reports before any field is set.
  Destroy();
  if (m_error) return m_error;
  if (width <= 0 || height <= 0) return ReportError(kErrInvalidArgument, "Invalid surface size %d x %d", width, height);
  if (!ValidDepth(bpp)) return ReportError(kErrInvalidArgument, "Invalid bits per pixel %d", bpp);
  const int64_t minPitch = MinPitch(width, bpp);
  // Pitch −1 means tight rows; an explicit pitch may be wider but not narrower, e.g. width 10 at
  // 24 bpp needs at least 30.
  if (pitch != -1 && pitch < minPitch)
    return ReportError(kErrInvalidArgument, "Invalid pitch %d for %d pixels at %d bpp", pitch, width, bpp);
  const int64_t rowBytes = pitch == -1 ? minPitch : pitch;
  // Row bytes stay below 2^35 and the height below 2^31; the product is
  // taken wide so that no size can wrap into a small allocation.
  const __int128 wide = static_cast<__int128>(rowBytes) * height;
  // Saturates so that the INT_MAX test below rejects any huge product instead of seeing a
  // truncated value.
  const int64_t bytes = wide > INT64_MAX ? INT64_MAX : static_cast<int64_t>(wide);
  if (bytes > INT_MAX || m_minAllocation > INT_MAX)
    return ReportError(kErrOutOfMemory, "Unable to allocate %ld bytes for m_pBits", static_cast<long>(bytes));
  m_width = width;
  m_height = height;
  m_bpp = bpp;
  // Runs after m_bpp is set because a format code of 0 is resolved against the depth.
  SetPixelFormat(format);
  m_pitch = static_cast<int>(rowBytes);
  m_pBits = bits;
  // A borrowed buffer is marked external so Destroy, SetBits and Purge never free or swap it.
  if (bits)
    m_flags |= kExternalBits;
  else
    m_flags &= static_cast<uint8_t>(~kExternalBits);
  // Owned buffers get at least m_minAllocation bytes; on failure the dimensions are zeroed so the
  // surface reads as empty.
  if (!bits && !AllocateBits(std::max<int64_t>(bytes, m_minAllocation))) {
    m_width = m_height = m_bpp = m_pitch = 0;
    return ReportError(kErrOutOfMemory, "Unable to allocate %ld bytes for m_pBits", static_cast<long>(bytes));
  }
  // Set only once the buffer exists; Lock fetches an owned buffer only for created surfaces.
  m_flags |= kCreated;
  return m_error;
}

// Frees only an owned buffer, then clears the PAL12 table and the dimensions; palette, colour key,
// name and error code survive.
int CxDrawSurface::Destroy() {
  if (!HasExternalBits()) FreeCached();
  m_pBits = nullptr;
  m_flags &= static_cast<uint8_t>(~(kCreated | kExternalBits));
  m_table12.reset();
  m_table12Size = 0;
  m_width = m_height = m_bpp = m_pitch = 0;
  return m_error;
}

void CxDrawSurface::Assign(const CxDrawSurface& other) {
  if (&other != this) CopyFrom(other);
}

// The colour key, user value and palette are copied even from an uncreated surface. A created one
// is recreated at the same size, depth, pitch and format in a buffer of this surface's own, and
// its bytes are copied.
void CxDrawSurface::CopyFrom(const CxDrawSurface& other) {
  if (&other == this) return;
  Destroy();
  m_colorKey = other.m_colorKey;
  m_userValue = other.m_userValue;
  std::memcpy(m_palette, other.m_palette, sizeof m_palette);
  Free8To16Table();
  if (!other.IsCreated()) return;
  if (Create(other.m_width, other.m_height, other.m_bpp, other.m_pitch, nullptr, other.m_pixelFormat)) return;
  if (other.m_table12) SetTable12(other.m_table12.get(), other.m_table12Size);
  // CopyBitsTo locks its source, hence the const_cast.
  const_cast<CxDrawSurface&>(other).CopyBitsTo(this);
}

// Copies raw bytes, row padding included; only the destination's total pitch × height is checked,
// not its layout.
int CxDrawSurface::CopyBitsTo(CxDrawSurface* other) {
  if (m_error || !other || other->GetError()) return m_error;
  CxSurfaceLock mine(this), theirs(other);
  if (!mine.ok() || !theirs.ok()) return m_error;
  const int64_t bytes = int64_t{m_pitch} * m_height;
  if (int64_t{other->m_pitch} * other->m_height < bytes)
    return ReportError(kErrInvalidArgument, "CopyBitsTo: destination holds fewer than %ld bytes", static_cast<long>(bytes));
  std::memmove(other->m_pBits, m_pBits, static_cast<size_t>(bytes));
  return m_error;
}

// The copy gets this surface's depth, format, palette and PAL12 table, but a tight pitch.
std::unique_ptr<CxDrawSurface> CxDrawSurface::CreateSurface(const CxRect* rect) {
  if (m_error) return nullptr;
  CxRect area;
  ClipRect(rect, &area);  // an empty area makes Create fail below
  std::unique_ptr<CxDrawSurface> surface = ElkNewDrawSurface();
  if (!surface) {
    ReportError(kErrOutOfMemory, "Unable to allocate a new CxDrawSurface");
    return nullptr;
  }
  std::memcpy(surface->m_palette, m_palette, sizeof m_palette);
  if (surface->Create(area.Width(), area.Height(), m_bpp, -1, nullptr, m_pixelFormat)) {
    ReportError(kErrOutOfMemory, "CreateSurface() failed");
    return nullptr;
  }
  if (m_table12) surface->SetTable12(m_table12.get(), m_table12Size);
  CxSurfaceLock mine(this), theirs(surface.get());
  if (mine.ok() && theirs.ok()) {
    const CxPixelView from = View(), to = surface->View();
    // At 8 bpp and up an area row is contiguous, so each row is one memcpy of width ×
    // bytes-per-pixel; below 8 bpp pixels share bytes and move one at a time.
    if (m_bpp >= 8) {
      for (int y = 0; y < area.Height(); ++y)
        std::memcpy(surface->GetPixelAddress(0, y), GetPixelAddress(area.left, area.top + y),
                    static_cast<size_t>(area.Width()) * (m_bpp / 8));
    } else {
      for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) ElkWriteRaw(to, x, y, ElkReadRaw(from, area.left + x, area.top + y));
    }
  }
  // Also returned when a lock failed; the pixels are then left as allocated.
  return surface;
}

int CxDrawSurface::Load(const char* fileName, int flags) {
  if (m_error) return m_error;
  if (!g_load) return ReportError(kErrUnknown, "No image filter registered for '%s'", fileName ? fileName : "");
  // The filter fills this surface; its result becomes the error code.
  if (SetErrorCode(g_load(this, fileName, flags))) return m_error;
  // 16-bit pictures take the screen's layout, so blits onto it are plain copies.
  const int screen = ElkGetScreenPixelFormat();
  // Only 16-bit results are adjusted, and only when the screen format is known and differs.
  if (m_bpp != 16 || !screen || m_pixelFormat == screen) return m_error;
  if (m_pixelFormat == kPixelPal12) {
    // The colour table's entries are 555; a 565 screen moves red and green up a bit.
    if (screen == kPixel565 && m_table12 && m_greenBits != 6) {
      for (int i = 0; i < m_table12Size; ++i) {
        const uint16_t e = m_table12[static_cast<size_t>(i)];
        // Red and green move up one bit while blue stays: 0x7FFF becomes (0x7FE0 << 1) | 0x1F =
        // 0xFFDF.
        m_table12[static_cast<size_t>(i)] = static_cast<uint16_t>(((e & 0x7FE0) << 1) | (e & 0x1F));
      }
      // The width check above then keeps a second pass from shifting the table again.
      m_greenBits = 6;
    }
    return m_error;
  }
  return ConvertPixelFormat16(screen);
}

int CxDrawSurface::Save(const char* fileName, int flags) {
  if (m_error) return m_error;
  if (!g_save) return ReportError(kErrUnknown, "No image filter registered for '%s'", fileName ? fileName : "");
  return SetErrorCode(g_save(this, fileName, flags));
}

uint8_t* CxDrawSurface::GetPixelAddress(int x, int y) {
  if (!m_pBits) return nullptr;
  // x × bpp / 8 truncates, so below 8 bpp this is the byte holding the pixel: x 5 at 4 bpp is byte
  // 2.
  return m_pBits + static_cast<ptrdiff_t>(y) * m_pitch + static_cast<ptrdiff_t>(x) * m_bpp / 8;
}

void CxDrawSurface::SetPixelFormat(int code) {
  // m_bpp must already hold the depth; the widths come back in the order alpha, red, green, blue.
  m_pixelFormat = static_cast<uint8_t>(ElkResolvePixelFormat(code, m_bpp));
  uint8_t bits[4];
  ElkChannelBits(m_pixelFormat, m_bpp, bits);
  m_alphaBits = bits[0], m_redBits = bits[1], m_greenBits = bits[2], m_blueBits = bits[3];
}

void CxDrawSurface::SetExternalBits(bool external) {
  if (external)
    m_flags |= kExternalBits;
  else
    m_flags &= static_cast<uint8_t>(~kExternalBits);
}

void CxDrawSurface::SetTable12(const uint16_t* entries, int count) {
  // The table always holds kTable12Capacity entries, zero past count.
  count = std::clamp(count, 0, kTable12Capacity);
  m_table12.reset(new uint16_t[kTable12Capacity]());
  if (entries && count) std::memcpy(m_table12.get(), entries, sizeof(uint16_t) * static_cast<size_t>(count));
  m_table12Size = count;
}

// Works through a full copy: the copy keeps the old pixels while this surface is recreated at the
// new depth and format with a tight pitch, then each pixel is decoded from the copy and
// re-encoded.
int CxDrawSurface::ConvertFormat(int bpp, int format) {
  if (m_error || !IsCreated()) return m_error;
  if (!ValidDepth(bpp)) return ReportError(kErrInvalidArgument, "Invalid bits per pixel %d", bpp);
  format = ElkResolvePixelFormat(format, bpp);
  if (bpp == m_bpp && format == m_pixelFormat) return m_error;
  CxDrawSurface copy;
  copy.CopyFrom(*this);
  if (copy.GetError()) return SetErrorCode(copy.GetError());
  if (Create(m_width, m_height, bpp, -1, nullptr, format)) return m_error;
  // Palette depths get a palette built from the copy's colours, limited to 2^bpp entries, e.g. 16
  // at 4 bpp.
  if (bpp <= 8) copy.BuildPalette(m_palette, false, 1 << bpp);
  Free8To16Table();
  // Built before the views are taken, so the destination view carries the new table.
  if (format == kPixelPal12) BuildTable12From(copy);
  CxSurfaceLock from(&copy), to(this);
  if (!from.ok() || !to.ok()) return m_error;
  const CxPixelView src = copy.View(), dst = View();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      uint32_t raw = ElkEncode(dst, ElkDecode(src, ElkReadRaw(src, x, y)));
      if (bpp == 16 && format == kPixelBgr1555) raw |= 0x8000;
      ElkWriteRaw(dst, x, y, raw);
    }
  return m_error;
}

// Re-packs every 16-bit word in place, row padding included, moving each channel between widths
// with ConvertChannel; only plain 16-bit layouts take part.
int CxDrawSurface::ConvertPixelFormat16(int format) {
  if (m_error || m_bpp != 16) return m_error;
  format = ElkResolvePixelFormat(format, 16);
  if (format == m_pixelFormat) return m_error;
  // The 12-bit colour table layout is not a pixel layout; re-packing it is Load's business.
  if (format == kPixelPal12 || m_pixelFormat == kPixelPal12 || !ElkIsPlain16(format)) return m_error;
  CxSurfaceLock lock(this);
  if (lock.ok()) {
    const CxLayout16 from = ElkLayout16(m_pixelFormat), to = ElkLayout16(format);
    const int64_t words = int64_t{m_pitch} * m_height / 2;
    for (int64_t i = 0; i < words; ++i) {
      uint8_t* p = m_pBits + 2 * i;
      // Words are little-endian, low byte first.
      const uint32_t v = p[0] | (p[1] << 8);
      uint32_t out = ElkPackFields(to, ConvertChannel(ElkField(v, from.aShift, from.aBits), from.aBits, to.aBits),
                                   ConvertChannel(ElkField(v, from.rShift, from.rBits), from.rBits, to.rBits),
                                   ConvertChannel(ElkField(v, from.gShift, from.gBits), from.gBits, to.gBits),
                                   ConvertChannel(ElkField(v, from.bShift, from.bBits), from.bBits, to.bBits));
      if (format == kPixelBgr1555) out |= 0x8000;
      p[0] = static_cast<uint8_t>(out), p[1] = static_cast<uint8_t>(out >> 8);
    }
  }
  // The stored layout and widths change only after re-packing; the 8-to-16 table followed the old
  // layout, so it goes.
  SetPixelFormat(format);
  Free8To16Table();
  return m_error;
}

int CxDrawSurface::MatchScreenFormat() {
  const int screen = ElkGetScreenPixelFormat();
  // Without a known screen format nothing changes.
  if (!screen) return m_error;
  return ConvertPixelFormat16(screen);
}

// Removes row padding in place for owned buffers at 8 bpp and up. Row y moves from y × pitch to y
// × tight; ascending order keeps each destination at or before its source, so no unmoved row is
// overwritten, and row 0 already sits at offset 0.
int CxDrawSurface::Compact() {
  if (m_error || m_bpp < 8 || HasExternalBits()) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const int tight = static_cast<int>(MinPitch(m_width, m_bpp));
  if (m_pitch <= tight) return m_error;
  for (int y = 1; y < m_height; ++y)
    std::memmove(m_pBits + static_cast<ptrdiff_t>(y) * tight, m_pBits + static_cast<ptrdiff_t>(y) * m_pitch,
                 static_cast<size_t>(tight));
  m_pitch = tight;
  return m_error;
}

int CxDrawSurface::SetPalette(const uint8_t* bytes, int count) {
  if (!bytes || count < 0 || count > 768) return ReportError(kErrInvalidArgument, "Invalid palette of %d bytes", count);
  // Copies from the start, so a count below 768 replaces only the first count / 3 entries.
  std::memcpy(m_palette, bytes, static_cast<size_t>(count));
  Free8To16Table();
  return m_error;
}

// Each of the 256 old entries maps to its nearest entry in the new palette, and every pixel is
// replaced through that map.
void CxDrawSurface::RemapToPalette(const uint8_t* palette) {
  if (m_error || m_bpp != 8 || !palette) return;
  uint8_t map[256];
  for (int i = 0; i < 256; ++i)
    map[i] = static_cast<uint8_t>(
        ElkNearestPaletteIndex(palette, 256, m_palette[3 * i], m_palette[3 * i + 1], m_palette[3 * i + 2]));
  {
    CxSurfaceLock lock(this);
    if (!lock.ok()) return;
    for (int y = 0; y < m_height; ++y) {
      uint8_t* row = GetPixelAddress(0, y);
      for (int x = 0; x < m_width; ++x) row[x] = map[row[x]];
    }
  }
  // Installed only after remapping because the map was built from the old palette.
  SetPalette(palette, 768);
}

// Counts each pixel's RGB, then repeatedly removes the rarest non-reserved colour and adds its
// count to the nearest remaining colour by squared RGB distance. Example with maxColors 2: red 5,
// pink 1, blue 3 loses pink to red, leaving red 6 and blue 3.
int CxDrawSurface::BuildPalette(uint8_t* palette, bool reserveSystemColors, int maxColors) {
  if (m_error || !palette) return 0;
  // Reserving system colours always aims at the full 256 entries.
  if (reserveSystemColors) maxColors = 256;
  maxColors = std::clamp(maxColors, 1, 256);
  struct Info {
    int64_t count = 0;
    int fixed = -1;
  };
  std::map<uint32_t, Info> colours;  // in key order, as the merge rules want
  const uint8_t* system = DefaultPalette();
  // System colours enter with fixed indices and a count of zero; they are never removed but can
  // absorb merged counts.
  if (reserveSystemColors)
    for (int i = 0; i < 256; ++i)
      if (i <= 9 || i >= 246) colours[RgbKey(system[3 * i], system[3 * i + 1], system[3 * i + 2])].fixed = i;
  {
    CxSurfaceLock lock(this);
    if (!lock.ok()) return 0;
    const CxPixelView v = View();
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const CxArgb c = ElkDecode(v, ElkReadRaw(v, x, y));
        ++colours[RgbKey(c.r, c.g, c.b)].count;
      }
  }
  // Rarest first (first in key order among equals); reserved colours stay.
  std::set<std::pair<int64_t, uint32_t>> byCount;
  for (const auto& [key, info] : colours)
    if (info.fixed < 0) byCount.insert({info.count, key});
  // Stops above maxColors when only reserved colours remain.
  while (static_cast<int>(colours.size()) > maxColors && !byCount.empty()) {
    const auto [count, key] = *byCount.begin();
    byCount.erase(byCount.begin());
    colours.erase(key);
    const int r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
    int64_t best = 999999999;
    auto nearest = colours.end();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
      const int dr = r - static_cast<int>(it->first & 0xFF), dg = g - static_cast<int>((it->first >> 8) & 0xFF),
                db = b - static_cast<int>((it->first >> 16) & 0xFF);
      const int64_t distance = dr * dr + dg * dg + db * db;
      if (distance < best) best = distance, nearest = it;
    }
    if (nearest == colours.end()) break;
    // A count is part of the set's ordering, so the entry is erased and reinserted around the
    // update.
    if (nearest->second.fixed < 0) byCount.erase({nearest->second.count, nearest->first});
    nearest->second.count += count;
    if (nearest->second.fixed < 0) byCount.insert({nearest->second.count, nearest->first});
  }
  std::memset(palette, 0, 768);
  auto reserved = [&](int index) { return reserveSystemColors && (index <= 9 || index >= 246); };
  // next skips reserved slots, so with reserving on, the other colours fill indices 10–245.
  int next = 0;
  for (const auto& [key, info] : colours) {
    int index = info.fixed;
    if (index < 0) {
      while (reserved(next)) ++next;
      // Colours beyond the free slots are not written but still count in the return value.
      if (next > 255) break;
      index = next++;
    }
    palette[3 * index] = static_cast<uint8_t>(key & 0xFF);
    palette[3 * index + 1] = static_cast<uint8_t>((key >> 8) & 0xFF);
    palette[3 * index + 2] = static_cast<uint8_t>((key >> 16) & 0xFF);
  }
  return static_cast<int>(colours.size());
}

// Quantises the source to 555 keys, skipping pixels with alpha 15 or less, merges the rarest into
// the nearest (in 5-bit units) until kTable12Capacity remain, then installs them in key order.
// Example: r 255, g 128, b 8 gives 0x7C00 | 0x200 | 1.
int CxDrawSurface::BuildTable12From(const CxDrawSurface& source) {
  std::map<uint32_t, int64_t> colours;  // 555 value → count
  {
    CxDrawSurface& src = const_cast<CxDrawSurface&>(source);
    CxSurfaceLock lock(&src);
    if (!lock.ok()) return 0;
    const CxPixelView v = src.View();
    for (int y = 0; y < v.height; ++y)
      for (int x = 0; x < v.width; ++x) {
        const CxArgb c = ElkDecode(v, ElkReadRaw(v, x, y));
        if (c.a <= 15) continue;
        ++colours[((c.r & 0xF8) << 7) | ((c.g & 0xF8) << 2) | (c.b >> 3)];
      }
  }
  auto fields = [](uint32_t k, int* r, int* g, int* b) { *r = (k >> 10) & 31, *g = (k >> 5) & 31, *b = k & 31; };
  std::set<std::pair<int64_t, uint32_t>> byCount;
  for (const auto& [key, count] : colours) byCount.insert({count, key});
  while (static_cast<int>(colours.size()) > kTable12Capacity) {
    const auto [count, key] = *byCount.begin();
    byCount.erase(byCount.begin());
    colours.erase(key);
    int r, g, b;
    fields(key, &r, &g, &b);
    int64_t best = 999999999;
    auto nearest = colours.end();
    for (auto it = colours.begin(); it != colours.end(); ++it) {
      int er, eg, eb;
      fields(it->first, &er, &eg, &eb);
      const int64_t distance = (r - er) * (r - er) + (g - eg) * (g - eg) + (b - eb) * (b - eb);
      if (distance < best) best = distance, nearest = it;
    }
    byCount.erase({nearest->second, nearest->first});
    nearest->second += count;
    byCount.insert({nearest->second, nearest->first});
  }
  std::vector<uint16_t> entries;
  const CxLayout16 l = ElkPal12TableLayout();
  for (const auto& [key, count] : colours) {
    int r, g, b;
    fields(key, &r, &g, &b);
    // A table layout with six green bits gets green doubled from 5 to 6 bits.
    entries.push_back(static_cast<uint16_t>(ElkPackFields(l, 0, r, l.gBits == 6 ? g << 1 : g, b)));
  }
  SetTable12(entries.data(), static_cast<int>(entries.size()));
  return m_table12Size;
}

uint32_t CxDrawSurface::MakeColor(int a, int r, int g, int b) {
  // Each argument is masked to 8 bits before packing as 0xAARRGGBB.
  return MakeColor((static_cast<uint32_t>(a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF));
}

uint32_t CxDrawSurface::MakeColor(uint32_t argb) {
  const int a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  // Palette depths give the nearest of the 2^bpp entries; 24 bpp puts blue in the high byte and
  // red in the low; 32 bpp takes argb unchanged.
  if (m_bpp <= 8) return static_cast<uint32_t>(ElkNearestPaletteIndex(m_palette, 1 << std::clamp(m_bpp, 1, 8), r, g, b));
  if (m_bpp == 24) return (static_cast<uint32_t>(b) << 16) | (g << 8) | r;
  if (m_bpp == 32) return argb;
  // Example: r 255, g 0, b 8 gives 0x8000 | (1 << 10) | 31 = 0x841F.
  if (m_pixelFormat == kPixelBgr1555) return 0x8000u | ((b >> 3) << 10) | ((g >> 3) << 5) | (r >> 3);
  CxArgb c;
  c.a = a, c.r = r, c.g = g, c.b = b;
  return ElkEncode(View(), c);
}

uint32_t CxDrawSurface::GetColor(uint32_t value) const {
  const CxArgb c = ElkDecode(View(), value);
  return (static_cast<uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

void CxDrawSurface::SplitColor(uint32_t value, uint8_t* a, uint8_t* r, uint8_t* g, uint8_t* b) const {
  const CxArgb c = ElkDecode(View(), value);
  if (a) *a = static_cast<uint8_t>(c.a);
  if (r) *r = static_cast<uint8_t>(c.r);
  if (g) *g = static_cast<uint8_t>(c.g);
  if (b) *b = static_cast<uint8_t>(c.b);
}

uint16_t CxDrawSurface::PaletteEntryTo16(int index) {
  // 2^bpp entries for palette depths, 256 otherwise.
  const int entries = m_bpp >= 1 && m_bpp <= 8 ? 1 << m_bpp : 256;
  if (index < 0 || index >= entries) {
    ReportError(kErrInvalidArgument, "Palette index %d beyond the palette's %d entries", index, entries);
    return 0;
  }
  // The surface's own layout when it is plain 16-bit, else 555; each channel keeps its top bits,
  // so 200 at 5 bits is 25.
  const CxLayout16 l = m_bpp == 16 && ElkIsPlain16(m_pixelFormat) ? ElkLayout16(m_pixelFormat) : ElkLayout16(kPixel555);
  const uint8_t* e = m_palette + 3 * index;
  return static_cast<uint16_t>(ElkPackFields(l, 0, e[0] >> (8 - l.rBits), e[1] >> (8 - l.gBits), e[2] >> (8 - l.bBits)));
}

int CxDrawSurface::Build8To16Table(int format) {
  if (m_error || m_bpp > 8 || m_bpp < 1) return m_error;
  // Formats other than these four pack as 555, yet the requested code is what gets recorded.
  const bool own = format == kPixel565 || format == kPixel556 || format == kPixel655 || format == kPixelBgr1555;
  const CxLayout16 l = ElkLayout16(own ? format : kPixel555);
  const int entries = 1 << m_bpp;
  m_table8to16.reset(new uint16_t[static_cast<size_t>(entries)]);
  for (int i = 0; i < entries; ++i) {
    const uint8_t* e = m_palette + 3 * i;
    m_table8to16[static_cast<size_t>(i)] =
        static_cast<uint16_t>(ElkPackFields(l, 0, e[0] >> (8 - l.rBits), e[1] >> (8 - l.gBits), e[2] >> (8 - l.bBits)));
  }
  m_table8to16Format = format;
  return m_error;
}

void CxDrawSurface::Free8To16Table() {
  m_table8to16.reset();
  m_table8to16Format = -1;
}

// Marks raw values in a flag vector of 2^bits entries, bits capped at 24; masking to that width
// ignores the top byte of 32-bit pixels. An allocation failure gives 0.
int CxDrawSurface::CountColors() {
  if (m_error) return 0;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return 0;
  const int bits = m_bpp >= 24 ? 24 : m_bpp;
  std::vector<bool> seen;
  try {
    seen.assign(size_t{1} << bits, false);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const CxPixelView v = View();
  int count = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const uint32_t raw = ElkReadRaw(v, x, y) & ((1u << bits) - 1);
      if (!seen[raw]) seen[raw] = true, ++count;
    }
  return count;
}

int CxDrawSurface::CountPixels(uint32_t value) {
  if (m_error) return 0;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return 0;
  int count = 0;
  // At 16 bpp every word of the buffer is compared, row padding included; other depths read only
  // width × height pixels.
  if (m_bpp == 16) {
    const int64_t words = int64_t{m_pitch} * m_height / 2;
    for (int64_t i = 0; i < words; ++i) count += static_cast<uint32_t>(m_pBits[2 * i] | (m_pBits[2 * i + 1] << 8)) == value;
    return count;
  }
  const CxPixelView v = View();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) count += ElkReadRaw(v, x, y) == value;
  return count;
}

bool CxDrawSurface::FindPixel(uint32_t value, int* x, int* y) {
  if (m_error || !x || !y) return false;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return false;
  const CxPixelView v = View();
  // Negative starts are raised to zero, and every row, not just the first, begins at startX.
  const int startX = std::max(0, *x);
  for (int row = std::max(0, *y); row < m_height; ++row)
    for (int col = startX; col < m_width; ++col)
      if (ElkReadRaw(v, col, row) == value) {
        *x = col, *y = row;
        return true;
      }
  return false;
}

bool CxDrawSurface::ClipRect(const CxRect* rect, CxRect* out) const {
  // Edges are inclusive, so width 10 gives right 9; an uncreated surface gives 0 to −1, which is
  // empty.
  const CxRect bounds{0, 0, m_width - 1, m_height - 1};
  if (!rect) {
    *out = bounds;
    return !bounds.IsEmpty();
  }
  return CxRect::Intersect(*rect, bounds, out);
}
