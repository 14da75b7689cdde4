/*
 * Keeps a fixed table of image codecs keyed by file extension and routes surface loads and saves
 * to them. Register reuses the slot that already holds the extension, compared without case, or
 * else takes the first free slot, and then installs Load and Save as the surfaces' image I/O. Find
 * picks the first slot whose extension ends the file name. After a codec load succeeds, Load names
 * the surface and converts 16-bit pictures to the screen's layout. CxImageLoader tries its hooks
 * in the order they were added before falling back to a plain surface.
 */
#include "graphics/CxImageFilters.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/CxError.h"
#include "core/CxWildcard.h"
#include "graphics/CxPngCodec.h"
#include "graphics/CxTgaCodec.h"

namespace {

struct Entry {
  char extension[CxImageFilters::kExtensionSize] = {};
  CxImageIoFn load = nullptr;
  CxImageIoFn save = nullptr;
  // An empty extension marks a free slot, and Unregister frees a slot by resetting it.
  bool IsFree() const { return extension[0] == '\0'; }
};

Entry g_entries[CxImageFilters::kCapacity];

std::vector<CxImageLoaderHook*>& Hooks() {
  // The list is a function-local static, so it exists before the first hook is added.
  static std::vector<CxImageLoaderHook*> hooks;
  return hooks;
}

/// A PAL12 table holds 555 colours until the screen asks for 565: red and
/// green move up one bit and green gains its sixth (zero) bit.
void RepackTable12For565(CxDrawSurface* surface) {
  const int size = surface->GetTable12Size();
  if (!surface->GetTable12() || size <= 0) return;
  std::vector<uint16_t> table(surface->GetTable12(), surface->GetTable12() + size);
  // Bits 5–14 (the 555 green and red) move up one place and blue stays: 0x7FFF becomes 0xFFDF,
  // with green's new low bit zero.
  for (uint16_t& v : table) v = static_cast<uint16_t>(((v & 0x7FE0) << 1) | (v & 0x1F));
  surface->SetTable12(table.data(), size);
}

/// Brings a freshly loaded 16-bit picture to the screen's layout.
void MatchScreenLayout(CxDrawSurface* surface) {
  const int screen = ElkGetScreenPixelFormat();
  // Only 16-bit pictures whose layout differs from a nonzero screen format are changed.
  if (surface->GetBitsPerPixel() != 16 || screen == 0 || surface->GetPixelFormat() == screen) return;
  if (surface->GetPixelFormat() == kPixelPal12) {
    // The table's entries already follow the screen on anything but 565.
    if (screen == kPixel565) RepackTable12For565(surface);
    return;
  }
  surface->ConvertPixelFormat16(screen);
}

}  // namespace

bool ElkFileNameHasExtension(const char* fileName, const char* extension) {
  if (!fileName || !extension || !*extension) return false;
  const size_t nameLength = std::strlen(fileName);
  const size_t extLength = std::strlen(extension);
  if (extension[0] != '.') {
    // Matched as if the period were there: "png" ends "a.png" but not "apng".
    if (nameLength < extLength + 1 || fileName[nameLength - extLength - 1] != '.') return false;
  } else if (nameLength < extLength) {
    return false;
  }
  return strcasecmp(fileName + nameLength - extLength, extension) == 0;
}

int CxImageFilters::Register(const char* extension, CxImageIoFn load, CxImageIoFn save) {
  if (!extension || extension[0] != '.')
    return ElkReportError(kErrInvalidArgument, "Extension MUST include the period as in '.pcx'");
  char stored[kExtensionSize] = {};
  // Longer extensions are cut to kExtensionSize − 1 characters, and the cut name is the one that
  // is matched.
  std::strncpy(stored, extension, kExtensionSize - 1);
  // The entry that already holds the extension is reused before a free one,
  // so a name never sits in the table twice.
  Entry* target = nullptr;
  for (Entry& entry : g_entries)
    if (!entry.IsFree() && strcasecmp(entry.extension, stored) == 0) {
      target = &entry;
      break;
    }
  if (!target)
    for (Entry& entry : g_entries)
      if (entry.IsFree()) {
        target = &entry;
        break;
      }
  // When every slot is taken, nothing is registered and the result is still 0.
  if (!target) return 0;
  std::memcpy(target->extension, stored, kExtensionSize);
  target->load = load;
  target->save = save;
  // Installed on each successful registration, so surfaces route Load and Save through this table.
  CxDrawSurface::SetImageIo(&CxImageFilters::Load, &CxImageFilters::Save);
  return 0;
}

int CxImageFilters::Unregister(const char* patterns) {
  if (!patterns) return 0;
  for (Entry& entry : g_entries)
    if (!entry.IsFree() && ElkWildcardMatch(patterns, entry.extension)) entry = Entry{};
  return 0;
}

void CxImageFilters::RegisterEngineCodecs() {
  Register(".png", &CxPngCodec::Load, nullptr);
  Register(".tga", &CxTgaCodec::Load, nullptr);
}

int CxImageFilters::Find(const char* fileName) {
  for (int i = 0; i < kCapacity; ++i)
    if (!g_entries[i].IsFree() && ElkFileNameHasExtension(fileName, g_entries[i].extension)) return i;
  return -1;
}

const char* CxImageFilters::GetExtension(int index) {
  return index >= 0 && index < kCapacity ? g_entries[index].extension : "";
}

int CxImageFilters::Count() {
  return static_cast<int>(std::count_if(std::begin(g_entries), std::end(g_entries),
                                        [](const Entry& e) { return !e.IsFree(); }));
}

int CxImageFilters::Load(CxDrawSurface* surface, const char* fileName, int flags) {
  if (!surface) return ElkReportError(kErrInvalidArgument, "No surface to load '%s' into", fileName ? fileName : "");
  const char* name = fileName ? fileName : "";
  const int index = Find(name);
  if (index < 0) return ElkReportError(kErrUnknown, "No image filter registered for '%s'", name);
  const Entry& entry = g_entries[index];
  if (!entry.load) return ElkReportError(kErrInvalidArgument, "No Load function registered for '%s'", entry.extension);
  const int code = entry.load(surface, name, flags);
  // A failed codec leaves the surface unnamed and unconverted.
  if (code != 0) return code;
  surface->SetName(name);
  MatchScreenLayout(surface);
  // Returns the surface's error state after the naming and the layout conversion.
  return surface->GetError();
}

int CxImageFilters::Save(CxDrawSurface* surface, const char* fileName, int flags) {
  if (!surface) return ElkReportError(kErrInvalidArgument, "No surface to save as '%s'", fileName ? fileName : "");
  const char* name = fileName ? fileName : "";
  const int index = Find(name);
  if (index < 0) return ElkReportError(kErrUnknown, "No image filter registered for '%s'", name);
  const Entry& entry = g_entries[index];
  if (!entry.save) return ElkReportError(kErrInvalidArgument, "No Save function registered for '%s'", entry.extension);
  return entry.save(surface, name, flags);
}

// ---------------------------------------------------------------------------
// The image loader

std::unique_ptr<CxDrawSurface> CxImageLoader::Load(const char* fileName, int flags) {
  for (CxImageLoaderHook* hook : Hooks())
    if (std::unique_ptr<CxDrawSurface> surface = hook->LoadImage(fileName, flags)) return surface;
  std::unique_ptr<CxDrawSurface> surface = ElkNewDrawSurface();
  // The surface is returned even when Load failed; LoadOrReport is the variant that checks.
  if (surface) surface->Load(fileName, flags);
  return surface;
}

std::unique_ptr<CxDrawSurface> CxImageLoader::LoadOrReport(const char* fileName, int flags) {
  std::unique_ptr<CxDrawSurface> surface = Load(fileName, flags);
  if (surface && surface->GetError() == 0) return surface;
  // A surface with an error is destroyed before the report, so callers get either null or an
  // error-free surface.
  surface.reset();
  ElkReportError(kErrUnknown, "CxImageLoader::Load(%s) failed", fileName ? fileName : "");
  return nullptr;
}

std::unique_ptr<CxDrawSurface> CxImageLoader::NewBlankSurface(int width, int height, int bpp) {
  for (CxImageLoaderHook* hook : Hooks())
    if (std::unique_ptr<CxDrawSurface> surface = hook->NewBlankSurface(width, height, bpp)) return surface;
  std::unique_ptr<CxDrawSurface> surface = ElkNewDrawSurface();
  // A failed Create gives null.
  if (surface && surface->Create(width, height, bpp, -1, nullptr, kPixelAuto) != 0) surface.reset();
  return surface;
}

void CxImageLoader::AddHook(CxImageLoaderHook* hook) {
  // Null and already-present hooks are ignored, so each hook is asked at most once per load.
  if (hook && std::find(Hooks().begin(), Hooks().end(), hook) == Hooks().end()) Hooks().push_back(hook);
}

void CxImageLoader::RemoveHook(CxImageLoaderHook* hook) {
  // Removes every copy of the hook; an absent hook changes nothing.
  Hooks().erase(std::remove(Hooks().begin(), Hooks().end(), hook), Hooks().end());
}
