/*
 * Finds and loads backend shared libraries. The folder list comes from the running executable's
 * folder, an install folder and, for programs inside the build tree, the build's module folder.
 * ElkOpenModuleFile loads the first regular file found in those folders, and ElkModuleSlot calls
 * that file's entry point once, keeping the returned table only if its abi matches.
 */
#include "platform/modules/ElkModule.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/modules/ModuleAbi.h"

namespace {

std::string ExecutableFolder() {
  std::string path(4096, '\0');
  // readlink writes no terminating zero, so the string is cut to the n bytes returned; a failure
  // gives an empty folder, which leaves only the configured folders.
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return std::string();
  path.resize(static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Every table starts with its abi number.
struct AnyTable {
  int abi;
};

}  // namespace

std::vector<std::string> ElkModuleFoldersFor(const std::string& exe) {
  std::vector<std::string> folders;
  if (!exe.empty()) {
    folders.push_back(exe);
    folders.push_back(exe + "/../lib/heartline");
  }
#ifdef ELK_MODULE_INSTALL_DIR
  folders.push_back(ELK_MODULE_INSTALL_DIR);
#endif
#if defined(ELK_MODULE_BUILD_DIR) && defined(ELK_MODULE_BUILD_ROOT)
  // Only programs of the build itself look in the build tree: an installed
  // game never loads code from wherever it happened to be built.
  // Both sides resolved, as /proc/self/exe is: a build reached through a
  // symbolic link still finds its modules.
  char resolved[PATH_MAX];
  const std::string root = realpath(ELK_MODULE_BUILD_ROOT, resolved) ? resolved : "";
  const std::string self = !exe.empty() && realpath(exe.c_str(), resolved) ? resolved : exe;
  // Matching root plus "/" keeps a sibling folder such as root2 from counting as inside root.
  if (!root.empty() && (self == root || self.compare(0, root.size() + 1, root + "/") == 0))
    folders.push_back(ELK_MODULE_BUILD_DIR);
#endif
  return folders;
}

std::vector<std::string> ElkModuleFolders() { return ElkModuleFoldersFor(ExecutableFolder()); }

void* ElkOpenModuleFile(const char* file, const std::vector<std::string>& folders, std::string* error) {
  std::string looked;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + file;
    // Only regular files count; each folder without one is added to the list named in the error.
    if (!IsFile(path)) {
      looked += looked.empty() ? folder : ", " + folder;
      continue;
    }
    // Clearing dlerror first means the message read after a failed dlopen belongs to that dlopen.
    // The first file found decides: if it fails to load, later folders are not tried.
    dlerror();
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    const char* why = dlerror();
    if (error) *error = why ? why : path + " could not be loaded";
    return nullptr;
  }
  if (error) *error = "not found in " + (looked.empty() ? std::string("any folder") : looked);
  return nullptr;
}

ElkModuleSlot::ElkModuleSlot(const char* file, const char* entry, std::vector<std::string> folders)
    : m_file(file), m_entry(entry), m_folders(std::move(folders)) {}

const void* ElkModuleSlot::Table() {
  // m_tried makes a failure final: later calls return nullptr without searching again.
  if (m_table || m_tried) return m_table;
  m_tried = true;
  std::string why;
  void* handle = ElkOpenModuleFile(m_file, m_folders.empty() ? ElkModuleFolders() : m_folders, &why);
  if (handle) {
    dlerror();
    using Entry = const AnyTable* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(handle, m_entry));
    const AnyTable* table = entry ? entry() : nullptr;
    if (!entry)
      why = std::string("it has no entry point ") + m_entry;
    else if (!table || table->abi != kElkModuleAbi)
      why = "it belongs to another build of the game";
    else
      m_table = table;
  }
  if (!m_table) m_error = std::string("Could not load ") + m_file + ": " + why;
  return m_table;
}
