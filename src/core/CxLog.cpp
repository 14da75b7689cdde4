/*
 * Each call formats one line and hands it to the single installed listener, if there is one, and
 * to standard error unless that copy is switched off.
 */
#include "core/CxLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
CxLogListener* g_listener = nullptr;
bool g_toStderr = true;
}  // namespace

void ElkLog(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer output to 255 characters plus the terminator, so a long message is
  // shortened, never overrun.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (g_listener) g_listener->Output(text);
  if (g_toStderr) std::fprintf(stderr, "%s\n", text);
}

CxLogListener* ElkSetLogListener(CxLogListener* listener) {
  CxLogListener* old = g_listener;
  g_listener = listener;
  return old;
}

void ElkSetLogToStderr(bool enabled) { g_toStderr = enabled; }
bool ElkGetLogToStderr() { return g_toStderr; }
