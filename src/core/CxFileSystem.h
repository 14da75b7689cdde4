#pragma once
// The virtual file system: mounted file systems (directories, zip archives,
// aliases), each named by a path macro such as "<InstallPath>", searched
// newest first for names without a macro; and the free operations that take
// full engine paths and forward them to the file system that serves them.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/CxError.h"
#include "core/CxLinkedList.h"
#include "core/CxObject.h"
#include "core/CxOwningList.h"
#include "core/CxString.h"

// Open flags (a bit set). Reading uses CBF_BINARY | CBF_READONLY.
enum : int {
  CBF_TEXT = 1,
  CBF_BINARY = 2,
  CBF_READONLY = 4,
  CBF_WRITE = 8,
  CBF_CREATE = 0x20,
  CBF_APPEND = 0x40,
};

// Engine attributes of a file or folder.
enum : int {
  kFileAttrReadOnly = 1,
  kFileAttrDirectory = 2,
  kFileAttrSystem = 4,
  kFileAttrHidden = 8,
  kFileAttrArchive = 0x10,
  kFileAttrCompressed = 0x20,
};

/// A date and time in the form of the platform's system time record.
struct CxSystemTime {
  uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

/// One directory entry of a listing.
class CxFileInfo : public CxObject {
public:
  CxSystemTime m_time;
  int m_attributes = 0;
  uint32_t m_size = 0;  // bytes; larger files read as 0xFFFFFFFF
  CxString m_name;      // bare name
  CxString m_path;      // the name as the file system spells it, folders included
};

/// A listing: owns the entries added to it.
class CxFileList : public CxOwningList<CxFileInfo> {
public:
  void Clear() { RemoveAll(); }
};

class CxFileSystem;

/// An opened file of some file system; closed (and deleted) by that file system.
class CxFileHandle {
public:
  explicit CxFileHandle(CxFileSystem* owner) : m_fileSystem(owner) {}
  virtual ~CxFileHandle() = default;
  CxFileSystem* GetFileSystem() const { return m_fileSystem; }

private:
  CxFileSystem* m_fileSystem;
};

class CxFileSystem : public CxObject, public CxError {
public:
  /// Joins the global list: priority −1 at the front, otherwise before the
  /// first file system whose priority is not above this one's (so among equal
  /// priorities the newest comes first).
  explicit CxFileSystem(int priority = INT_MAX);
  /// Leaves the global list.
  ~CxFileSystem() override;
  CxFileSystem(const CxFileSystem&) = delete;
  CxFileSystem& operator=(const CxFileSystem&) = delete;

  /// The macro, brackets included; "<UNKNOWN>" until set. At most 29 characters.
  const CxString& GetName() const { return m_name; }
  void SetName(const char* macro);
  int GetPriority() const { return m_priority; }
  int GetBusyCount() const { return m_busy; }
  void AddBusy() { ++m_busy; }
  void ReleaseBusy() { --m_busy; }

  // Virtual operations, in slot order. Names come without the macro.
  virtual int FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) { return 0; }
  virtual int CreateDirectory(const char* name) { return SetErrorCode(kErrInvalidPath); }
  virtual int RemoveDirectory(const char* name) { return SetErrorCode(kErrInvalidPath); }
  virtual bool DirectoryExists(const char* name) { return false; }
  virtual CxFileHandle* OpenFile(const char* name, int flags) { return nullptr; }
  /// OpenFile with CBF_CREATE added.
  virtual CxFileHandle* CreateFile(const char* name, int flags) { return OpenFile(name, flags | CBF_CREATE); }
  /// Closes and deletes the handle; 0 or the file system's code.
  virtual int CloseFile(CxFileHandle* handle) = 0;
  /// Reads up to size bytes; *count receives the number read (short at the end).
  virtual int ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) = 0;
  virtual int WriteFile(CxFileHandle* handle, const void* buffer, size_t size) { return kErrWriteFile; }
  /// origin: 0 start, 1 current, 2 end; 7 on failure, 16 for another origin.
  virtual int SeekFile(CxFileHandle* handle, int64_t offset, int origin) { return kErrSeekFile; }
  /// −1 on failure.
  virtual int64_t TellFile(CxFileHandle* handle) { return -1; }
  /// 0 when the file is missing.
  virtual int64_t GetFileSize(const char* name) { return 0; }
  virtual int64_t GetHandleSize(CxFileHandle* handle) { return 0; }
  virtual int SetHandleSize(CxFileHandle* handle, int64_t size) { return kErrUnknown; }
  /// Engine attributes; see each kind for a missing name.
  virtual int GetAttributes(const char* name) { return 0; }
  virtual int SetAttributes(const char* name, int attributes) { return kErrUnknown; }
  virtual bool FileExists(const char* name) { return false; }
  virtual int DeleteFile(const char* name) { return kErrDeleteFile; }
  virtual int RenameFile(const char* oldName, const char* newName) { return kErrUnknown; }
  virtual int GetFileTime(const char* name, CxSystemTime* out) { return m_error; }
  virtual int Reserved() { return m_error; }
  /// The platform path of name ("/" separators); the base version returns
  /// the name without its macro. Empty when the name is refused.
  virtual CxString ResolvePath(const char* name);

  // Additions of this engine.
  /// Replaces the whole file with data; directories do it atomically (a
  /// crash mid-write keeps the old copy). 0, 4, 6 or 16 (read-only kinds).
  virtual int WriteWholeFile(const char* name, const void* data, size_t size);
  /// The platform folder (or archive file) this file system is rooted in,
  /// empty when it has none. Absolute platform paths inside it may be opened
  /// through the default file system.
  virtual CxString GetPlatformRoot() const { return CxString(); }

protected:
  /// Closes the handles of this file system that are still open through the
  /// free operations; a derived destructor calls it first, so that later use
  /// of such a handle is refused instead of reaching freed memory.
  void CloseOpenHandles();

private:
  CxString m_name = "<UNKNOWN>";
  int m_priority;
  int m_busy = 0;
};

/// Marks a file system busy for a scope, so the virtual file system does not
/// choose it for the calls it forwards itself.
class CxBusyScope {
public:
  explicit CxBusyScope(CxFileSystem* fs) : m_fs(fs) {
    if (m_fs) m_fs->AddBusy();
  }
  ~CxBusyScope() {
    if (m_fs) m_fs->ReleaseBusy();
  }
  CxBusyScope(const CxBusyScope&) = delete;
  CxBusyScope& operator=(const CxBusyScope&) = delete;

private:
  CxFileSystem* m_fs;
};

// ---------------------------------------------------------------------------
// The global list and mounts

/// Every file system, search order first (newest first). Contains at least the
/// default file system "<DEFAULT>" (the current directory), which lives for
/// the whole process and stays last.
const CxLinkedList<CxFileSystem*>& ElkFileSystems();
CxFileSystem* ElkDefaultFileSystem();

/// Mounts path under macro and keeps it in the mount list: a zip archive when
/// the path ends in ".zip" (any case), an alias when dynamic file systems are
/// on and the path lies in another mount, a directory otherwise. nullptr when
/// either argument is missing or empty. A mount that failed stays mounted
/// empty with its error set (see GetError).
CxFileSystem* ElkNewFileSystem(const char* macro, const char* path);
/// Unmounts and destroys the first mount made by ElkNewFileSystem whose name
/// equals macro (case ignored). False when there is none.
bool ElkRemoveFileSystem(const char* macro);
/// Unmounts every mount made by ElkNewFileSystem (application shutdown).
void ElkRemoveAllFileSystems();
/// "Engine.Game"/"DynamicFileSystem": aliases instead of fixed roots for
/// paths that lie in another mount. Off by default.
void ElkSetDynamicFileSystems(bool enabled);
bool ElkGetDynamicFileSystems();

/// Absolute platform paths are only served inside known folders: the current
/// directory, the temporary folder, the program's folder, every folder ever
/// mounted, and those added here. Outside data therefore cannot name
/// "/etc/passwd" and have it read or written.
void ElkAllowPlatformPath(const char* folder);
bool ElkIsAllowedPlatformPath(const char* absolutePath);

/// Listing times in local time instead of UTC.
void ElkSetLocalFileTimes(bool local);
bool ElkGetLocalFileTimes();

// ---------------------------------------------------------------------------
// Operations on full engine paths (macro included)

/// The file system that serves path: the one named by its macro (case
/// ignored, busy ones skipped), else the newest that has the name as a file
/// or folder, else the newest that is not busy.
CxFileSystem* ElkFindFileSystem(const char* path);
/// The name part of path (everything after the first ">" when it starts with "<").
const char* ElkStripMacro(const char* path);

CxFileHandle* ElkFsOpen(const char* path, int flags);
int ElkFsClose(CxFileHandle* handle);
int ElkFsRead(CxFileHandle* handle, void* buffer, size_t size, size_t* count);
int ElkFsWrite(CxFileHandle* handle, const void* buffer, size_t size);
int ElkFsSeek(CxFileHandle* handle, int64_t offset, int origin);
int64_t ElkFsTell(CxFileHandle* handle);
int64_t ElkFsGetHandleSize(CxFileHandle* handle);
int ElkFsSetHandleSize(CxFileHandle* handle, int64_t size);
bool ElkFsFileExists(const char* path);
bool ElkFsDirectoryExists(const char* path);
int64_t ElkFsGetFileSize(const char* path);
int ElkFsCreateDirectory(const char* path);
int ElkFsRemoveDirectory(const char* path);
int ElkFsDeleteFile(const char* path);
/// The file system is chosen by oldPath; both names lose their macros.
int ElkFsRenameFile(const char* oldPath, const char* newPath);
int ElkFsGetAttributes(const char* path);
int ElkFsSetAttributes(const char* path, int attributes);
int ElkFsGetFileTime(const char* path, CxSystemTime* out);
int ElkFsFindFiles(CxFileList* list, const char* pattern, int filter, bool recurse);
/// The platform path of path; path itself when no file system serves it.
CxString ElkFsResolvePath(const char* path);

/// Reads the whole file into out without reporting: 0, 9 (missing), 2
/// (refused or cannot open), 5 (read), 14 (damaged archive entry), 1 (too large).
int ElkFsReadWholeFile(const char* path, std::string* out);
/// Replaces the whole file (atomically in directories) without reporting.
int ElkFsWriteWholeFile(const char* path, const void* data, size_t size);

/// Called with the path of every read that finds no file (a trace of the
/// names data asks for and the pack lacks). Existence tests never call it.
/// An empty function turns it off.
void ElkSetFileMissHook(std::function<void(const char* path)> hook);
/// Tells the hook about a load that found no file, for loaders that test
/// for the file before opening it.
void ElkNoteFileMiss(const char* path);

/// Splits later reads into chunks of chunkSize bytes and calls progress with
/// the bytes read since the last call each time that count reaches
/// chunkSize. An empty function (or chunk size 0) turns it off.
void ElkSetReadProgress(std::function<void(size_t)> progress, size_t chunkSize);
