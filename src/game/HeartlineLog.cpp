/*
 * Each call formats one line, then opens the resolved log file, appends the line and closes the
 * file again.
 */
#include "game/HeartlineLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/CxFileSystem.h"

namespace {

// Set by the first failed write, so the warning is given once per process.
bool g_warned = false;

std::string LogFile() { return ElkFsResolvePath(kHeartlineLogPath).str(); }

}  // namespace

void HeartlineLog(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  const std::string path = LogFile();
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
  bool written = false;
  if (file) {
    written = std::fprintf(file, "\n%s", text) >= 0;
    // A failed close also counts as a lost line.
    written = std::fclose(file) == 0 && written;
  }
  if (!written && !g_warned) {
    g_warned = true;
    std::fprintf(stderr, "Warning: the game log %s cannot be written; its lines are dropped\n", path.c_str());
  }
}

void HeartlineLogReset() {
  const std::string path = LogFile();
  if (!path.empty()) std::remove(path.c_str());
}

bool HeartlineLogWarned() { return g_warned; }
