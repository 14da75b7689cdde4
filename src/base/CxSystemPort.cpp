/*
 * Holds the system port in use and a built-in one that grants every lock, keeps settings in memory
 * for the process only, and takes its folders from the standard library. Installing nullptr
 * returns to the built-in one.
 */
#include "base/CxSystemPort.h"

#include <filesystem>
#include <map>

namespace {

// Used until a platform installs its own: no lock, no persistence, folders
// from the standard library. Every real run installs a platform backend.
class BuiltinSystem final : public CxSystemPort {
public:
  bool AcquireInstanceLock(const char*) override { return true; }
  void ReleaseInstanceLock() override {}
  std::string UserDataDir() override { return TempDir(); }
  std::string UserConfigDir() override { return TempDir(); }
  std::string ReadSetting(const char* key, const char* name) override {
    // Key and name are joined with a newline into one map key, so each pair is stored separately.
    auto it = m_settings.find(std::string(key) + '\n' + name);
    return it == m_settings.end() ? std::string() : it->second;
  }
  bool WriteSetting(const char* key, const char* name, const char* value) override {
    m_settings[std::string(key) + '\n' + name] = value;
    return true;
  }
  // Taken from the current directory, not from the program file's location.
  std::string ExecutableDir() override { return CurrentDir() + "/"; }
  std::string CurrentDir() override {
    std::error_code ec;
    return std::filesystem::current_path(ec).generic_string();
  }
  std::string TempDir() override {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).generic_string();
    // On failure the error_code form yields an empty path, and "./" is used instead.
    if (dir.empty()) return "./";
    return dir.back() == '/' ? dir : dir + "/";
  }
  bool MakeDirectory(const char* path, int mode, std::string* reason) override {
    std::error_code ec;
    // An existing folder counts as success and its permissions are left alone.
    if (std::filesystem::is_directory(path, ec)) return true;
    if (std::filesystem::create_directory(path, ec)) {
      // Example: mode 0700 becomes owner read, write and execute; a failure here is ignored.
      std::filesystem::permissions(path, static_cast<std::filesystem::perms>(mode), ec);
      return true;
    }
    // No error code with no folder made means something that is not a folder exists at path.
    if (reason) *reason = ec ? ec.message() : "File exists";
    return false;
  }

private:
  std::map<std::string, std::string> m_settings;
};

BuiltinSystem g_builtin;
CxSystemPort* g_system = &g_builtin;

}  // namespace

CxSystemPort& ElkSystem() { return *g_system; }

void ElkSetSystem(CxSystemPort* port) { g_system = port ? port : &g_builtin; }
