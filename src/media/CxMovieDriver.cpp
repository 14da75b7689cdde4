/*
 * Keeps a fixed table of kElkMovieDriverCapacity entries, each mapping an extension to an open
 * function. Registering fills a free entry or reuses the one with the same extension. Lookup
 * resolves the name first and then takes the first entry whose extension ends it, and ElkOpenMovie
 * calls that entry's function. The file also supplies the base driver defaults for volume,
 * surfaces and commands.
 */
#include "media/CxMovieDriver.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "core/CxFileSystem.h"
#include "core/CxWildcard.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPixelFormat.h"

namespace {

// A longer extension is cut to its first 7 characters.
constexpr int kExtensionSize = 8;  // bytes, terminator included

struct Entry {
  // A zero first character marks a free entry.
  char extension[kExtensionSize] = {};
  CxMovieOpenFn open = nullptr;
  int value = 0;
};

Entry g_entries[kElkMovieDriverCapacity];

bool EndsWithNoCase(const char* text, const char* suffix) {
  const size_t n = std::strlen(text);
  const size_t m = std::strlen(suffix);
  // Requiring m > 0 means an empty suffix never matches.
  return m > 0 && n >= m && strcasecmp(text + n - m, suffix) == 0;
}

// Entries are searched in table order, so when two extensions both end the name, the lower index
// wins.
int FindEntry(const char* fileName) {
  if (!fileName) return -1;
  for (int i = 0; i < kElkMovieDriverCapacity; ++i)
    if (g_entries[i].extension[0] && EndsWithNoCase(fileName, g_entries[i].extension)) return i;
  return -1;
}

}  // namespace

// The track is ignored here, so 200 gives 127 and -5 gives 0.
void CxMovieDriver::SetVolume(int volume, int track) { m_volume = std::clamp(volume, 0, kMaxVolume); }

std::unique_ptr<CxDrawSurface> CxMovieDriver::CreateSurface() { return ElkNewDrawSurface(); }

std::unique_ptr<CxDrawSurface> CxMovieDriver::MakePictureSurface() {
  std::unique_ptr<CxDrawSurface> surface = CreateSurface();
  // Returns null when setup fails, rather than a half-made surface.
  if (surface && SetupSurface(surface.get(), ElkMovieScreenDepth()) != 0) surface.reset();
  return surface;
}

void CxMovieDriver::Command(const char* name, void* argument) {
  // The base driver handles only "TrackNumber", and only with a non-null argument.
  if (name && argument && strcasecmp(name, "TrackNumber") == 0) m_track = *static_cast<int*>(argument);
}

int ElkRegisterMovieDriver(const char* extension, CxMovieOpenFn open, int value) {
  CxMoviePictureOpener opener;
  // The opener is installed on every call, including one that rejects its extension.
  opener.serves = &ElkHasMovieDriver;
  opener.open = [](const char* fileName, int flags) -> std::unique_ptr<CxMoviePicture> {
    return ElkOpenMovie(fileName, flags);
  };
  ElkSetMoviePictureOpener(opener);
  if (!extension || extension[0] != '.')
    return ElkReportError(kErrInvalidArgument, "Extension MUST include the period as in '.smk'");
  // The entry already holding the extension is reused before a free one, so
  // registering again never takes a second entry for the same name.
  Entry* target = nullptr;
  for (Entry& entry : g_entries)
    if (entry.extension[0] && strcasecmp(entry.extension, extension) == 0) target = &entry;
  // Without a match, the first free entry is taken; with a match, only that entry qualifies.
  for (Entry& entry : g_entries) {
    if (!target && entry.extension[0]) continue;
    if (target && &entry != target) continue;
    std::strncpy(entry.extension, extension, kExtensionSize - 1);
    entry.extension[kExtensionSize - 1] = '\0';
    entry.open = open;
    entry.value = value;
    return 0;
  }
  // A full table ignores the driver and still returns 0.
  return 0;
}

int ElkUnregisterMovieDrivers(const char* pattern) {
  if (!pattern) return 0;
  for (Entry& entry : g_entries)
    if (entry.extension[0] && ElkWildcardMatch(pattern, entry.extension)) entry = Entry{};
  return 0;
}

CxString ElkResolveMovieFileName(const char* fileName) {
  if (!fileName) return CxString();
  if (!EndsWithNoCase(fileName, ".bik") && !EndsWithNoCase(fileName, ".smk")) return CxString(fileName);
  if (ElkFsFileExists(fileName)) return CxString(fileName);
  // Drops the 4-character suffix: "intro.smk" becomes "intro" and then "intro.apng".
  std::string sibling(fileName, std::strlen(fileName) - 4);
  sibling += kElkOpenMovieExtension;
  if (!ElkFsFileExists(sibling.c_str())) return CxString(fileName);
  return CxString(sibling.c_str());
}

std::unique_ptr<CxMovieDriver> ElkOpenMovie(const char* fileName, int flags) {
  const CxString resolved = ElkResolveMovieFileName(fileName);
  const int index = FindEntry(resolved.c_str());
  if (index >= 0) {
    if (!g_entries[index].open) {
      ElkReportError(kErrInvalidArgument, "No Load function registered for '%s'", resolved.c_str());
      return nullptr;
    }
    // A driver whose own Open failed is still returned; an open function that returns null falls
    // through to the error below.
    if (std::unique_ptr<CxMovieDriver> driver = g_entries[index].open(resolved.c_str(), flags)) return driver;
  }
  ElkReportError(kErrUnknown, "No movie filter registered for '%s'", resolved.c_str());
  return nullptr;
}

bool ElkHasMovieDriver(const char* fileName) {
  if (!fileName || !*fileName) return false;
  return FindEntry(ElkResolveMovieFileName(fileName).c_str()) >= 0;
}

int ElkMovieDriverCount() {
  return static_cast<int>(
      std::count_if(std::begin(g_entries), std::end(g_entries), [](const Entry& e) { return e.extension[0] != 0; }));
}

const char* ElkMovieDriverExtension(int index) {
  if (index < 0 || index >= kElkMovieDriverCapacity) return "";
  return g_entries[index].extension;
}

int ElkMovieScreenDepth() {
  const int format = ElkGetScreenPixelFormat();
  // Only the pixel formats from kPixel555 through kPixel655 count as 16-bit.
  return format >= kPixel555 && format <= kPixel655 ? 16 : 32;
}
