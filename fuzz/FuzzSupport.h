#pragma once
// What the newer harnesses share: a check that names what failed, quiet
// reports, a screen to draw into, and a scratch folder for readers that take
// a file name rather than bytes.

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFont.h"

// A broken promise ends the run as a crash, naming the condition, so the
// reproducer's report says which promise it broke.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace fuzz {

// Bad input is the harness's daily bread: its reports and log lines are
// noise. Called once per process.
inline void Quiet() {
  ElkSetErrorCallback(nullptr);
  ElkSetLogToStderr(false);
}

// A display tree of width × height with the default font, and a 32-bit
// screen it is redrawn into; made once per process (quiet as well).
inline CxDrawSurface& Screen(int width, int height) {
  static CxDrawSurface* const screen = [width, height] {
    Quiet();
    ElkMakeDefaultFont();
    CxDisplayTree::SetUp(CxSize{width, height}, 1);
    auto* surface = new CxDrawSurface;
    surface->Create(width, height, 32);
    return surface;
  }();
  return *screen;
}

// Redraws what changed; every rectangle drawn lies within the screen.
inline void RedrawWithinScreen(CxDrawSurface& screen) {
  for (const CxRect& rect : CxDisplayTree::RedrawDirty(&screen))
    FUZZ_CHECK(rect.left >= 0 && rect.top >= 0 && rect.right < screen.GetWidth() && rect.bottom < screen.GetHeight());
}

// Each input is written to a file of a private folder (in memory where the
// system has such a folder), made once per process, mounted as "<Fuzz>" so
// the readers find it as they find game files, and removed at exit.
inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/elk-fuzz-XXXXXX" : "/tmp/elk-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    if (!ElkNewFileSystem("<Fuzz>", pattern.c_str())) std::abort();
    return pattern;
  }();
  static const bool cleaned = [] {
    std::atexit([] { std::filesystem::remove_all(folder); });
    return true;
  }();
  (void)cleaned;
  return folder;
}

/// Writes the bytes to name in the scratch folder and returns the name the
/// engine's file system knows it by.
inline std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = ScratchFolder() + "/" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  return std::string("<Fuzz>/") + name;
}

}  // namespace fuzz
