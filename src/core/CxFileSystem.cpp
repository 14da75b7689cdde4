/*
 * Keeps the process-wide list of mounted file systems and the free ElkFs operations that route
 * full engine paths to them. A path-taking call first rejects null or overlong paths, then
 * ElkFindFileSystem picks a file system by macro, then by which one has the name, then the first
 * free one, and the chosen file system's virtual method gets the name without its macro. Handles
 * from ElkFsOpen go into a mutex-guarded live set that every handle operation checks first, and
 * CloseOpenHandles empties that set for a file system before it goes away. The registry, the live
 * set and the read-progress counter are shared by all callers and never freed.
 */
#include "core/CxFileSystem.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/CxDirectoryFileSystem.h"
#include "core/CxDynamicFileSystem.h"
#include "core/CxPathMacros.h"
#include "core/CxZipFileSystem.h"

namespace {

struct Registry {
  CxLinkedList<CxFileSystem*> list;    // search order
  // Owns the mounts; erasing an entry destroys the file system, whose destructor takes it out of
  // list.
  std::vector<std::unique_ptr<CxFileSystem>> mounts;  // made by ElkNewFileSystem, oldest first
  CxFileSystem* defaultFs = nullptr;
  // Set while the default is being built, so a nested EnsureDefault returns instead of making a
  // second default.
  bool creatingDefault = false;
  bool dynamic = false;
  bool localTimes = false;
  std::vector<std::string> allowed;  // normalised absolute folders
  bool allowedSeeded = false;
  std::function<void(size_t)> progress;
  size_t progressChunk = 0;
  // Shared by every handle, so a chunk begun in one read can be completed by a later read of
  // another file.
  size_t progressCount = 0;
  std::function<void(const char*)> missHook;
  // Stops ElkNoteFileMiss from calling the hook again while the hook is running.
  bool inMissHook = false;
};

// Never destroyed: static application objects close their files (and save
// their options) after other statics are gone, so the list must outlive them.
Registry& Reg() {
  // Allocated with new and never deleted, so it outlives every static destructor that may still
  // close files.
  static Registry* registry = new Registry;
  return *registry;
}

// Handles handed out and not yet closed. An operation on anything else (a
// handle closed twice, or one whose file system was unmounted) is refused
// instead of touching freed memory.
// Guarded: a sound or movie thread may stream from a file while the main
// thread opens others.
std::unordered_set<CxFileHandle*>& LiveHandles() {
  static auto* handles = new std::unordered_set<CxFileHandle*>;
  return *handles;
}

std::mutex& HandleMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

void AddLive(CxFileHandle* handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  LiveHandles().insert(handle);
}

// Removes handle from the live set; false when it was not there.
bool TakeLive(CxFileHandle* handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  // ElkFsClose relies on false here to refuse a handle that was already closed or removed by
  // CloseOpenHandles.
  return LiveHandles().erase(handle) != 0;
}

void EnsureDefault() {
  Registry& reg = Reg();
  if (reg.defaultFs || reg.creatingDefault) return;
  reg.creatingDefault = true;
  // Not stored in mounts, so ElkRemoveFileSystem and ElkRemoveAllFileSystems never destroy the
  // default.
  reg.defaultFs = new CxDirectoryFileSystem();
  reg.creatingDefault = false;
}

// "/a/b" form of an absolute folder, without ".." and trailing "/"; empty when
// the text is not a usable absolute path.
std::string NormalizeAbsolute(const char* path) {
  CxMountName name;
  // Null, relative text, and names that ElkNormalizeMountName refuses all give the empty string.
  if (!path || path[0] != '/' || !ElkNormalizeMountName(path, &name)) return std::string();
  return "/" + name.name;
}

void SeedAllowed() {
  Registry& reg = Reg();
  if (reg.allowedSeeded) return;
  // Set before the calls below, because each ElkAllowPlatformPath calls SeedAllowed again and
  // would otherwise recurse.
  reg.allowedSeeded = true;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer)) ElkAllowPlatformPath(buffer);
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR counts only when it is absolute; otherwise "/tmp" is allowed.
  ElkAllowPlatformPath(tmp && tmp[0] == '/' ? tmp : "/tmp");
  // readlink does not add a terminator, so one byte is kept free for it; when the link cannot be
  // read, the program's folder is simply not added.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length > 0) {
    buffer[length] = '\0';
    if (char* slash = std::strrchr(buffer, '/')) {
      *slash = '\0';
      // For a program in the root, cutting at the only slash leaves an empty string, so "/" is
      // used.
      ElkAllowPlatformPath(buffer[0] ? buffer : "/");
    }
  }
}

// A null path counts as too long, which makes Find return nullptr for it.
bool TooLong(const char* path) { return !path || std::strlen(path) > kElkMaxPath; }

CxFileSystem* Find(const char* path) {
  if (TooLong(path)) return nullptr;
  return ElkFindFileSystem(path);
}

bool IsLive(CxFileHandle* handle) {
  std::lock_guard<std::mutex> lock(HandleMutex());
  return handle && LiveHandles().count(handle) != 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// CxFileSystem

CxFileSystem::CxFileSystem(int priority) : m_priority(priority) {
  // Kept in descending priority. Example: with default INT_MAX priorities each new file system
  // goes before the head (newest first); a new 4 in [5,3] gives [5,4,3]; −1 always goes first.
  CxLinkedList<CxFileSystem*>& list = Reg().list;
  if (priority == -1) {
    list.AddHead(this);
    return;
  }
  for (auto* node = list.Head(); node; node = node->Next()) {
    if (node->Value()->m_priority <= priority) {
      list.InsertBefore(node, this);
      return;
    }
  }
  list.AddTail(this);
}

CxFileSystem::~CxFileSystem() {
  Registry& reg = Reg();
  reg.list.RemoveValue(this);
  // Clearing it lets EnsureDefault build a fresh default on the next access.
  if (reg.defaultFs == this) reg.defaultFs = nullptr;
}

void CxFileSystem::SetName(const char* macro) {
  m_name = macro ? macro : "";
  // Truncated the same way as the macros compared in ElkFindFileSystem and ElkRemoveFileSystem, so
  // long names still match.
  m_name.Truncate(static_cast<int>(kElkMaxMacro));
}

CxString CxFileSystem::ResolvePath(const char* name) { return CxString(ElkStripMacro(name)); }

int CxFileSystem::WriteWholeFile(const char* name, const void* data, size_t size) {
  CxFileHandle* handle = CreateFile(name, CBF_BINARY | CBF_WRITE);
  if (!handle) return kErrCreateFile;
  // A size of 0 skips WriteFile and leaves an empty file.
  int code = size ? WriteFile(handle, data, size) : 0;
  const int closed = CloseFile(handle);
  // The handle is closed in every case; a write error takes precedence over a close error.
  if (code == 0) code = closed;
  return code;
}

void CxFileSystem::CloseOpenHandles() {
  // Two passes because the set cannot be erased while it is iterated. Handles leave the set before
  // they are closed, so a concurrent ElkFs call on one is refused, and CloseFile runs after the
  // lock is released.
  std::vector<CxFileHandle*> mine;
  {
    std::lock_guard<std::mutex> lock(HandleMutex());
    for (CxFileHandle* handle : LiveHandles())
      if (handle->GetFileSystem() == this) mine.push_back(handle);
    for (CxFileHandle* handle : mine) LiveHandles().erase(handle);
  }
  for (CxFileHandle* handle : mine) CloseFile(handle);
}

// ---------------------------------------------------------------------------
// Global list and mounts

const CxLinkedList<CxFileSystem*>& ElkFileSystems() {
  EnsureDefault();
  return Reg().list;
}

CxFileSystem* ElkDefaultFileSystem() {
  EnsureDefault();
  return Reg().defaultFs;
}

CxFileSystem* ElkNewFileSystem(const char* macro, const char* path) {
  if (!macro || !macro[0] || !path || !path[0]) return nullptr;
  EnsureDefault();
  std::unique_ptr<CxFileSystem> fs;
  if (ElkHasZipSuffix(path)) {
    fs = std::make_unique<CxZipFileSystem>(path, macro);
  } else if (Reg().dynamic && CxDirectoryFileSystem::ResolveRoot(path, nullptr).viaMount) {
    fs = std::make_unique<CxDynamicFileSystem>(path, macro);
  } else {
    fs = std::make_unique<CxDirectoryFileSystem>(path, macro);
  }
  Reg().mounts.push_back(std::move(fs));
  // The caller gets a pointer it does not own, valid until the mount is removed.
  return Reg().mounts.back().get();
}

bool ElkRemoveFileSystem(const char* macro) {
  if (!macro) return false;
  CxString wanted(macro);
  wanted.Truncate(static_cast<int>(kElkMaxMacro));
  std::vector<std::unique_ptr<CxFileSystem>>& mounts = Reg().mounts;
  for (auto it = mounts.begin(); it != mounts.end(); ++it) {
    if (!(*it)->GetName().EqualsNoCase(wanted)) continue;
    // Moved out first, so the file system is destroyed at the end of this scope, after its entry
    // is gone from mounts.
    const std::unique_ptr<CxFileSystem> unmounted = std::move(*it);
    mounts.erase(it);
    return true;  // deleted here, leaving the search list
  }
  return false;
}

void ElkRemoveAllFileSystems() {
  std::vector<std::unique_ptr<CxFileSystem>>& mounts = Reg().mounts;
  while (!mounts.empty()) {
    // Removes the oldest first, each destroyed only after its entry has left the vector.
    const std::unique_ptr<CxFileSystem> unmounted = std::move(mounts.front());
    mounts.erase(mounts.begin());
  }
}

void ElkSetDynamicFileSystems(bool enabled) { Reg().dynamic = enabled; }
bool ElkGetDynamicFileSystems() { return Reg().dynamic; }

void ElkAllowPlatformPath(const char* folder) {
  SeedAllowed();
  const std::string normal = NormalizeAbsolute(folder);
  if (normal.empty()) return;
  std::vector<std::string>& allowed = Reg().allowed;
  // A folder that is already listed is not added again.
  if (std::find(allowed.begin(), allowed.end(), normal) == allowed.end()) allowed.push_back(normal);
}

bool ElkIsAllowedPlatformPath(const char* absolutePath) {
  SeedAllowed();
  const std::string path = NormalizeAbsolute(absolutePath);
  if (path.empty()) return false;
  for (const std::string& root : Reg().allowed) {
    if (root == "/") return true;
    // The match must end at a separator: root "/data/game" allows "/data/game" and "/data/game/x"
    // but not "/data/gamesave".
    if (path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/'))
      return true;
  }
  return false;
}

void ElkSetLocalFileTimes(bool local) { Reg().localTimes = local; }
bool ElkGetLocalFileTimes() { return Reg().localTimes; }

// ---------------------------------------------------------------------------
// Finding the file system of a path

const char* ElkStripMacro(const char* path) {
  if (!path) return "";
  // "<Save>a.txt" gives "a.txt"; a "<" without a ">" leaves the path unchanged.
  if (path[0] == '<') {
    if (const char* close = std::strchr(path, '>')) return close + 1;
  }
  return path;
}

CxFileSystem* ElkFindFileSystem(const char* path) {
  EnsureDefault();
  const CxLinkedList<CxFileSystem*>& list = Reg().list;
  if (list.IsEmpty() || !path) return nullptr;
  const char* name = ElkStripMacro(path);
  if (name != path) {
    // The macro keeps its brackets ("<Save>" from "<Save>a.txt"), the same form GetName returns.
    CxString macro(path, static_cast<int>(name - path));
    macro.Truncate(static_cast<int>(kElkMaxMacro));
    // A busy file system is forwarding this very call: choosing it again
    // would loop forever (an alias of itself), so it is skipped here too.
    for (CxFileSystem* fs : list)
      if (fs->GetBusyCount() <= 0 && fs->GetName().EqualsNoCase(macro)) return fs;
  }
  // Also reached when the macro names no free file system; the search then uses the name without
  // the macro.
  for (CxFileSystem* fs : list) {
    if (fs->GetBusyCount() > 0) continue;
    if (fs->FileExists(name) || fs->DirectoryExists(name)) return fs;
  }
  // Last resort for names that exist nowhere, such as a file about to be created: the first free
  // file system in search order.
  for (CxFileSystem* fs : list)
    if (fs->GetBusyCount() <= 0) return fs;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Operations

CxFileHandle* ElkFsOpen(const char* path, int flags) {
  CxFileSystem* fs = Find(path);
  if (!fs) return nullptr;
  CxFileHandle* handle = fs->OpenFile(ElkStripMacro(path), flags);
  if (handle) {
    AddLive(handle);
  } else if (!(flags & (CBF_WRITE | CBF_CREATE | CBF_APPEND)) && !fs->FileExists(ElkStripMacro(path))) {
    ElkNoteFileMiss(path);
  }
  return handle;
}

int ElkFsClose(CxFileHandle* handle) {
  // The handle is checked against the live set before it is dereferenced.
  if (!handle || !TakeLive(handle)) return kErrInvalidArgument;
  return handle->GetFileSystem()->CloseFile(handle);
}

int ElkFsRead(CxFileHandle* handle, void* buffer, size_t size, size_t* count) {
  size_t ignored = 0;
  if (!count) count = &ignored;
  *count = 0;
  // A null buffer is accepted only for a zero-byte read.
  if (!IsLive(handle) || (!buffer && size)) return kErrInvalidArgument;
  CxFileSystem* fs = handle->GetFileSystem();
  Registry& reg = Reg();
  if (!reg.progress || reg.progressChunk == 0) return fs->ReadFile(handle, buffer, size, count);
  char* out = static_cast<char*>(buffer);
  while (*count < size) {
    // Example: chunk 100, 30 bytes already counted, read of 250: it reads 70 and calls
    // progress(100), reads 100 and calls progress(100) again, then reads 80, which stays counted
    // for later reads.
    const size_t want = std::min(reg.progressChunk - reg.progressCount, size - *count);
    size_t got = 0;
    const int code = fs->ReadFile(handle, out + *count, want, &got);
    *count += got;
    reg.progressCount += got;
    if (reg.progressCount >= reg.progressChunk) {
      const size_t reached = reg.progressCount;
      reg.progressCount = 0;
      if (reg.progress) reg.progress(reached);
    }
    // Bytes read before the error are already in *count and in the progress counter.
    if (code != 0) return code;
    // A short read means the end of the file; the call returns 0 with *count below size.
    if (got < want) break;
  }
  return 0;
}

int ElkFsWrite(CxFileHandle* handle, const void* buffer, size_t size) {
  if (!IsLive(handle) || (!buffer && size)) return kErrInvalidArgument;
  return handle->GetFileSystem()->WriteFile(handle, buffer, size);
}

int ElkFsSeek(CxFileHandle* handle, int64_t offset, int origin) {
  if (!IsLive(handle)) return kErrInvalidArgument;
  return handle->GetFileSystem()->SeekFile(handle, offset, origin);
}

int64_t ElkFsTell(CxFileHandle* handle) {
  if (!IsLive(handle)) return -1;
  return handle->GetFileSystem()->TellFile(handle);
}

int64_t ElkFsGetHandleSize(CxFileHandle* handle) {
  if (!IsLive(handle)) return 0;
  return handle->GetFileSystem()->GetHandleSize(handle);
}

int ElkFsSetHandleSize(CxFileHandle* handle, int64_t size) {
  if (!IsLive(handle)) return kErrInvalidArgument;
  return handle->GetFileSystem()->SetHandleSize(handle, size);
}

bool ElkFsFileExists(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs && fs->FileExists(ElkStripMacro(path));
}

bool ElkFsDirectoryExists(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs && fs->DirectoryExists(ElkStripMacro(path));
}

int64_t ElkFsGetFileSize(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->GetFileSize(ElkStripMacro(path)) : 0;
}

int ElkFsCreateDirectory(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->CreateDirectory(ElkStripMacro(path)) : kErrFileNotFound;
}

int ElkFsRemoveDirectory(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->RemoveDirectory(ElkStripMacro(path)) : kErrFileNotFound;
}

int ElkFsDeleteFile(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->DeleteFile(ElkStripMacro(path)) : kErrFileNotFound;
}

int ElkFsRenameFile(const char* oldPath, const char* newPath) {
  CxFileSystem* fs = Find(oldPath);
  // newPath is only checked for length; it never chooses the file system, so any macro on it is
  // dropped.
  if (!fs || TooLong(newPath)) return kErrFileNotFound;
  return fs->RenameFile(ElkStripMacro(oldPath), ElkStripMacro(newPath));
}

int ElkFsGetAttributes(const char* path) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->GetAttributes(ElkStripMacro(path)) : 0;
}

int ElkFsSetAttributes(const char* path, int attributes) {
  CxFileSystem* fs = Find(path);
  return fs ? fs->SetAttributes(ElkStripMacro(path), attributes) : kErrFileNotFound;
}

int ElkFsGetFileTime(const char* path, CxSystemTime* out) {
  CxFileSystem* fs = Find(path);
  // A null out gives the invalid-argument code even when no file system serves the path.
  if (!out) return kErrInvalidArgument;
  return fs ? fs->GetFileTime(ElkStripMacro(path), out) : kErrFileNotFound;
}

int ElkFsFindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) {
  if (!list) return kErrInvalidArgument;
  CxFileSystem* fs = Find(pattern);
  return fs ? fs->FindFiles(list, ElkStripMacro(pattern), filter, recurse) : 0;
}

CxString ElkFsResolvePath(const char* path) {
  CxFileSystem* fs = Find(path);
  if (!fs) return CxString(path ? path : "");
  return fs->ResolvePath(ElkStripMacro(path));
}

int ElkFsReadWholeFile(const char* path, std::string* out) {
  // out must not be null; it is emptied first, so it is empty on every early return.
  out->clear();
  CxFileSystem* fs = Find(path);
  if (!fs) return kErrFileNotFound;
  CxMountName refused;
  // Names that ElkNormalizeMountName refuses give 2 before anything is opened.
  if (!ElkNormalizeMountName(ElkStripMacro(path), &refused)) return kErrOpenFile;
  CxFileHandle* handle = ElkFsOpen(path, CBF_BINARY | CBF_READONLY);
  // A file that exists but will not open gives 2; a file that does not exist gives 9.
  if (!handle) return fs->FileExists(ElkStripMacro(path)) ? kErrOpenFile : kErrFileNotFound;
  const int64_t size = ElkFsGetHandleSize(handle);
  // A negative size or one above 31 bits is reported as out of memory, with the handle closed.
  if (size < 0 || size > INT32_MAX) {
    ElkFsClose(handle);
    return kErrOutOfMemory;
  }
  out->resize(static_cast<size_t>(size));
  size_t count = 0;
  int code = ElkFsRead(handle, out->data(), out->size(), &count);
  // Shrinks to the bytes actually read, for a file that ended early.
  out->resize(count);
  const int closed = ElkFsClose(handle);
  if (code == 0) code = closed;
  if (code != 0) out->clear();
  return code;
}

int ElkFsWriteWholeFile(const char* path, const void* data, size_t size) {
  CxFileSystem* fs = Find(path);
  if (!fs) return kErrCreateFile;
  return fs->WriteWholeFile(ElkStripMacro(path), data, size);
}

void ElkSetFileMissHook(std::function<void(const char* path)> hook) { Reg().missHook = std::move(hook); }

void ElkNoteFileMiss(const char* path) {
  Registry& reg = Reg();
  // The hook may log, and a log listener may read files of its own.
  if (!reg.missHook || reg.inMissHook) return;
  reg.inMissHook = true;
  reg.missHook(path ? path : "");
  reg.inMissHook = false;
}

void ElkSetReadProgress(std::function<void(size_t)> progress, size_t chunkSize) {
  Registry& reg = Reg();
  reg.progress = std::move(progress);
  // The chunk size is kept only with a function, so an empty function always turns chunking off;
  // the count restarts at zero.
  reg.progressChunk = reg.progress ? chunkSize : 0;
  reg.progressCount = 0;
}
