#pragma once
// The log channel: short printf-style lines to the installed listener (the
// command console) and always to standard error.

/// Receives every log line; one listener is installed at a time.
class CxLogListener {
public:
  virtual ~CxLogListener() = default;
  virtual void Output(const char* text) = 0;
};

/// Receives text written to an output (the console's output pane).
class CxOutputListener {
public:
  virtual ~CxOutputListener() = default;
  virtual void Output(const char* text) = 0;
};

/// Formats at most 255 characters; a newline is added on standard error only.
void ElkLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Installs listener (borrowed; nullptr removes it) and returns the old one.
CxLogListener* ElkSetLogListener(CxLogListener* listener);

/// Standard error copy on or off (tests that expect noisy errors switch it off).
void ElkSetLogToStderr(bool enabled);
bool ElkGetLogToStderr();
