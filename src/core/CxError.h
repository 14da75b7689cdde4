#pragma once
// The engine's error mechanism: one error code per object, a global report
// with a replaceable callback, a running count that ends the main loop, and
// the table of error names. Errors are codes, never exceptions.

#include <functional>

/// Called once for every reported error (code != 0) with the formatted text.
using CxErrorCallback = std::function<int(int code, const char* text)>;

/// Mixin carried by nearly every engine class: the object's current error code.
class CxError {
public:
  virtual ~CxError() = default;

  int GetError() const { return m_error; }
  void ClearError() { m_error = 0; }

protected:
  /// Stores code on this object; a non-zero code is reported once through the
  /// global callback with the printf-style text (at most 511 characters).
  /// Returns code, so callers write `return ReportError(kErrFileNotFound, "...", path);`.
  int ReportError(int code, const char* format = nullptr, ...)
      __attribute__((format(printf, 3, 4)));
  /// Stores code without reporting (used to pass on a code already reported).
  int SetErrorCode(int code) { return m_error = code; }

  int m_error = 0;
};

/// The same report without an object, for free functions.
int ElkReportError(int code, const char* format = nullptr, ...)
    __attribute__((format(printf, 2, 3)));

/// Name of an error code: "No Error" (0) … "No Network Session Found" (26),
/// "Unknown user defined error" beyond.
const char* ElkErrorName(int code);

/// Replaces the global callback and returns the previous one. An empty
/// callback means errors are only stored and counted.
CxErrorCallback ElkSetErrorCallback(CxErrorCallback callback);
const CxErrorCallback& ElkGetErrorCallback();
/// The handler in place at start: logs "<name>: <text>" to the log.
int ElkDefaultErrorCallback(int code, const char* text);

/// Errors reported since start (or since the last reset).
int ElkGetErrorCount();
int ElkGetLastErrorCode();
void ElkResetErrorCount();

// Names for the error codes of the table above (18 is reserved).
enum : int {
  kErrNone = 0,
  kErrOutOfMemory = 1,
  kErrOpenFile = 2,
  kErrCloseFile = 3,
  kErrCreateFile = 4,
  kErrReadFile = 5,
  kErrWriteFile = 6,
  kErrSeekFile = 7,
  kErrDeleteFile = 8,
  kErrFileNotFound = 9,
  kErrInvalidFileType = 10,
  kErrInvalidPath = 11,
  kErrDisk = 12,
  kErrUnknown = 13,
  kErrCrc = 14,
  kErrDiskSpace = 15,
  kErrInvalidArgument = 16,
  kErrAssertion = 17,
  kErrPrinter = 19,
  kErrDirectX = 20,
  kErrDeviceNotReset = 21,
  kErrScripting = 22,
  kErrCommunication = 23,
  kErrNoNetworkPlayers = 24,
  kErrNoSoundProviders = 25,
  kErrNoNetworkSession = 26,
};
