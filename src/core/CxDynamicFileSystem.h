#pragma once
// An alias: every name maps to root + "/" + name and is passed back to the
// virtual file system, so a root that starts with another macro follows that
// mount even when it is mounted again elsewhere.

#include <string>

#include "core/CxFileSystem.h"

class CxDynamicFileSystem : public CxFileSystem {
public:
  CxDynamicFileSystem(const char* root, const char* macro);

  const CxString& GetRoot() const { return m_root; }

  int FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) override;
  int CreateDirectory(const char* name) override;
  int RemoveDirectory(const char* name) override;
  bool DirectoryExists(const char* name) override;
  /// Handles come from the file system that serves the target, and go back to it.
  CxFileHandle* OpenFile(const char* name, int flags) override;
  int CloseFile(CxFileHandle* handle) override { return kErrInvalidArgument; }
  int ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) override;
  int64_t GetFileSize(const char* name) override;
  int GetAttributes(const char* name) override;
  int SetAttributes(const char* name, int attributes) override;
  bool FileExists(const char* name) override;
  int DeleteFile(const char* name) override;
  int RenameFile(const char* oldName, const char* newName) override;
  int GetFileTime(const char* name, CxSystemTime* out) override;
  CxString ResolvePath(const char* name) override;
  int WriteWholeFile(const char* name, const void* data, size_t size) override;

private:
  /// root + "/" + name, "//" collapsed; false when the name is refused (so a
  /// ".." cannot climb out of the alias's root into the mount behind it).
  bool Target(const char* name, std::string* out) const;

  CxString m_root;
};
