// Zip reader: any bytes mounted as an archive must mount or fail cleanly, and
// every entry must read to its end (or fail) without reading out of bounds or
// growing memory beyond the entry's declared size.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/CxError.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxZipFileSystem.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = "/tmp/elk_fuzz_zip_" + std::to_string(::getpid()) + ".zip";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    ElkSetErrorCallback(nullptr);
    ElkSetLogToStderr(false);
    CxZipFileSystem::SetMaxEntrySize(8u << 20);  // keep single inputs small
    return true;
  }();
  (void)quiet;

  FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (!file) return 0;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  CxFileSystem* fs = ElkNewFileSystem("<Fuzz>", ArchivePath().c_str());
  // The mount keeps the archive open; the name can go at once, so no run
  // (however it ends) leaves files behind.
  std::remove(ArchivePath().c_str());
  CxFileList list;
  ElkFsFindFiles(&list, "<Fuzz>*", -1, false);
  std::vector<char> buffer(4096);
  for (CxFileInfo* info : list) {
    const std::string path = "<Fuzz>" + info->m_path.str();
    CxFileHandle* handle = ElkFsOpen(path.c_str(), CBF_BINARY | CBF_READONLY);
    if (!handle) continue;
    const int64_t declared = ElkFsGetHandleSize(handle);
    int64_t total = 0;
    for (;;) {
      size_t count = 0;
      const int code = ElkFsRead(handle, buffer.data(), buffer.size(), &count);
      total += static_cast<int64_t>(count);
      if (code != 0 || count == 0) break;
    }
    if (total > declared) std::abort();  // never more than the entry declares
    ElkFsSeek(handle, total / 2, 0);
    ElkFsClose(handle);
    CxSystemTime time;
    ElkFsGetFileTime(path.c_str(), &time);
  }
  ElkFsDirectoryExists("<Fuzz>a");
  if (fs) ElkRemoveFileSystem("<Fuzz>");
  ElkResetErrorCount();
  return 0;
}
