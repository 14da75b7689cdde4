#pragma once
// System services on Linux and other POSIX systems: an flock'ed lock file
// for the single instance, XDG base folders, and one INI file per user that
// stands in for the registry ("<config>/<app>/registry.ini", one section per
// key path).

#include <memory>
#include <string>

#include "base/CxSystemPort.h"

class CxOptions;

class PosixSystem final : public CxSystemPort {
public:
  /// appName names the settings folder.
  explicit PosixSystem(std::string appName);
  ~PosixSystem() override;

  bool AcquireInstanceLock(const char* name) override;
  void ReleaseInstanceLock() override;
  std::string UserDataDir() override;
  std::string UserConfigDir() override;
  std::string ReadSetting(const char* key, const char* name) override;
  bool WriteSetting(const char* key, const char* name, const char* value) override;
  std::string ExecutableDir() override;
  std::string CurrentDir() override;
  std::string TempDir() override;
  bool MakeDirectory(const char* path, int mode, std::string* reason) override;

  /// The file that holds the registry stand-in.
  std::string SettingsPath();

private:
  CxOptions& Settings();

  std::string m_appName;
  int m_lockFd = -1;
  std::unique_ptr<CxOptions> m_settings;
};
