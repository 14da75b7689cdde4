/*
 * Test system services: an instance lock that fails only when told to, settings in a map keyed by
 * key and name joined with a newline, and real folder creation with a failure the test can set.
 */
#include "platform/null/NullSystem.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

NullSystem::NullSystem(std::string root) : m_root(std::move(root)) {}

bool NullSystem::AcquireInstanceLock(const char*) {
  if (m_heldElsewhere) return false;
  m_locked = true;
  return true;
}

std::string NullSystem::ReadSetting(const char* key, const char* name) {
  // The newline keeps key "a" with name "bc" apart from key "ab" with name "c".
  auto it = m_settings.find(std::string(key) + '\n' + name);
  return it == m_settings.end() ? std::string() : it->second;
}

bool NullSystem::WriteSetting(const char* key, const char* name, const char* value) {
  m_settings[std::string(key) + '\n' + name] = value;
  return true;
}

bool NullSystem::MakeDirectory(const char* path, int mode, std::string* reason) {
  struct stat info {};
  // An existing folder succeeds even while a failure is set.
  if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  if (!m_makeDirectoryFailure.empty()) {
    if (reason) *reason = m_makeDirectoryFailure;
    return false;
  }
  if (::mkdir(path, static_cast<mode_t>(mode)) != 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  ::chmod(path, static_cast<mode_t>(mode));
  m_made.emplace_back(path);
  return true;
}
