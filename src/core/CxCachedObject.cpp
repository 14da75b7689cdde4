#include "core/CxCachedObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/CxError.h"
#include "core/CxMemory.h"

namespace {

struct CacheState {
  std::vector<CxCachedObject*> objects;
  uint64_t clock = UINT64_MAX;  // counts down at every use: a smaller stamp is a newer use
  std::string folder;
};

CacheState& State() {
  static auto* state = new CacheState;
  return *state;
}

bool IsFolder(const char* path) {
  struct stat info {};
  return path && path[0] && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

CxCachedObject::CxCachedObject() {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  m_stamp = State().clock--;
  State().objects.push_back(this);
}

CxCachedObject::~CxCachedObject() {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  FreeCached();
  std::vector<CxCachedObject*>& objects = State().objects;
  objects.erase(std::remove(objects.begin(), objects.end(), this), objects.end());
}

bool CxCachedObject::AllocateCached(size_t size) {
  FreeCached();
  if (size == 0) return true;
  m_data = static_cast<uint8_t*>(ElkAlloc(size, __FILE__, __LINE__, true));
  if (!m_data) return false;
  m_size = size;
  return true;
}

void CxCachedObject::FreeCached() {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  ElkFree(m_data, __FILE__, __LINE__);
  m_data = nullptr;
  m_size = 0;
  if (!m_swapPath.empty()) ::unlink(m_swapPath.c_str());
  m_swapPath.clear();
}

void* CxCachedObject::UseCached() {
  std::string lost;
  int code = 0;
  void* data = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
    m_stamp = State().clock--;
    if (!m_data && m_size > 0 && !SwapIn(&code, &lost)) return nullptr;
    data = m_data;
  }
  // Reported outside the lock: the report may show a box and run frames.
  if (code == kErrFileNotFound) ElkReportError(code, "Could not find file %s", lost.c_str());
  else if (code != 0) ElkReportError(code, "Error reading file %s", lost.c_str());
  return data;
}

bool CxCachedObject::SwapOut() {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  if (!m_data || m_locks > 0) return false;
  const std::string folder = CacheDir();
  const auto ticks = static_cast<unsigned long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  // The name is predictable, so it is created exclusively: a file or link
  // planted under that name in a shared temporary folder is never followed
  // or overwritten; another name is tried instead.
  for (unsigned long attempt = 0; attempt < 64; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "%c%08lx_%08lx.tmp", '/', (ticks + attempt) & 0xFFFFFFFFul,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_data) & 0xFFFFFFFFul));
    const std::string path = folder + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool ok = WriteAll(fd, m_data, m_size);
    if (::close(fd) != 0 || !ok) {
      ::unlink(path.c_str());
      return false;
    }
    m_swapPath = path;
    ElkFree(m_data, __FILE__, __LINE__);
    m_data = nullptr;
    return true;
  }
  return false;
}

bool CxCachedObject::SwapIn(int* lostCode, std::string* lostPath) {
  if (m_swapPath.empty()) return false;
  const int fd = ::open(m_swapPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno != ENOENT && errno != ELOOP) return false;  // may work on a later use
  ++m_locks;  // not chosen for swapping while its own room is made
  auto* data = static_cast<uint8_t*>(ElkAlloc(m_size, __FILE__, __LINE__, fd < 0));
  --m_locks;
  if (!data) {
    if (fd >= 0) ::close(fd);
    return false;  // memory is short now; the swap file stays for a later use
  }
  if (fd < 0) {
    // The swap file is gone (a cleaner emptied the temporary folder): the
    // data cannot come back. Said once; from here on the object is blank.
    *lostCode = kErrFileNotFound;
    *lostPath = m_swapPath;
    m_swapPath.clear();
    m_data = data;
    return true;
  }
  const bool ok = ReadAll(fd, data, m_size);
  ::close(fd);
  ::unlink(m_swapPath.c_str());
  if (!ok) {
    // A file cut short: what it held is lost, the same way.
    std::memset(data, 0, m_size);
    *lostCode = kErrReadFile;
    *lostPath = m_swapPath;
  }
  m_swapPath.clear();
  m_data = data;
  return true;
}

bool CxCachedObject::ReleaseMemory(size_t size) {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  std::vector<CxCachedObject*> candidates;
  uint64_t newest = UINT64_MAX, oldest = 0;
  for (CxCachedObject* object : State().objects) {
    if (!object->m_data || object->m_locks > 0) continue;
    candidates.push_back(object);
    newest = std::min(newest, object->m_stamp);
    oldest = std::max(oldest, object->m_stamp);
  }
  bool freed = false;
  uint64_t threshold = oldest;
  while (!candidates.empty()) {
    for (CxCachedObject* object : candidates)
      if (object->m_data && object->m_stamp >= threshold && object->SwapOut()) freed = true;
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [](CxCachedObject* object) { return !object->m_data; }),
                     candidates.end());
    if (freed && size > 0) {
      void* trial = std::malloc(size + 1024);
      if (trial) {
        std::free(trial);
        return true;
      }
    }
    if (freed && size == 0) return true;
    if (threshold == newest) break;  // every candidate was tried
    threshold -= (threshold - newest + 1) / 2;
  }
  return freed;
}

void CxCachedObject::SetCacheDir(const char* folder) { State().folder = folder ? folder : ""; }

std::string CxCachedObject::CacheDir() {
  std::string folder = State().folder;
  if (folder.empty()) {
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
      const char* value = std::getenv(name);
      if (IsFolder(value)) {
        folder = value;
        break;
      }
    }
  }
  if (folder.empty() || !IsFolder(folder.c_str())) folder = ".";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

int CxCachedObject::LiveCount() {
  std::lock_guard<std::recursive_mutex> lock(ElkMemMutex());
  return static_cast<int>(State().objects.size());
}
