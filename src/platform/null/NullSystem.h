#pragma once
// System services for tests: folders under one root given by the test,
// settings kept in memory, and an instance lock the test can hold.

#include <map>
#include <string>
#include <vector>

#include "base/CxSystemPort.h"

class NullSystem final : public CxSystemPort {
public:
  /// root: a folder the test owns, with a trailing "/" (or empty for "./").
  explicit NullSystem(std::string root = "");

  bool AcquireInstanceLock(const char* name) override;
  void ReleaseInstanceLock() override { m_locked = false; }
  std::string UserDataDir() override { return m_root + "data/"; }
  std::string UserConfigDir() override { return m_root + "config/"; }
  std::string ReadSetting(const char* key, const char* name) override;
  bool WriteSetting(const char* key, const char* name, const char* value) override;
  std::string ExecutableDir() override { return m_root.empty() ? "./" : m_root; }
  std::string CurrentDir() override { return m_root.empty() ? "." : m_root.substr(0, m_root.size() - 1); }
  std::string TempDir() override { return m_root + "tmp/"; }
  /// Makes real folders (the test's root is a real folder), unless told to fail.
  bool MakeDirectory(const char* path, int mode, std::string* reason) override;
  bool IsScreenSaverEnabled() override { return m_screenSaver; }
  void SetScreenSaverEnabled(bool enabled) override { m_screenSaver = enabled; }

  /// Pretends another instance holds the lock.
  void SetLockHeldElsewhere(bool held) { m_heldElsewhere = held; }
  bool IsLocked() const { return m_locked; }
  /// Makes every later MakeDirectory of a missing folder fail with reason
  /// (empty: succeed again).
  void SetMakeDirectoryFailure(std::string reason) { m_makeDirectoryFailure = std::move(reason); }
  /// The folders MakeDirectory made, in order.
  const std::vector<std::string>& MadeDirectories() const { return m_made; }

private:
  std::string m_root;
  std::map<std::string, std::string> m_settings;
  bool m_locked = false;
  bool m_heldElsewhere = false;
  bool m_screenSaver = true;
  std::string m_makeDirectoryFailure;
  std::vector<std::string> m_made;
};
