/*
 * Holds one process-wide error state: the callback, a count of reports and the last reported code.
 * Each report from an object or a free function goes through Report, which counts it, formats the
 * text and calls the callback once. A report raised while the callback runs is dropped without
 * being counted. ElkErrorName maps each code to its entry in the name table.
 */
#include "core/CxError.h"

#include <cstdarg>
#include <cstdio>

#include "core/CxLog.h"

namespace {

struct ErrorState {
  CxErrorCallback callback = &ElkDefaultErrorCallback;
  int count = 0;
  int lastCode = 0;
  bool reporting = false;  // a report raised inside the callback is not shown again
};

// A function-local static is built on its first use, so reports made during static initialization
// still find a state.
ErrorState& State() {
  static ErrorState state;
  return state;
}

void Report(int code, const char* format, va_list args) {
  ErrorState& state = State();
  // Neither a zero code nor a nested report is counted or recorded.
  if (code == 0 || state.reporting) return;
  ++state.count;
  state.lastCode = code;
  char text[512] = "";
  // Longer text is cut at 511 characters.
  if (format) std::vsnprintf(text, sizeof text, format, args);
  // With an empty callback the error is still counted and stored.
  if (!state.callback) return;
  state.reporting = true;
  // Copy: the callback may replace itself (the display handler's "Quit").
  CxErrorCallback callback = state.callback;
  try {
    callback(code, text);
  } catch (...) {
    state.reporting = false;
    throw;
  }
  state.reporting = false;
}

const char* const kNames[] = {
    "No Error",
    "Out of memory",
    "Error opening file",
    "Error closing file",
    "Error creating file",
    "Error reading file",
    "Error writing file",
    "Error seeking file",
    "Error deleting file",
    "Could not find file",
    "Invalid file type",
    "Invalid Path",
    "Disk error",
    "Unknown Error",
    "CRC failure",
    "Not enough disk space",
    "Invalid arguement",
    "Assertion Failure",
    "Unknown user defined error",  // 18 is reserved
    "Printer Error",
    "DirectX Error",
    "Direct3D Device not reset",
    "Scripting Error",
    "Communication Error",
    "No Network Players Found",
    "No 3D Sound providers Found",
    "No Network Session Found",
};

}  // namespace

int CxError::ReportError(int code, const char* format, ...) {
  // Stored even when code is 0, so a zero code also clears the object's error.
  m_error = code;
  va_list args;
  va_start(args, format);
  Report(code, format, args);
  va_end(args);
  return code;
}

int ElkReportError(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(code, format, args);
  va_end(args);
  return code;
}

const char* ElkErrorName(int code) {
  const int count = static_cast<int>(sizeof kNames / sizeof kNames[0]);
  // With 27 entries, any code below 0 or above 26 gets the generic name.
  if (code < 0 || code >= count) return "Unknown user defined error";
  return kNames[code];
}

CxErrorCallback ElkSetErrorCallback(CxErrorCallback callback) {
  CxErrorCallback old = std::move(State().callback);
  State().callback = std::move(callback);
  return old;
}

const CxErrorCallback& ElkGetErrorCallback() { return State().callback; }

int ElkDefaultErrorCallback(int code, const char* text) {
  ElkLog("%s: %s", ElkErrorName(code), text);
  return 0;
}

int ElkGetErrorCount() { return State().count; }
int ElkGetLastErrorCode() { return State().lastCode; }
void ElkResetErrorCount() { State().count = 0; }
