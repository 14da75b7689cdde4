#include "graphics/CxFont.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <map>
#include <new>

#include "core/CxString.h"
#include "core/CxWildcard.h"
#include "graphics/CxBitmapFont.h"
#include "graphics/CxFontUtf8.h"
#include "graphics/CxFreeTypeFont.h"
#include "graphics/CxImageFilters.h"

namespace {

struct LoaderEntry {
  char extension[8] = {};  // the period included; "" when free
  CxFontLoader loader = nullptr;
};

LoaderEntry g_loaders[kFontLoaderCapacity];

// The font list: handles in the order they were given, owning the fonts.
std::map<CxFontHandle, std::unique_ptr<CxFont>> g_fonts;
CxFontHandle g_nextHandle = 1;

bool IsControl(uint32_t c) { return c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

int CxFont::TextWidth(const std::vector<uint32_t>& text, int size) {
  int64_t width = 0;
  for (uint32_t c : text)
    if (!IsControl(c)) width += CharWidth(c, size);
  return static_cast<int>(std::min<int64_t>(width, 0x7FFFFFFF));
}

int CxFont::TextWidth(const char* text, int size) {
  if (!text || !*text) return 0;
  std::vector<uint32_t> codePoints;
  if (!ElkUtf8Decode(text, std::strlen(text), &codePoints)) return 0;
  return TextWidth(codePoints, size);
}

// --- loaders -----------------------------------------------------------------

int ElkRegisterFontLoader(const char* extension, CxFontLoader loader) {
  if (!extension || extension[0] != '.') return ElkReportError(kErrInvalidArgument, "Extension MUST include the period as in '.ttf'");
  // The entry already holding the extension is reused before a free one, so
  // registering again (a restart, the game after the engine) never takes a
  // second entry for the same name.
  LoaderEntry* target = nullptr;
  for (LoaderEntry& entry : g_loaders)
    if (entry.extension[0] && strcasecmp(entry.extension, extension) == 0) target = &entry;
  for (LoaderEntry& entry : g_loaders) {
    if (!target && entry.extension[0]) continue;
    if (target && &entry != target) continue;
    std::strncpy(entry.extension, extension, sizeof entry.extension - 1);
    entry.extension[sizeof entry.extension - 1] = '\0';
    entry.loader = loader;
    return 0;
  }
  return 0;
}

int ElkFontLoaderCount() {
  int count = 0;
  for (const LoaderEntry& entry : g_loaders)
    if (entry.extension[0]) ++count;
  return count;
}

void ElkUnregisterFontLoaders(const char* patterns) {
  if (!patterns) return;
  const char* start = patterns;
  for (;;) {
    const char* end = std::strchr(start, ';');
    const CxString pattern(start, end ? static_cast<int>(end - start) : static_cast<int>(std::strlen(start)));
    for (LoaderEntry& entry : g_loaders)
      if (entry.extension[0] && !pattern.IsEmpty() && ElkWildcardMatch(pattern.c_str(), entry.extension))
        entry = LoaderEntry{};
    if (!end) break;
    start = end + 1;
  }
}

void ElkRegisterEngineFontLoaders() {
  // Registering twice would take two entries for the same extension.
  ElkUnregisterFontLoaders(".ttf;.otf;.ttc;.tga");
  // FreeType reads OpenType outlines too, and a collection's first face.
  ElkRegisterFontLoader(".ttf", &ElkLoadFreeTypeFont);
  ElkRegisterFontLoader(".otf", &ElkLoadFreeTypeFont);
  ElkRegisterFontLoader(".ttc", &ElkLoadFreeTypeFont);
  ElkRegisterFontLoader(".tga", &ElkLoadBitmapFont);
}

int ElkLoadFont(const char* fileName, CxFontHandle* handle) {
  if (handle) *handle = kNoFontHandle;
  if (!fileName) fileName = "";
  for (const LoaderEntry& entry : g_loaders) {
    if (!entry.extension[0] || !ElkFileNameHasExtension(fileName, entry.extension)) continue;
    if (!entry.loader) return ElkReportError(kErrInvalidArgument, "No Load function registered for '%s'", fileName);
    std::unique_ptr<CxFont> font = entry.loader(fileName);
    if (!font) return ElkReportError(kErrOutOfMemory, "Could not allocate a font for '%s'", fileName);
    // Reported by the font itself; a font that cannot draw is not kept.
    if (const int code = font->GetError()) return code;
    const CxFontHandle made = ElkRegisterFont(std::move(font));
    if (handle) *handle = made;
    return 0;
  }
  return ElkReportError(kErrUnknown, "No font file filter registered for '%s'", fileName);
}

// --- the font list -----------------------------------------------------------

CxFontHandle ElkRegisterFont(std::unique_ptr<CxFont> font) {
  if (!font) return kNoFontHandle;
  // Handles are not reused until the counter wraps, so a stale handle
  // finds nothing rather than another font.
  if (g_nextHandle <= 0) g_nextHandle = 1;
  while (g_fonts.count(g_nextHandle)) ++g_nextHandle;
  const CxFontHandle handle = g_nextHandle++;
  font->SetHandle(handle);
  g_fonts[handle] = std::move(font);
  return handle;
}

CxFont* ElkFindFont(CxFontHandle handle) {
  if (handle == kDefaultFontHandle) return ElkDefaultFont();
  auto found = g_fonts.find(handle);
  return found == g_fonts.end() ? nullptr : found->second.get();
}

void ElkFreeFont(CxFontHandle handle) {
  auto found = g_fonts.find(handle);
  if (found == g_fonts.end()) return;
  // The font leaves the list before it is deleted.
  const std::unique_ptr<CxFont> font = std::move(found->second);
  g_fonts.erase(found);
}

void ElkFreeAllFonts() {
  while (!g_fonts.empty()) ElkFreeFont(g_fonts.begin()->first);
}

int ElkFontCount() { return static_cast<int>(g_fonts.size()); }

int ElkMakeBitmapFont(std::unique_ptr<CxDrawSurface> surface, CxFontHandle* handle) {
  if (handle) *handle = kNoFontHandle;
  std::unique_ptr<CxBitmapFont> font(new (std::nothrow) CxBitmapFont);
  if (!font) return ElkReportError(kErrOutOfMemory, "Could not allocate a new CxBitmapFont");
  if (const int code = font->Create(std::move(surface))) return code;
  const CxFontHandle made = ElkRegisterFont(std::move(font));
  if (handle) *handle = made;
  return 0;
}
