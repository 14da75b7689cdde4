#pragma once
// A folder of the platform's disk mounted as a file system. Requested names
// accept "\" as a separator, and a component without an exact match matches
// one that differs only in letter case (folder listings are cached), so data
// written for a case-blind platform finds its files.

#include <string>

#include "core/CxFileSystem.h"

class CxDirectoryFileSystem : public CxFileSystem {
public:
  /// The default file system "<DEFAULT>": names relative to the current
  /// directory; absolute names only inside allowed folders
  /// (ElkAllowPlatformPath). Sits behind every other mount.
  CxDirectoryFileSystem();
  /// Rooted at root, which may start with a macro (resolved once, now).
  CxDirectoryFileSystem(const char* root, const char* macro);
  ~CxDirectoryFileSystem() override;

  /// Absolute platform folder without a trailing "/" ("/" for the disk's
  /// root); empty for the default file system.
  const CxString& GetRoot() const { return m_root; }

  struct Root {
    std::string path;       // absolute platform folder
    bool viaMount = false;  // found through another mounted file system
  };
  /// Where a mount root lies: a leading macro is resolved through its file
  /// system; a name without one is first looked for as a folder in the
  /// mounts (newest first, self skipped), then taken as a platform path
  /// (relative ones against the current directory).
  static Root ResolveRoot(const char* root, CxFileSystem* self);

  int FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) override;
  int CreateDirectory(const char* name) override;
  int RemoveDirectory(const char* name) override;
  bool DirectoryExists(const char* name) override;
  CxFileHandle* OpenFile(const char* name, int flags) override;
  int CloseFile(CxFileHandle* handle) override;
  int ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) override;
  int WriteFile(CxFileHandle* handle, const void* buffer, size_t size) override;
  int SeekFile(CxFileHandle* handle, int64_t offset, int origin) override;
  int64_t TellFile(CxFileHandle* handle) override;
  int64_t GetFileSize(const char* name) override;
  int64_t GetHandleSize(CxFileHandle* handle) override;
  int SetHandleSize(CxFileHandle* handle, int64_t size) override;
  /// Engine attributes; −1 when the name does not exist.
  int GetAttributes(const char* name) override;
  /// Only the read-only bit has a meaning here (the write permissions).
  int SetAttributes(const char* name, int attributes) override;
  bool FileExists(const char* name) override;
  int DeleteFile(const char* name) override;
  int RenameFile(const char* oldName, const char* newName) override;
  /// The last-write time; 9 when the name does not exist.
  int GetFileTime(const char* name, CxSystemTime* out) override;
  CxString ResolvePath(const char* name) override;
  int WriteWholeFile(const char* name, const void* data, size_t size) override;
  CxString GetPlatformRoot() const override { return m_root; }

  /// The platform path name maps to, each component matched without regard
  /// to case when it has no exact match. False when the name is refused
  /// (".." components, a drive prefix, a NUL, an absolute name of the
  /// default file system outside the allowed folders).
  bool MapName(const char* name, std::string* platformPath) const;

private:
  CxString m_root;
};

/// Engine attributes of a platform path from the disk; −1 when it is missing.
int ElkPlatformAttributes(const std::string& platformPath, const char* bareName);
