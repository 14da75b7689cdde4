#pragma once
// A font drawn from a picture strip. The top row carries markers: the value
// of pixel (0, 0) is the marker, and each top-row column holding it starts a
// character cell that runs to the column before the next marker (the last
// to the right edge), over the full height. Characters are numbered 0, 1,
// 2 … from the left; the nominal size is the picture's height.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CxRect.h"
#include "graphics/CxFont.h"

class CxBitmapFont : public CxFont {
public:
  /// Header the font identifies itself with: characters are addressed by
  /// their position in the strip (flag 0x20).
  static constexpr char kMagic[5] = "FONT";
  static constexpr int kVersion = 1;
  static constexpr int kHeaderFlags = 38;

  struct Cell {
    CxRect rect;  // inclusive edges within the picture; empty for adjacent markers
    int character = 0;
  };

  CxBitmapFont();
  ~CxBitmapFont() override;

  /// Reads a TGA strip through the file system and builds the cells.
  int Load(const char* fileName) override;
  void Unload() override;
  /// Keeps picture and finds its cells. 13 "No bitmap for font" for a null
  /// or empty picture.
  int Create(std::unique_ptr<CxDrawSurface> picture);
  /// Draws the cell at (x, y), scaled by size / nominal size, with the
  /// transparent value as key; as a silhouette in color unless
  /// kGlyphOwnColors. Errors (reported, the glyph advances 0): 16 "Can't
  /// render to a null surface", 13 "No bitmap for font", 16 "nLetter not
  /// found in this font".
  int DrawGlyph(CxDrawSurface* surface, int x, int y, uint32_t character, uint32_t color, int size,
                uint32_t flags) override;
  /// Cell width × size / nominal size; 0 beyond the cells.
  int CharWidth(uint32_t character, int size) override;
  int DefaultSize() override { return m_nominalSize > 0 ? m_nominalSize : 12; }

  CxDrawSurface* GetPicture() const { return m_picture.get(); }
  const std::vector<Cell>& GetCells() const { return m_cells; }
  /// The picture's raw value drawn as transparent; −1 when there is none.
  int64_t GetTransparentValue() const { return m_transparent; }

private:
  std::unique_ptr<CxDrawSurface> m_picture;
  int m_nominalSize = 0;
  int64_t m_transparent = -1;
  std::vector<Cell> m_cells;
};

/// The loader of ".tga" bitmap fonts (never null when memory allows).
std::unique_ptr<CxFont> ElkLoadBitmapFont(const char* fileName);
