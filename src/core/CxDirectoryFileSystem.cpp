/*
 * Maps engine file names onto a host folder tree and serves file operations on it with POSIX and C
 * stdio calls. Every name-taking method first goes through MapName, which normalizes the mount
 * name, roots it at m_root (or, with no root, at "/" when that absolute path is allowed) and
 * repairs case one component at a time through ResolveCase and the shared ListingCache. Open files
 * are DirectoryHandle objects wrapping a FILE*, made by OpenFile and deleted by CloseFile; reads
 * and writes track the last direction so stdio's required seek comes between them. Listings walk
 * folders recursively through OSFileFind, whose first error ends the walk.
 */
#include "core/CxDirectoryFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/CxPathMacros.h"
#include "core/CxPlainFile.h"
#include "core/CxWildcard.h"

namespace {

// ---------------------------------------------------------------------------
// Case-blind component lookup with cached folder listings

std::string Join(const std::string& dir, const std::string& part) {
  // An empty dir yields the bare part, keeping the path relative, and a root dir avoids a doubled
  // slash: Join("/", "a") gives "/a", Join("x", "a") gives "x/a".
  if (dir.empty()) return part;
  if (dir == "/") return "/" + part;
  return dir + "/" + part;
}

bool Exists(const std::string& path) {
  struct stat info {};
  // lstat, so a dangling symbolic link still counts as existing and keeps its spelling instead of
  // being replaced by a case match.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Lower(const std::string& text) {
  std::string out(text);
  // ASCII-only folding: bytes outside A-Z, such as UTF-8 sequences, must match exactly.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A listing stays valid while the folder's identity and modification time are
// unchanged. A folder changed within the last two seconds may change again
// without its (coarse) time moving, so such a listing is read again on every
// use until the folder has been quiet for a while.
class ListingCache {
public:
  // The on-disk spelling of component inside dir, compared without ASCII case, or an empty string
  // when dir is not a folder or has no such entry; an empty dir means the current folder.
  std::string Match(const std::string& dir, const std::string& component) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string key = dir.empty() ? "." : dir;
    struct stat info {};
    if (::stat(key.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::string();
    // Bounded: a walk over a huge tree must not keep every listing forever.
    if (m_listings.size() >= kMaxFolders && m_listings.find(key) == m_listings.end()) m_listings.clear();
    // operator[] creates an unfilled entry for a new folder, which the check below then always
    // fills.
    Listing& listing = m_listings[key];
    // Reused only while inode, device and nanosecond mtime all match, so a folder replaced at the
    // same path gets a fresh listing.
    const bool same = listing.filled && listing.inode == info.st_ino && listing.device == info.st_dev &&
                      listing.mtimeSec == info.st_mtim.tv_sec && listing.mtimeNsec == info.st_mtim.tv_nsec;
    // A racy listing is reread even when nothing seems changed, until a fill happens two or more
    // seconds after the folder's last change.
    if (!same || listing.racy) Fill(key, info, &listing);
    auto found = listing.names.find(Lower(component));
    return found == listing.names.end() ? std::string() : found->second;
  }

private:
  // Once 1024 folders are cached, the next new folder empties the whole map rather than evicting a
  // single entry.
  static constexpr size_t kMaxFolders = 1024;
  struct Listing {
    bool filled = false;
    bool racy = false;
    ino_t inode = 0;
    dev_t device = 0;
    time_t mtimeSec = 0;
    long mtimeNsec = 0;
    std::unordered_map<std::string, std::string> names;  // lower case → spelling on disk
  };

  static void Fill(const std::string& dir, const struct stat& info, Listing* listing) {
    listing->names.clear();
    listing->filled = true;
    listing->inode = info.st_ino;
    listing->device = info.st_dev;
    listing->mtimeSec = info.st_mtim.tv_sec;
    listing->mtimeNsec = info.st_mtim.tv_nsec;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Racy when the read comes under two seconds after the change: mtime 100 s read at 101 s is
    // racy, read at 102 s is not.
    listing->racy = now.tv_sec - info.st_mtim.tv_sec < 2;
    DIR* folder = ::opendir(dir.c_str());
    // An unreadable folder leaves a filled but empty listing, so lookups in it miss until it is
    // refilled.
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string& slot = listing->names[Lower(name)];
      // Two spellings of one name: take the first in byte order, so the
      // choice does not depend on the order the disk lists them in.
      if (slot.empty() || name < slot) slot = name;
    }
    ::closedir(folder);
  }

  std::mutex m_mutex;
  std::unordered_map<std::string, Listing> m_listings;
};

// Allocated once and never deleted, so no destructor of it runs at program exit.
ListingCache& Cache() {
  static auto* cache = new ListingCache;
  return *cache;
}

// Splits on '/', dropping empty pieces: "a//b/" gives {"a","b"} and "/a" gives {"a"}, so callers
// keep track of a leading slash themselves.
std::vector<std::string> Components(const std::string& relative) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (end > start) parts.push_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// base + relative with each missing component replaced by the one on disk
// that differs only in case. Components after a missing one keep their spelling.
std::string ResolveCase(const std::string& base, const std::string& relative) {
  // An empty relative path maps to the base itself, or "." when there is no base.
  if (relative.empty()) return base.empty() ? std::string(".") : base;
  const std::string exact = Join(base, relative);
  // When the path exists as spelled, no folder listing is read at all.
  if (Exists(exact)) return exact;
  const std::vector<std::string> parts = Components(relative);
  std::string current = base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string candidate = Join(current, parts[i]);
    // Components that exist as written are kept; only missing ones are case matched.
    if (Exists(candidate)) {
      current = candidate;
      continue;
    }
    const std::string match = Cache().Match(current, parts[i]);
    if (!match.empty()) {
      current = Join(current, match);
      continue;
    }
    // With no case-blind match the rest is appended as spelled, so the caller's stat, open or
    // create acts on that literal location.
    current = candidate;
    for (size_t j = i + 1; j < parts.size(); ++j) current = Join(current, parts[j]);
    break;
  }
  return current;
}

// Lexical clean-up of a trusted platform path: "\" to "/", no "." or empty
// components, ".." removes the previous one. Relative paths stay relative.
std::string CleanPlatformPath(const std::string& path) {
  std::string text(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  const bool absolute = !text.empty() && text[0] == '/';
  std::vector<std::string> kept;
  for (const std::string& part : Components(text)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty() && kept.back() != "..") kept.pop_back();
      else if (!absolute) kept.push_back(part);
      continue;
    }
    kept.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
  if (out.empty()) out = ".";
  return out;
}

std::string CurrentDir() {
  char buffer[PATH_MAX];
  // Falls back to "." when the current folder cannot be read, for instance when its path is longer
  // than PATH_MAX.
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

CxSystemTime ToSystemTime(const struct timespec& when) {
  struct tm parts {};
  const time_t seconds = when.tv_sec;
  // Local or UTC calendar fields according to the engine's file-time setting; milliseconds come
  // from the nanoseconds, 1500000 ns giving 1.
  if (ElkGetLocalFileTimes()) ::localtime_r(&seconds, &parts);
  else ::gmtime_r(&seconds, &parts);
  CxSystemTime out;
  out.year = static_cast<uint16_t>(parts.tm_year + 1900);
  out.month = static_cast<uint16_t>(parts.tm_mon + 1);
  out.dayOfWeek = static_cast<uint16_t>(parts.tm_wday);
  out.day = static_cast<uint16_t>(parts.tm_mday);
  out.hour = static_cast<uint16_t>(parts.tm_hour);
  out.minute = static_cast<uint16_t>(parts.tm_min);
  out.second = static_cast<uint16_t>(parts.tm_sec);
  out.milliseconds = static_cast<uint16_t>(when.tv_nsec / 1000000);
  return out;
}

// ---------------------------------------------------------------------------
// Open files

class DirectoryHandle : public CxFileHandle {
public:
  DirectoryHandle(CxFileSystem* owner, FILE* file) : CxFileHandle(owner), m_file(file) {}
  ~DirectoryHandle() override {
    if (m_file) std::fclose(m_file);
  }
  // Owned: the destructor closes it unless CloseFile already did and set it to null.
  FILE* m_file;
  bool m_lastWrite = false;  // C streams need a seek between writing and reading
  bool m_lastRead = false;
};

// CBF_CREATE always gives "w+" (truncate, read and write); otherwise APPEND beats WRITE beats
// read, with '+' unless CBF_READONLY. E.g. WRITE|READONLY gives "wbe", APPEND alone "a+be".
std::string OpenMode(int flags) {
  std::string mode;
  if (flags & CBF_CREATE) {
    mode = "w+";
  } else {
    char letter = 'r';
    if (flags & CBF_WRITE) letter = 'w';
    if (flags & CBF_APPEND) letter = 'a';
    mode = letter;
    if (!(flags & CBF_READONLY)) mode += '+';
  }
  if (!(flags & CBF_TEXT)) mode += 'b';
  mode += 'e';  // close on exec
  return mode;
}

// ---------------------------------------------------------------------------
// Listing

// One listing of a directory file system; its error stops a recursive walk.
class OSFileFind : public CxObject, public CxError {
public:
  // Folders more than 32 levels below the listed one are not entered.
  static constexpr int kMaxDepth = 32;

  // platformDir is the host path read; spelledDir is the caller's prefix (empty or ending in '/')
  // put before each entry's reported path.
  void List(const std::string& platformDir, const std::string& spelledDir, const std::string& pattern, int filter,
            bool recurse, CxFileList* list, int depth) {
    DIR* folder = ::opendir(platformDir.c_str());
    if (!folder) {
      // A missing folder gives file-not-found; any other open failure, such as a permission error,
      // gives invalid path.
      SetErrorCode(errno == ENOENT || errno == ENOTDIR ? kErrFileNotFound : kErrInvalidPath);
      return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) names.emplace_back(entry->d_name);
    ::closedir(folder);
    // Byte-order sort, so results do not depend on the order the disk lists entries in.
    std::sort(names.begin(), names.end());

    // The low six filter bits are attributes an entry must all carry; with none set, only
    // non-folders can match.
    const int low = filter & 0x3F;
    for (const std::string& name : names) {
      // Stops once an error is set, including one set by a nested List, which ends the whole walk.
      if (m_error != 0) return;
      // ".." is not skipped here: it can be listed when the filter admits it, but it is never
      // recursed into.
      if (name == ".") continue;
      const std::string platformPath = Join(platformDir == "." ? std::string() : platformDir, name);
      struct stat info {};
      if (::stat(platformPath.c_str(), &info) != 0) continue;  // a dangling link
      const int attributes = ElkPlatformAttributes(platformPath, name.c_str());
      const bool isDir = (attributes & kFileAttrDirectory) != 0;
      bool add = ElkWildcardMatch(pattern.c_str(), name.c_str()) &&
                 ((!isDir && low == 0) || (low != 0 && (attributes & low) == low));
      // A negative filter also adds every folder, whatever the pattern.
      if (filter < 0 && isDir) add = true;
      if (add) {
        auto fileInfo = std::make_unique<CxFileInfo>();
        fileInfo->m_time = ToSystemTime(info.st_mtim);
        fileInfo->m_attributes = attributes;
        // Sizes above 4 GiB saturate at 0xFFFFFFFF rather than wrapping.
        fileInfo->m_size = info.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
        fileInfo->m_name = name.c_str();
        fileInfo->m_path = (spelledDir + name).c_str();
        list->AddTail(std::move(fileInfo));
      }
      // Links are not followed into: a link to a parent would never end.
      struct stat own {};
      // stat follows links but lstat does not, so a link to a folder is reported as a folder yet
      // never entered.
      const bool realDir = ::lstat(platformPath.c_str(), &own) == 0 && S_ISDIR(own.st_mode);
      if (recurse && isDir && realDir && name != ".." && depth < kMaxDepth)
        List(platformPath, spelledDir + name + "/", pattern, filter, recurse, list, depth + 1);
    }
  }
};

}  // namespace

// Folder bit from stat, read-only when the process lacks write access (not from mode bits alone),
// hidden for dot-names other than "." and ".."; -1 when the path cannot be stat'ed.
int ElkPlatformAttributes(const std::string& platformPath, const char* bareName) {
  struct stat info {};
  if (::stat(platformPath.c_str(), &info) != 0) return -1;
  int attributes = 0;
  if (S_ISDIR(info.st_mode)) attributes |= kFileAttrDirectory;
  if (::access(platformPath.c_str(), W_OK) != 0) attributes |= kFileAttrReadOnly;
  const std::string name = bareName ? bareName : "";
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= kFileAttrHidden;
  return attributes;
}

// ---------------------------------------------------------------------------
// CxDirectoryFileSystem

CxDirectoryFileSystem::CxDirectoryFileSystem() : CxFileSystem(0) { SetName("<DEFAULT>"); }

// The root is resolved while this system is marked busy, then registered as an allowed platform
// path.
CxDirectoryFileSystem::CxDirectoryFileSystem(const char* root, const char* macro) {
  {
    CxBusyScope busy(this);
    m_root = ResolveRoot(root, this).path.c_str();
  }
  ElkAllowPlatformPath(m_root);
  SetName(macro);
}

CxDirectoryFileSystem::~CxDirectoryFileSystem() { CloseOpenHandles(); }

// A leading macro naming another mounted system resolves through it; otherwise the first mount,
// skipping default and busy ones, that has the folder resolves it; failing both, the text is a
// host path, joined to the current folder when relative. viaMount records whether a mount was
// used.
CxDirectoryFileSystem::Root CxDirectoryFileSystem::ResolveRoot(const char* root, CxFileSystem* self) {
  Root out;
  std::string text = root ? root : "";
  for (char& c : text)
    if (c == '\\') c = '/';
  const char* name = ElkStripMacro(text.c_str());
  std::string resolved;
  bool found = false;
  if (name != text.c_str()) {
    CxFileSystem* fs = ElkFindFileSystem(text.c_str());
    CxString macro(text.c_str(), static_cast<int>(name - text.c_str()));
    // The macro is compared only up to kElkMaxMacro characters.
    macro.Truncate(static_cast<int>(kElkMaxMacro));
    if (fs && fs != self && fs->GetName().EqualsNoCase(macro)) {
      resolved = fs->ResolvePath(name).str();
      found = true;
    }
  }
  if (!found) {
    for (CxFileSystem* fs : ElkFileSystems()) {
      // Skips itself, busy systems and the default system, so a system still under construction is
      // never searched.
      if (fs == self || fs->GetBusyCount() > 0 || fs == ElkDefaultFileSystem()) continue;
      if (fs->DirectoryExists(name)) {
        resolved = fs->ResolvePath(name).str();
        found = true;
        break;
      }
    }
  }
  out.viaMount = found;
  if (!found) resolved = name;
  if (resolved.empty() || resolved[0] != '/') resolved = Join(CurrentDir(), resolved);
  char real[PATH_MAX];
  // realpath resolves links and ".." against the real tree when the folder exists; otherwise only
  // the lexical cleanup applies.
  if (::realpath(resolved.c_str(), real)) resolved = real;
  out.path = CleanPlatformPath(resolved);
  return out;
}

// False when the name does not normalize or, with no root, an absolute name is not on the allowed
// list; with no root a relative name stays relative to the current folder.
bool CxDirectoryFileSystem::MapName(const char* name, std::string* platformPath) const {
  CxMountName normal;
  if (!ElkNormalizeMountName(name, &normal)) return false;
  std::string base;
  if (m_root.IsEmpty()) {
    if (normal.absolute) {
      const std::string absolute = "/" + normal.name;
      if (!ElkIsAllowedPlatformPath(absolute.c_str())) return false;
      base = "/";
    }
  } else {
    base = m_root.str();
  }
  *platformPath = ResolveCase(base, normal.name);
  return true;
}

int CxDirectoryFileSystem::FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) {
  if (!list) return SetErrorCode(kErrInvalidArgument);
  std::string text = pattern ? pattern : "";
  for (char& c : text)
    if (c == '\\') c = '/';
  const size_t slash = text.rfind('/');
  const std::string dirPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  std::string filePattern = slash == std::string::npos ? text : text.substr(slash + 1);
  if (filePattern.empty()) filePattern = "*";
  std::string platformDir;
  if (!MapName(dirPart.c_str(), &platformDir)) return SetErrorCode(kErrInvalidPath);
  OSFileFind finder;
  finder.List(platformDir, dirPart, filePattern, filter, recurse, list, 0);
  return SetErrorCode(finder.GetError());
}

int CxDirectoryFileSystem::CreateDirectory(const char* name) {
  std::string path;
  // Any mkdir failure, an existing folder included, reports invalid path.
  if (!MapName(name, &path) || ::mkdir(path.c_str(), 0777) != 0) return SetErrorCode(kErrInvalidPath);
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::RemoveDirectory(const char* name) {
  std::string path;
  if (!MapName(name, &path) || ::rmdir(path.c_str()) != 0) return SetErrorCode(kErrInvalidPath);
  return SetErrorCode(kErrNone);
}

bool CxDirectoryFileSystem::DirectoryExists(const char* name) {
  std::string path;
  struct stat info {};
  return MapName(name, &path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

CxFileHandle* CxDirectoryFileSystem::OpenFile(const char* name, int flags) {
  std::string path;
  if (!MapName(name, &path)) return nullptr;
  FILE* file = std::fopen(path.c_str(), OpenMode(flags).c_str());
  if (!file) return nullptr;
  struct stat info {};
  // fopen may open a folder in read mode, so a folder is rejected after opening by checking fstat.
  if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return new DirectoryHandle(this, file);
}

int CxDirectoryFileSystem::CloseFile(CxFileHandle* handle) {
  // The handle OpenFile gave out comes back to be deleted.
  const std::unique_ptr<DirectoryHandle> open(static_cast<DirectoryHandle*>(handle));
  if (!open) return SetErrorCode(kErrInvalidArgument);
  // The unique_ptr deletes the handle on every path; m_file is nulled so its destructor does not
  // close the stream a second time.
  const int result = std::fclose(open->m_file);
  open->m_file = nullptr;
  return SetErrorCode(result == 0 ? kErrNone : kErrCloseFile);
}

int CxDirectoryFileSystem::ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  *count = 0;
  if (!open || (!buffer && size)) return SetErrorCode(kErrInvalidArgument);
  // stdio needs a positioning call between a write and a following read on an update stream; a
  // zero seek from the current spot provides it.
  if (open->m_lastWrite) std::fseek(open->m_file, 0, SEEK_CUR);
  open->m_lastWrite = false;
  open->m_lastRead = true;
  *count = std::fread(buffer, 1, size, open->m_file);
  // A short count without the error flag means end of file and still succeeds, with *count below
  // size.
  if (*count < size && std::ferror(open->m_file)) {
    // The error flag is cleared so this failure does not mark later reads as failed.
    std::clearerr(open->m_file);
    return SetErrorCode(kErrReadFile);
  }
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::WriteFile(CxFileHandle* handle, const void* buffer, size_t size) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  if (!open || (!buffer && size)) return SetErrorCode(kErrInvalidArgument);
  if (open->m_lastRead) std::fseek(open->m_file, 0, SEEK_CUR);
  open->m_lastRead = false;
  open->m_lastWrite = true;
  // On a short write the bytes already written stay in the file; the flag is cleared and the write
  // error returned.
  if (std::fwrite(buffer, 1, size, open->m_file) != size) {
    std::clearerr(open->m_file);
    return SetErrorCode(kErrWriteFile);
  }
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::SeekFile(CxFileHandle* handle, int64_t offset, int origin) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  if (!open) return SetErrorCode(kErrInvalidArgument);
  // Origins 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END; others are rejected before the
  // table is indexed.
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return SetErrorCode(kErrInvalidArgument);
  // Any seek satisfies stdio's read/write switching rule, so both direction flags reset.
  open->m_lastRead = open->m_lastWrite = false;
  if (::fseeko(open->m_file, static_cast<off_t>(offset), kWhence[origin]) != 0) return SetErrorCode(kErrSeekFile);
  return SetErrorCode(kErrNone);
}

int64_t CxDirectoryFileSystem::TellFile(CxFileHandle* handle) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  const int64_t position = open ? static_cast<int64_t>(::ftello(open->m_file)) : -1;
  // -1 for a null handle or an ftello failure; either sets the seek error code.
  if (position < 0) SetErrorCode(kErrSeekFile);
  return position;
}

int64_t CxDirectoryFileSystem::GetFileSize(const char* name) {
  std::string path;
  struct stat info {};
  // 0 for missing names and for folders, the same as for an empty file.
  if (!MapName(name, &path) || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
  return static_cast<int64_t>(info.st_size);
}

int64_t CxDirectoryFileSystem::GetHandleSize(CxFileHandle* handle) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  if (!open) return 0;
  // Flushed first so buffered writes are counted in fstat's size.
  std::fflush(open->m_file);
  struct stat info {};
  if (::fstat(::fileno(open->m_file), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_size);
}

int CxDirectoryFileSystem::SetHandleSize(CxFileHandle* handle, int64_t size) {
  auto* open = static_cast<DirectoryHandle*>(handle);
  if (!open || size < 0) return SetErrorCode(kErrInvalidArgument);
  // Flushed first so buffered data is not written out past the new end after truncating.
  std::fflush(open->m_file);
  if (::ftruncate(::fileno(open->m_file), static_cast<off_t>(size)) != 0) return SetErrorCode(kErrWriteFile);
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::GetAttributes(const char* name) {
  std::string path;
  if (!MapName(name, &path)) return -1;
  const size_t slash = path.rfind('/');
  // The bare name after the last slash feeds the hidden-dot test.
  return ElkPlatformAttributes(path, path.c_str() + (slash == std::string::npos ? 0 : slash + 1));
}

int CxDirectoryFileSystem::SetAttributes(const char* name, int attributes) {
  std::string path;
  struct stat info {};
  if (!MapName(name, &path) || ::stat(path.c_str(), &info) != 0) return SetErrorCode(kErrFileNotFound);
  // Keeps permission and special bits; read-only clears all three write bits, while writable adds
  // only the owner's.
  mode_t mode = info.st_mode & 07777;
  if (attributes & kFileAttrReadOnly) mode &= ~static_cast<mode_t>(0222);
  else mode |= S_IWUSR;
  if (::chmod(path.c_str(), mode) != 0) return SetErrorCode(kErrUnknown);
  return SetErrorCode(kErrNone);
}

bool CxDirectoryFileSystem::FileExists(const char* name) {
  std::string path;
  struct stat info {};
  return MapName(name, &path) && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

int CxDirectoryFileSystem::DeleteFile(const char* name) {
  std::string path;
  struct stat info {};
  // lstat, so a symbolic link is deleted itself, even one that points at a folder.
  if (!MapName(name, &path) || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode) ||
      ::unlink(path.c_str()) != 0)
    return SetErrorCode(kErrDeleteFile);
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::RenameFile(const char* oldName, const char* newName) {
  std::string from, to;
  // On POSIX, rename replaces an existing target.
  if (!MapName(oldName, &from) || !MapName(newName, &to) || std::rename(from.c_str(), to.c_str()) != 0)
    return SetErrorCode(kErrUnknown);
  return SetErrorCode(kErrNone);
}

int CxDirectoryFileSystem::GetFileTime(const char* name, CxSystemTime* out) {
  std::string path;
  struct stat info {};
  if (!out) return SetErrorCode(kErrInvalidArgument);
  if (!MapName(name, &path) || ::stat(path.c_str(), &info) != 0) return SetErrorCode(kErrFileNotFound);
  *out = ToSystemTime(info.st_mtim);
  return SetErrorCode(kErrNone);
}

CxString CxDirectoryFileSystem::ResolvePath(const char* name) {
  std::string path;
  if (!MapName(name, &path)) return CxString();
  return CxString(path);
}

int CxDirectoryFileSystem::WriteWholeFile(const char* name, const void* data, size_t size) {
  std::string path;
  if (!MapName(name, &path)) return SetErrorCode(kErrOpenFile);
  // The code returned by ElkWriteFileAtomic becomes this system's error code.
  return SetErrorCode(ElkWriteFileAtomic(path.c_str(), data, size));
}
