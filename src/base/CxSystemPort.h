#pragma once
// Port: the system services the application frame needs besides the clock:
// the single-instance lock, per-user folders, the settings store that stands
// in for the registry, and the program's own folders.

#include <string>

class CxSystemPort {
public:
  virtual ~CxSystemPort() = default;
  /// Takes the lock named after the application; false when another running
  /// instance holds it. The lock ends with the process at the latest.
  virtual bool AcquireInstanceLock(const char* name) = 0;
  virtual void ReleaseInstanceLock() = 0;
  /// Per-user data folder (base of "<AppData>"), with a trailing "/".
  virtual std::string UserDataDir() = 0;
  /// Per-user configuration folder, with a trailing "/".
  virtual std::string UserConfigDir() = 0;
  /// Value under a registry-style key path ("Software\\Corvantis\\Heartline");
  /// empty when absent.
  virtual std::string ReadSetting(const char* key, const char* name) = 0;
  /// Stores a value; false when it cannot be written.
  virtual bool WriteSetting(const char* key, const char* name, const char* value) = 0;
  /// Folder of the program file, "/" separators, trailing "/".
  virtual std::string ExecutableDir() = 0;
  /// Current directory at start, "/" separators, no trailing "/".
  virtual std::string CurrentDir() = 0;
  /// Folder for temporary files, trailing "/".
  virtual std::string TempDir() = 0;
  /// Makes the folder path (a platform path; its parent must exist) with
  /// the permission bits mode (0700: the user's alone). True when it was
  /// made or is a folder already; otherwise false with the system's reason
  /// in *reason.
  virtual bool MakeDirectory(const char* path, int mode, std::string* reason) = 0;
  /// Whether the screen saver is allowed; the application turns it off while it runs.
  virtual bool IsScreenSaverEnabled() { return false; }
  virtual void SetScreenSaverEnabled(bool enabled) {}
};

/// The system services in use; main() or a test installs them.
CxSystemPort& ElkSystem();
/// Borrows port; nullptr restores the built-in default.
void ElkSetSystem(CxSystemPort* port);
