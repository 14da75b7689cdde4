/*
 * Loads a TGA picture strip into a draw surface, splits it into character cells, and measures and
 * draws glyphs by blitting those cells. The cells are found from the marker value of the top-left
 * pixel. Load decodes the file and hands the picture to Create, which takes ownership, records the
 * picture height as the nominal size, builds the cells and picks the transparent value. CharWidth
 * and DrawGlyph read only that state. Unload resets all of it, and Load and Create both begin with
 * it, so a failed load leaves an empty font.
 */
#include "graphics/CxBitmapFont.h"

#include <new>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxTgaCodec.h"

CxBitmapFont::CxBitmapFont() = default;

CxBitmapFont::~CxBitmapFont() = default;

int CxBitmapFont::Load(const char* fileName) {
  Unload();
  ClearError();
  // nothrow new turns an allocation failure into an error code instead of an exception.
  std::unique_ptr<CxDrawSurface> picture(new (std::nothrow) CxDrawSurface);
  if (!picture) return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
  // A null file name reaches the codec as an empty name, not as a null pointer.
  if (CxTgaCodec::Load(picture.get(), fileName ? fileName : "", 0) != 0) {
    // When the surface carries no code, kErrUnknown is returned instead, so a failed decode never
    // returns 0.
    const int code = picture->GetError();
    // The codec has reported what was wrong with the file.
    return SetErrorCode(code != 0 ? code : kErrUnknown);
  }
  return Create(std::move(picture));
}

void CxBitmapFont::Unload() {
  m_picture.reset();
  m_cells.clear();
  m_nominalSize = 0;
  m_transparent = -1;
}

int CxBitmapFont::Create(std::unique_ptr<CxDrawSurface> owned) {
  Unload();
  ClearError();  // a new picture starts afresh
  m_picture = std::move(owned);
  CxDrawSurface* picture = m_picture.get();
  // The picture was moved in first, so on failure this reset drops it; Unload has already emptied
  // the cells.
  if (!picture || !picture->IsCreated() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) {
    m_picture.reset();
    return ReportError(kErrUnknown, "No bitmap for font");
  }
  const int width = picture->GetWidth();
  const int height = picture->GetHeight();
  m_nominalSize = height;
  const uint32_t marker = picture->GetPixel(0, 0);

  std::vector<int> starts;
  for (int x = 0; x < width; ++x)
    if (picture->GetPixel(x, 0) == marker) starts.push_back(x);
  m_cells.reserve(starts.size());
  for (size_t i = 0; i < starts.size(); ++i) {
    // Each cell ends one column before the next marker, and the last cell ends at the right edge.
    // Markers at columns 0, 5 and 6 in a 12-wide strip give cells 1..4, 6..5 (empty) and 7..11.
    const int right = i + 1 < starts.size() ? starts[i + 1] - 1 : width - 1;
    Cell cell;
    cell.rect = CxRect{starts[i] + 1, 0, right, height - 1};
    cell.character = static_cast<int>(i);
    m_cells.push_back(cell);
  }

  // The picture's own colour key wins. Otherwise the first top-row value that is not the marker is
  // used. If every top-row pixel is the marker, the value stays −1.
  if (picture->GetColorKey() != -1) {
    m_transparent = static_cast<uint32_t>(picture->GetColorKey());
  } else {
    for (int x = 0; x < width; ++x) {
      const uint32_t value = picture->GetPixel(x, 0);
      if (value != marker) {
        m_transparent = value;
        break;
      }
    }
  }
  // Returns the font's error code, which was cleared at the start of the call.
  return m_error;
}

int CxBitmapFont::CharWidth(uint32_t character, int size) {
  if (character >= m_cells.size() || m_nominalSize <= 0) return 0;
  size = ResolveSize(size);
  const CxRect& cell = m_cells[character].rect;
  const int64_t width = cell.IsEmpty() ? 0 : cell.Width();
  // The product is computed in 64 bits so that large sizes do not overflow. A cell 10 wide in a
  // font of nominal size 20 drawn at size 30 gives 10 × 30 / 20 = 15.
  return static_cast<int>(width * size / m_nominalSize);
}

int CxBitmapFont::DrawGlyph(CxDrawSurface* surface, int x, int y, uint32_t character, uint32_t color, int size,
                            uint32_t flags) {
  // A glyph that cannot be drawn advances nothing; the code stays on the font.
  if (!surface) {
    ReportError(kErrInvalidArgument, "Can't render to a null surface");
    return 0;
  }
  if (!m_picture) {
    ReportError(kErrUnknown, "No bitmap for font");
    return 0;
  }
  if (character >= m_cells.size()) {
    ReportError(kErrInvalidArgument, "nLetter not found in this font");
    return 0;
  }
  size = ResolveSize(size);
  const CxRect& cell = m_cells[character].rect;
  const int advance = CharWidth(character, size);
  // An empty cell, or one that scales to nothing, draws nothing but still returns its advance.
  if (cell.IsEmpty() || advance <= 0) return advance;

  CxBlitParams params;
  // Fill mode writes color to every pixel that is not the key, so the glyph becomes a one-colour
  // silhouette.
  if (!(flags & kGlyphOwnColors)) {
    params.mode = kBlitFill;
    params.value = color;
  }
  // Without a transparent value the picture has no key either (−1 takes
  // the picture's own), so whole cells are drawn.
  const int key = m_transparent == -1 ? -1 : static_cast<int>(static_cast<uint32_t>(m_transparent));
  // At the nominal size the cell is copied unscaled. Otherwise it is stretched to advance × scaled
  // height; a 20-high cell at nominal 20 drawn at size 10 becomes 10 high.
  if (size == m_nominalSize) {
    m_picture->BlitTo(surface, x, y, &cell, key, &params);
  } else {
    const int64_t height = int64_t{cell.Height()} * size / m_nominalSize;
    if (height <= 0) return advance;
    const CxRect dest = CxRect::FromSize(x, y, advance, static_cast<int32_t>(height));
    m_picture->BlitTo(surface, &dest, &cell, key, &params);
  }
  return advance;
}

std::unique_ptr<CxFont> ElkLoadBitmapFont(const char* fileName) {
  std::unique_ptr<CxBitmapFont> font(new (std::nothrow) CxBitmapFont);
  // The font is returned even when Load fails, and its error code tells the caller. The result is
  // null only when allocation fails.
  if (font) font->Load(fileName);
  return font;
}
