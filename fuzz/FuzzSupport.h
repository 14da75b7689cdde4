#pragma once
// What the newer harnesses share: a check that names what failed, and a
// scratch folder for readers that take a file name rather than bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/CxFileSystem.h"

// A broken promise ends the run as a crash, naming the condition, so the
// reproducer's report says which promise it broke.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)

namespace fuzz {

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
