#pragma once
// Loading a backend module on first use: where it is looked for, and one
// slot per module that loads it once and keeps it for the process's life
// (the drivers it made point into it, so it is never unloaded).

#include <string>
#include <vector>

/// The folders a module is looked for in, in order: the executable's own
/// folder, the installed library folder (beside the executable's
/// "../lib/heartline", then the configured install prefix's), and, for a
/// program inside the build tree, the build tree's module folder.
std::vector<std::string> ElkModuleFolders();
/// The same for a program in the folder exe.
std::vector<std::string> ElkModuleFoldersFor(const std::string& exe);

/// Opens file from the first folder holding it, resolving every symbol at
/// once. nullptr with *error saying what failed: the folders looked in when
/// none has it, or the loader's own message (a missing symbol or library).
void* ElkOpenModuleFile(const char* file, const std::vector<std::string>& folders, std::string* error);

/// One module and its entry table.
class ElkModuleSlot {
public:
  /// folders empty: ElkModuleFolders().
  ElkModuleSlot(const char* file, const char* entry, std::vector<std::string> folders = {});

  /// The entry table, loading the module on the first call; nullptr when it
  /// cannot be loaded, is of another build (its table's abi differs), or has
  /// no entry (Error tells, and the load is not tried again).
  const void* Table();
  /// Whether the module is loaded.
  bool IsLoaded() const { return m_table != nullptr; }
  /// "Could not load <file>: <reason>", empty until a load failed.
  const std::string& Error() const { return m_error; }
  const char* File() const { return m_file; }

private:
  const char* m_file;
  const char* m_entry;
  std::vector<std::string> m_folders;
  const void* m_table = nullptr;
  bool m_tried = false;
  std::string m_error;
};
