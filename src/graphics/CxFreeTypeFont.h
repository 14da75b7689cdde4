#pragma once
// A TrueType (or OpenType) font rasterised by FreeType 2, with a cache of
// the 128 glyphs made last per font. Sizes are in pixels; 0 means 12. All
// FreeType fonts share one FreeType library, made with the engine's
// allocator by the first font and released with the last. A font that holds
// only bitmap strikes draws every size with its nearest strike (logged once).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/CxFont.h"

// FreeType's handles, declared here so that its headers stay in the .cpp.
typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_GlyphRec_* FT_Glyph;

class CxFreeTypeFont : public CxFont {
public:
  static constexpr int kCacheCapacity = 128;
  static constexpr int kDefaultSize = 12;

  /// One cached glyph: its character, pixel size, the tick it was made at
  /// and the rendered bitmap (null when FreeType could not make one).
  struct ST_GLYPH {
    uint32_t character = 0;
    int size = 0;
    uint32_t tick = 0;
    int advance = 0;  // whole pixels
    FT_Glyph glyph = nullptr;
  };

  CxFreeTypeFont();
  ~CxFreeTypeFont() override;

  /// Reads the file through the file system and makes a face from its
  /// bytes (the first face of a collection). Errors: 2 "Unable to load font:
  /// %s" (missing or empty file), 2 "Unable to create font from buffer: %s",
  /// 2 "Font %s has neither outlines nor bitmap sizes".
  int Load(const char* fileName) override;
  void Unload() override;
  /// Draws with the top of the line at y. Errors: 13 "Unable to load glyph
  /// for '%08lx'", 13 "Unknown glyph format" (nothing is drawn either way).
  int DrawGlyph(CxDrawSurface* surface, int x, int y, uint32_t character, uint32_t color, int size,
                uint32_t flags) override;
  /// The glyph's advance in whole pixels; 0 when it cannot be made.
  int CharWidth(uint32_t character, int size) override;
  /// The face's line height at size (metrics height / 64).
  int LineHeight(int size) override;
  int DefaultSize() override { return kDefaultSize; }
  int SpareSlot() override { return 32; }

  bool IsLoaded() const { return m_face != nullptr; }
  /// The cache in the order entries were made or replaced (for tests).
  const std::vector<ST_GLYPH>& GetCache() const { return m_cache; }
  /// How many glyphs FreeType has rasterised since the font was loaded.
  int GetRasterCount() const { return m_rasterCount; }

private:
  /// The cached glyph for (character, size), made and stored on a miss
  /// (replacing the oldest entry when the cache is full). Null without a face.
  const ST_GLYPH* Lookup(uint32_t character, int size);
  bool SetPixelSize(int size);
  /// Pixel height of bitmap strike number strike of the face.
  int StrikeHeight(int strike) const;

  std::string m_bytes;  // the font file; the face reads it for its whole life
  FT_Face m_face = nullptr;
  std::vector<ST_GLYPH> m_cache;
  int m_faceSize = 0;  // pixel size the face is set to (0: none yet)
  int m_rasterCount = 0;
  bool m_holdsLibrary = false;
  bool m_strikeLogged = false;  // the nearest-strike line is written once per font
  std::string m_fileName;
};

/// The loader of ".ttf", ".otf" and ".ttc" files (never null when memory allows).
std::unique_ptr<CxFont> ElkLoadFreeTypeFont(const char* fileName);

/// Number of live references to the shared FreeType library (for tests).
int ElkFreeTypeLibraryUsers();
