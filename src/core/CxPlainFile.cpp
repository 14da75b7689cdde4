#include "core/CxPlainFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/CxError.h"

int ElkReadWholeFile(const char* path, std::string* out) {
  out->clear();
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kErrFileNotFound : kErrOpenFile;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return kErrOpenFile;
  }
  out->reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out->clear();
      return kErrReadFile;
    }
    out->append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return kErrNone;
}

namespace {

ElkRenameFunction g_rename = nullptr;

constexpr const char* kTempTag = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // the XXXXXX that mkstemp fills

// The folder part and the bare name of path ("." for a bare name).
void SplitPath(const char* path, std::string* folder, std::string* name) {
  const std::string whole = path;
  const size_t slash = whole.rfind('/');
  *folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : whole.substr(0, slash));
  *name = slash == std::string::npos ? whole : whole.substr(slash + 1);
}

bool IsTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string prefix = name + kTempTag;
  if (entry.size() != prefix.size() + kTempSuffixLength || entry.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < entry.size(); ++i) {
    const char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A write killed between making its temporary and the rename leaves the
// temporary behind; the next write of the same file removes it, so that
// however often a save is killed, at most one temporary is ever left.
void RemoveLeftTemporaries(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (IsTemporaryOf(entry->d_name, name)) ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// The rename only lasts a power cut once the folder itself is on disk.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Some file systems cannot sync a folder; the file is in place either way.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void ElkSetRenameFunction(ElkRenameFunction rename) { g_rename = rename; }

int ElkWriteFileAtomic(const char* path, const void* data, size_t size) {
  std::string folder, name;
  SplitPath(path, &folder, &name);
  // Before making ours: a kill at any moment then leaves at most one.
  RemoveLeftTemporaries(folder, name);
  std::string temp = std::string(path) + kTempTag + std::string(kTempSuffixLength, 'X');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return kErrCreateFile;
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t put = ::write(fd, bytes + done, size - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    done += static_cast<size_t>(put);
  }
  // Keep the permissions of the file we replace (mkstemp makes 0600).
  struct stat old {};
  if (ok && ::stat(path, &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  else if (ok) ::fchmod(fd, 0644);
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  const int renamed = ok ? (g_rename ? g_rename(temp.c_str(), path) : std::rename(temp.c_str(), path)) : -1;
  if (renamed != 0) {
    ::unlink(temp.c_str());
    return kErrWriteFile;
  }
  SyncFolder(folder);
  return kErrNone;
}

bool ElkFileExists(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && !S_ISDIR(info.st_mode);
}
