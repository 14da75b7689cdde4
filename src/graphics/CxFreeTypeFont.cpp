/*
 * Renders glyphs from a font file with FreeType and blends them onto draw surfaces. Load reads the
 * whole file into m_bytes, takes a reference on a library that every font shares, and builds a
 * face over those bytes. Unload releases the glyphs, the face, the bytes and that reference.
 * DrawGlyph and CharWidth go through Lookup, which searches the cache by character and size,
 * renders on a miss after SetPixelSize, and replaces the oldest entry once 128 are held. DrawGlyph
 * places the bitmap against a baseline taken from the face metrics, and DrawCoverage clips it to
 * the surface and mixes the colour by coverage.
 */
#include "graphics/CxFreeTypeFont.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_MODULE_H

#include "base/CxClock.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxMemory.h"
#include "graphics/CxDrawSurface.h"

namespace {

// --- the shared library, made with the engine's allocator -------------------

void* FtAlloc(FT_Memory, long size) { return ElkAlloc(static_cast<size_t>(size), __FILE__, __LINE__); }
void FtFree(FT_Memory, void* block) { ElkFree(block, __FILE__, __LINE__); }
// The current size goes unused, because ElkRealloc takes only the block and the new size.
void* FtRealloc(FT_Memory, long, long newSize, void* block) {
  return ElkRealloc(block, static_cast<size_t>(newSize), __FILE__, __LINE__);
}

// The fields follow FT_MemoryRec_ order: user data (none), alloc, free and realloc.
FT_MemoryRec_ g_memory{nullptr, &FtAlloc, &FtFree, &FtRealloc};
FT_Library g_library = nullptr;
int g_libraryUsers = 0;

// Creates the library on first use and counts each successful acquire. A failed creation counts
// nothing and returns null.
FT_Library AcquireLibrary() {
  if (!g_library) {
    if (FT_New_Library(&g_memory, &g_library) != 0) {
      g_library = nullptr;
      return nullptr;
    }
    FT_Add_Default_Modules(g_library);
  }
  ++g_libraryUsers;
  return g_library;
}

void ReleaseLibrary() {
  // A release at zero users does nothing. The last release destroys the library, so the next
  // acquire makes a new one.
  if (g_libraryUsers > 0 && --g_libraryUsers == 0) {
    FT_Done_Library(g_library);
    g_library = nullptr;
  }
}

// --- drawing a coverage bitmap -------------------------------------------------

inline int Mix(int colour, int dest, int coverage) { return (colour * coverage + dest * (255 - coverage) + 127) / 255; }

// Mixes colour into the destination by each pixel's coverage (0–255), on
// surfaces deeper than 8 bits; on palette surfaces a pixel is set where
// the coverage reaches half. Mono bitmaps (1 bit per pixel) set whole pixels.
void DrawCoverage(CxDrawSurface* surface, const FT_Bitmap& bitmap, int left, int top, uint32_t color, bool writeAlpha) {
  CxSurfaceLock lock(surface);
  if (!lock.ok()) return;
  const CxPixelView view = surface->View();
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  // Clips in bitmap coordinates: a glyph at left = -3 starts at its column 3, and columns past the
  // surface's right edge are dropped.
  const int x0 = std::max(0, -left), x1 = std::min(width, view.width - left);
  const int y0 = std::max(0, -top), y1 = std::min(rows, view.height - top);
  if (x0 >= x1 || y0 >= y1) return;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  const bool direct32 = view.bpp == 32 && view.format == kPixel888;
  const CxArgb ink = ElkDecode(view, color);

  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    const int dy = top + y;
    for (int x = x0; x < x1; ++x) {
      // Mono rows pack eight pixels per byte, high bit first, so x = 10 reads bit 5 of byte 1.
      const int coverage = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
      if (coverage == 0) continue;
      const int dx = left + x;
      // Full coverage and palette depths write the plain colour. On palette surfaces a coverage
      // under 128 leaves the pixel as it is.
      if (coverage == 255 || view.bpp <= 8) {
        if (coverage < 128) continue;
        if (writeAlpha || view.bpp != 32) {
          ElkWriteRaw(view, dx, dy, color);
        } else {
          // Full coverage keeps the destination's alpha like any other pixel.
          const uint32_t old = ElkReadRaw(view, dx, dy);
          ElkWriteRaw(view, dx, dy, (old & 0xFF000000u) | (color & 0x00FFFFFFu));
        }
        continue;
      }
      // The 888 layout is blended in place on 0xAARRGGBB words; other deep layouts are decoded,
      // mixed and encoded again.
      if (direct32) {
        uint32_t* p = reinterpret_cast<uint32_t*>(view.bits + static_cast<ptrdiff_t>(dy) * view.pitch) + dx;
        const uint32_t d = *p;
        const int a = writeAlpha ? Mix(static_cast<int>(color >> 24), static_cast<int>(d >> 24), coverage)
                                 : static_cast<int>(d >> 24);
        // Mix rounds to nearest: colour 255 over 0 at coverage 128 gives (32640 + 127) / 255 =
        // 128.
        const int r = Mix(static_cast<int>((color >> 16) & 0xFF), static_cast<int>((d >> 16) & 0xFF), coverage);
        const int g = Mix(static_cast<int>((color >> 8) & 0xFF), static_cast<int>((d >> 8) & 0xFF), coverage);
        const int b = Mix(static_cast<int>(color & 0xFF), static_cast<int>(d & 0xFF), coverage);
        *p = (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
             static_cast<uint32_t>(b);
        continue;
      }
      const CxArgb d = ElkDecode(view, ElkReadRaw(view, dx, dy));
      CxArgb mixed;
      mixed.a = writeAlpha ? Mix(ink.a, d.a, coverage) : d.a;
      mixed.r = Mix(ink.r, d.r, coverage);
      mixed.g = Mix(ink.g, d.g, coverage);
      mixed.b = Mix(ink.b, d.b, coverage);
      ElkWriteRaw(view, dx, dy, ElkEncode(view, mixed));
    }
  }
}

}  // namespace

int ElkFreeTypeLibraryUsers() { return g_libraryUsers; }

CxFreeTypeFont::CxFreeTypeFont() { m_cache.reserve(kCacheCapacity); }

CxFreeTypeFont::~CxFreeTypeFont() { Unload(); }

int CxFreeTypeFont::Load(const char* fileName) {
  Unload();
  // Load returns m_error after this, so only errors from this load are reported back.
  ClearError();  // a new file starts afresh
  if (!fileName) fileName = "";
  if (ElkFsReadWholeFile(fileName, &m_bytes) != 0 || m_bytes.empty()) {
    m_bytes.clear();
    return ReportError(kErrOpenFile, "Unable to load font: %s", fileName);
  }
  FT_Library library = AcquireLibrary();
  // Records whether this font took a reference, so Unload releases only a reference that was
  // actually acquired.
  m_holdsLibrary = library != nullptr;
  if (!library || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(m_bytes.data()),
                                     static_cast<FT_Long>(m_bytes.size()), 0, &m_face) != 0) {
    m_face = nullptr;
    // Unload also drops the bytes and the library reference taken above.
    Unload();
    return ReportError(kErrOpenFile, "Unable to create font from buffer: %s", fileName);
  }
  if (!FT_IS_SCALABLE(m_face) && m_face->num_fixed_sizes <= 0) {
    Unload();
    return ReportError(kErrOpenFile, "Font %s has neither outlines nor bitmap sizes", fileName);
  }
  m_fileName = fileName;
  // Text is Unicode; faces without a Unicode map keep FreeType's choice.
  FT_Select_Charmap(m_face, FT_ENCODING_UNICODE);
  return m_error;
}

void CxFreeTypeFont::Unload() {
  // Cached glyphs and the face are freed before the library reference is released.
  for (ST_GLYPH& entry : m_cache)
    if (entry.glyph) FT_Done_Glyph(entry.glyph);
  m_cache.clear();
  if (m_face) FT_Done_Face(m_face);
  m_face = nullptr;
  m_faceSize = 0;
  m_strikeLogged = false;
  m_fileName.clear();
  m_bytes.clear();
  // shrink_to_fit gives back the file's memory instead of keeping its capacity.
  m_bytes.shrink_to_fit();
  if (m_holdsLibrary) ReleaseLibrary();
  m_holdsLibrary = false;
}

bool CxFreeTypeFont::SetPixelSize(int size) {
  if (!m_face) return false;
  // m_faceSize holds the size last set, so repeated use of one size skips FreeType; Unload resets
  // it to 0.
  if (m_faceSize == size) return true;
  if (FT_IS_SCALABLE(m_face)) {
    if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(size)) != 0) return false;
  } else {
    // Only bitmap strikes: the one nearest in height serves every size (the
    // smaller on a tie, so the text stays inside the line it was laid out for).
    int best = 0;
    // A later strike replaces best only when it is strictly closer, so a tie keeps the lower
    // index.
    for (int i = 1; i < m_face->num_fixed_sizes; ++i)
      if (std::abs(StrikeHeight(i) - size) < std::abs(StrikeHeight(best) - size)) best = i;
    if (FT_Select_Size(m_face, best) != 0) return false;
    if (StrikeHeight(best) != size && !m_strikeLogged) {
      m_strikeLogged = true;
      ElkLog("Font %s has no outlines, only bitmap sizes: %d-pixel text is drawn at its %d-pixel size",
             m_fileName.c_str(), size, StrikeHeight(best));
    }
  }
  m_faceSize = size;
  return true;
}

int CxFreeTypeFont::StrikeHeight(int strike) const {
  const FT_Bitmap_Size& bitmapSize = m_face->available_sizes[strike];
  // The nominal size in pixels; some files leave it out and give only the height.
  return bitmapSize.y_ppem > 0 ? static_cast<int>((bitmapSize.y_ppem + 32) >> 6) : bitmapSize.height;
}

const CxFreeTypeFont::ST_GLYPH* CxFreeTypeFont::Lookup(uint32_t character, int size) {
  if (!m_face) return nullptr;
  // A linear scan of at most 128 entries. The returned pointer points into m_cache, and a later
  // miss can move it.
  for (const ST_GLYPH& entry : m_cache)
    if (entry.character == character && entry.size == size) return &entry;

  ST_GLYPH made;
  made.character = character;
  made.size = size;
  made.tick = ElkClock().Ticks();
  // If loading fails, the entry is still cached with a null glyph and advance 0, so that character
  // is not tried again until it is evicted.
  if (SetPixelSize(size) && FT_Load_Char(m_face, character, FT_LOAD_DEFAULT) == 0) {
    // advance.x is 26.6 fixed point, rounded to whole pixels: 608 becomes 10.
    made.advance = static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    if (FT_Get_Glyph(m_face->glyph, &made.glyph) != 0) {
      made.glyph = nullptr;
    } else if (made.glyph->format != FT_GLYPH_FORMAT_BITMAP) {
      // On failure the outline stays and drawing reports its format.
      FT_Glyph_To_Bitmap(&made.glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
    }
    ++m_rasterCount;
  }

  if (static_cast<int>(m_cache.size()) >= kCacheCapacity) {
    // Replace the entry made longest ago (ages survive the tick counter's
    // wrap; among equal ticks the earliest in the list is the oldest).
    size_t oldest = 0;
    for (size_t i = 1; i < m_cache.size(); ++i)
      if (made.tick - m_cache[i].tick > made.tick - m_cache[oldest].tick) oldest = i;
    if (m_cache[oldest].glyph) FT_Done_Glyph(m_cache[oldest].glyph);
    m_cache.erase(m_cache.begin() + static_cast<ptrdiff_t>(oldest));
  }
  m_cache.push_back(made);
  return &m_cache.back();
}

int CxFreeTypeFont::CharWidth(uint32_t character, int size) {
  const ST_GLYPH* entry = Lookup(character, ResolveSize(size));
  return entry && entry->glyph ? entry->advance : 0;
}

int CxFreeTypeFont::LineHeight(int size) {
  size = ResolveSize(size);
  // Without a face or a usable size, the requested size is returned as the height.
  if (!SetPixelSize(size)) return size;
  // metrics.height is 26.6 fixed point, and integer division drops the fraction.
  return static_cast<int>(m_face->size->metrics.height / 64);
}

int CxFreeTypeFont::DrawGlyph(CxDrawSurface* surface, int x, int y, uint32_t character, uint32_t color, int size,
                              uint32_t flags) {
  size = ResolveSize(size);
  const ST_GLYPH* entry = Lookup(character, size);
  if (!entry || !entry->glyph) {
    ReportError(kErrUnknown, "Unable to load glyph for '%08lx'", static_cast<unsigned long>(character));
    return 0;
  }
  if (entry->glyph->format != FT_GLYPH_FORMAT_BITMAP) {
    ReportError(kErrUnknown, "Unknown glyph format");
    return 0;
  }
  const int advance = entry->advance;
  const auto* glyph = reinterpret_cast<const FT_BitmapGlyphRec*>(entry->glyph);
  const FT_Bitmap& bitmap = glyph->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0 || !bitmap.buffer || !surface) return advance;
  if ((bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) || bitmap.pitch < 0) {
    ReportError(kErrUnknown, "Unknown glyph format");
    return advance;
  }

  // The baseline sits the descender's share of the line above the line's bottom.
  const int64_t height = LineHeight(size);
  const int64_t ascender = m_face->size->metrics.ascender;
  const int64_t descender = m_face->size->metrics.descender;
  int64_t baseline = y + height;
  // The descender is negative in FreeType metrics, so this lifts the baseline. Height 20, ascender
  // 1024 and descender -256 give y + 20 - 4 = y + 16.
  if (ascender - descender != 0) baseline += height * descender / (ascender - descender);
  const int64_t left = int64_t{x} + glyph->left;
  const int64_t top = baseline - glyph->top;
  // Positions beyond ±2^30 are skipped so that the int casts below stay in range; the advance is
  // still returned.
  if (left < -0x40000000 || left > 0x40000000 || top < -0x40000000 || top > 0x40000000) return advance;

  if (flags & kGlyphOwnColors) color = 0;
  DrawCoverage(surface, bitmap, static_cast<int>(left), static_cast<int>(top), color, (flags & kGlyphWriteAlpha) != 0);
  return advance;
}

std::unique_ptr<CxFont> ElkLoadFreeTypeFont(const char* fileName) {
  // With nothrow new, a failed allocation gives null. A font whose Load failed is still returned,
  // with its error set.
  std::unique_ptr<CxFreeTypeFont> font(new (std::nothrow) CxFreeTypeFont);
  if (font) font->Load(fileName);
  return font;
}
