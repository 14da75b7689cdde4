#include "platform/posix/PosixSystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <filesystem>

#include "core/CxFileSystem.h"
#include "core/CxOptions.h"

namespace {

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value && value[0] == '/') ? std::string(value) : fallback;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return (home && home[0]) ? std::string(home) : std::string("/tmp");
}

// Lock and folder names come from the application name: keep them one
// plain path component.
std::string SafeComponent(const char* name) {
  std::string out = name ? name : "";
  for (char& c : out)
    if (c == '/' || c == '\\') c = '_';
  if (out.empty() || out == "." || out == "..") out = "app";
  return out;
}

}  // namespace

PosixSystem::PosixSystem(std::string appName) : m_appName(SafeComponent(appName.c_str())) {}

PosixSystem::~PosixSystem() { ReleaseInstanceLock(); }

bool PosixSystem::AcquireInstanceLock(const char* name) {
  if (m_lockFd >= 0) return true;
  std::string dir = EnvOr("XDG_RUNTIME_DIR", "");
  std::string path = dir.empty() ? "/tmp/" + SafeComponent(name) + "-" + std::to_string(getuid()) + ".lock"
                                 : WithSlash(dir) + SafeComponent(name) + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // Without a lock file we cannot tell; run rather than refuse to start.
  if (fd < 0) return true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_lockFd = fd;
  return true;
}

void PosixSystem::ReleaseInstanceLock() {
  if (m_lockFd < 0) return;
  ::flock(m_lockFd, LOCK_UN);
  ::close(m_lockFd);
  m_lockFd = -1;
}

std::string PosixSystem::UserDataDir() { return WithSlash(EnvOr("XDG_DATA_HOME", Home() + "/.local/share")); }

std::string PosixSystem::UserConfigDir() { return WithSlash(EnvOr("XDG_CONFIG_HOME", Home() + "/.config")); }

std::string PosixSystem::SettingsPath() { return UserConfigDir() + m_appName + "/registry.ini"; }

CxOptions& PosixSystem::Settings() {
  if (!m_settings) {
    // An absolute path through the default file system: without the macro
    // the newest mount (the game's data) would take it as one of its own
    // names. The folder is the user's own, so it may be served.
    ElkAllowPlatformPath((UserConfigDir() + m_appName).c_str());
    m_settings = std::make_unique<CxOptions>();
    m_settings->Load(("<DEFAULT>" + SettingsPath()).c_str());
    m_settings->ClearError();
  }
  return *m_settings;
}

std::string PosixSystem::ReadSetting(const char* key, const char* name) {
  return Settings().GetString(CxString::Format("[%s]", key), name, "").str();
}

bool PosixSystem::WriteSetting(const char* key, const char* name, const char* value) {
  std::error_code ec;
  std::filesystem::create_directories(UserConfigDir() + m_appName, ec);
  CxOptions& settings = Settings();
  settings.SetFilePath(("<DEFAULT>" + SettingsPath()).c_str());
  settings.SetString(CxString::Format("[%s]", key), name, value);
  return settings.Save() == 0;
}

std::string PosixSystem::ExecutableDir() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return WithSlash(CurrentDir());
  std::string path(buffer, static_cast<size_t>(length));
  return path.substr(0, path.rfind('/') + 1);
}

std::string PosixSystem::CurrentDir() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

std::string PosixSystem::TempDir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && tmp[0] == '/') return WithSlash(tmp);
  struct stat info {};
  if (::stat("/tmp", &info) == 0 && S_ISDIR(info.st_mode)) return "/tmp/";
  return "./";
}

bool PosixSystem::MakeDirectory(const char* path, int mode, std::string* reason) {
  struct stat info {};
  if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  if (::mkdir(path, static_cast<mode_t>(mode)) == 0) {
    // The process's umask may have taken bits away; never add any beyond mode.
    ::chmod(path, static_cast<mode_t>(mode));
    return true;
  }
  const int error = errno;
  // Made meanwhile by someone else: as good as made.
  if (error == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  if (reason) *reason = std::strerror(error);
  return false;
}
