#include "platform/null/NullSystem.h"

NullSystem::NullSystem(std::string root) : m_root(std::move(root)) {}

bool NullSystem::AcquireInstanceLock(const char*) {
  if (m_heldElsewhere) return false;
  m_locked = true;
  return true;
}

std::string NullSystem::ReadSetting(const char* key, const char* name) {
  auto it = m_settings.find(std::string(key) + '\n' + name);
  return it == m_settings.end() ? std::string() : it->second;
}

bool NullSystem::WriteSetting(const char* key, const char* name, const char* value) {
  m_settings[std::string(key) + '\n' + name] = value;
  return true;
}
