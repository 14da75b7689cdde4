#pragma once
// Fonts: the base every font kind derives from, the registry of font
// loaders keyed by file extension, and the list of loaded fonts that game
// code and scripts refer to by handle. Text is UTF-8; fonts measure and draw
// 32-bit code points.
//
// Handles are small positive integers given out by the font list (0 is
// never a font); −1 names the built-in default font. A handle is not a
// pointer, so a script cannot hand the engine an address.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/CxError.h"
#include "core/CxObject.h"
#include "core/CxRect.h"

class CxDrawSurface;

using CxFontHandle = int;
constexpr CxFontHandle kDefaultFontHandle = -1;
constexpr CxFontHandle kNoFontHandle = 0;

/// Glyph flags of DrawGlyph (the same bits as the text flags).
enum : uint32_t {
  kGlyphWriteAlpha = 0x10000000,  // FreeType on 32 bits: the blend also writes alpha
  kGlyphOwnColors = 0x20000000,   // bitmap glyphs keep their colours; FreeType draws colour 0
};

class CxFont : public CxError, public CxObject {
public:
  CxFont() = default;
  ~CxFont() override = default;
  CxFont(const CxFont&) = delete;
  CxFont& operator=(const CxFont&) = delete;

  virtual int Load(const char* fileName) = 0;
  virtual void Unload() = 0;
  /// Draws character with its cell's top-left at (x, y) in colour (a raw
  /// value of surface) and returns its advance. size 0: DefaultSize.
  virtual int DrawGlyph(CxDrawSurface* surface, int x, int y, uint32_t character, uint32_t color, int size,
                        uint32_t flags) = 0;
  /// Sum of CharWidth (tab, carriage return and line feed count 0).
  virtual int TextWidth(const std::vector<uint32_t>& text, int size);
  /// The same for UTF-8; 0 for null or ill-formed text.
  virtual int TextWidth(const char* text, int size);
  virtual int CharWidth(uint32_t character, int size) = 0;
  /// Pixels from one line's top to the next (without the line spacing).
  virtual int LineHeight(int size) { return ResolveSize(size); }
  virtual int DefaultSize() = 0;
  virtual int SpareSlot() { return -1; }
  /// Extra pixels after each character and between lines.
  virtual void SetSpacing(int letter, int line) { m_spacing = CxSize{letter, line}; }
  virtual CxSize GetSpacing() const { return m_spacing; }
  virtual CxFontHandle GetHandle() const { return m_handle; }
  virtual void SetHandle(CxFontHandle handle) { m_handle = handle; }

  /// Largest size drawn; larger requests are drawn at it.
  static constexpr int kMaxSize = 4095;
  /// size ≤ 0 means the font's default size.
  int ResolveSize(int size) { return size <= 0 ? DefaultSize() : size > kMaxSize ? kMaxSize : size; }

private:
  CxSize m_spacing;
  CxFontHandle m_handle = kNoFontHandle;
};

/// Makes a font from a file (through the file system) or returns null. The
/// font it returns may carry an error code from Load.
using CxFontLoader = std::unique_ptr<CxFont> (*)(const char* fileName);

constexpr int kFontLoaderCapacity = 10;

/// Stores the loader in the first free entry; a full table stores nothing
/// and returns 0. 16 "Extension MUST include the period as in '.ttf'".
int ElkRegisterFontLoader(const char* extension, CxFontLoader loader);
/// Clears the entries whose extension matches one of the ";"-separated
/// wildcard patterns.
void ElkUnregisterFontLoaders(const char* patterns);
/// Entries of the loader table in use.
int ElkFontLoaderCount();
/// The loaders the game uses: ".ttf" (FreeType) and ".tga" (bitmap strips).
void ElkRegisterEngineFontLoaders();

/// Loads fileName through the first loader whose extension ends it (case
/// ignored) and registers the font; *handle receives its handle, or
/// kNoFontHandle on failure. A font that fails to load is deleted, so text
/// asked of it falls back to the default font. Errors: 13 "No font file
/// filter registered for '%s'", 16 "No Load function registered for '%s'",
/// or the font's own code.
int ElkLoadFont(const char* fileName, CxFontHandle* handle);
/// Keeps font in the list under a new handle (kNoFontHandle for null).
CxFontHandle ElkRegisterFont(std::unique_ptr<CxFont> font);
/// kDefaultFontHandle gives the default font; unknown handles give null.
CxFont* ElkFindFont(CxFontHandle handle);
/// Removes the font from the list and deletes it. The default font and
/// unknown handles are left alone.
void ElkFreeFont(CxFontHandle handle);
/// Deletes every registered font (not the default font).
void ElkFreeAllFonts();
int ElkFontCount();

/// Makes a bitmap font from a marked strip and registers it. Errors: 13 "No
/// bitmap for font", 1 "Could not allocate a new CxBitmapFont".
int ElkMakeBitmapFont(std::unique_ptr<CxDrawSurface> surface, CxFontHandle* handle);
/// Builds the built-in 8 × 12 font (characters 0–127) once; the display
/// set-up calls it and the tear-down calls ElkFreeDefaultFont.
void ElkMakeDefaultFont();
void ElkFreeDefaultFont();
CxFont* ElkDefaultFont();
