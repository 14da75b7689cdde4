#pragma once
// A zip archive mounted as a read-only file system. The central directory is
// read and checked once at mount; entries, stored or deflated, stream from
// the shared archive file in 16384-byte chunks with their CRC-32 checked.
// Zip64 archives (more than 65,535 entries, sizes and offsets above 4 GiB)
// are read through their Zip64 end record, locator and extra fields.
// Hostile archives (a directory outside the file, a directory holding fewer
// entries than announced, overlapping entries, sizes that lie, streams that
// expand past their declared size) are refused.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/CxFile.h"
#include "core/CxFileSystem.h"

class CxZipFileSystem : public CxFileSystem {
public:
  static constexpr size_t kChunkSize = 16384;
  /// Entries larger than this are refused (bounded memory for LoadFile).
  static constexpr uint32_t kDefaultMaxEntrySize = 256u << 20;

  /// Mounts the archive (a path that may itself start with a macro). A file
  /// that cannot be opened, or is not a usable archive, leaves the file system
  /// mounted but empty, with its error set (2 from the file, 10 here).
  CxZipFileSystem(const char* archivePath, const char* macro);
  ~CxZipFileSystem() override;

  /// Entries that can be served (unsafe names and unnamed records excluded).
  int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
  uint64_t GetBaseOffset() const { return m_baseOffset; }
  static void SetMaxEntrySize(uint32_t bytes);
  static uint32_t GetMaxEntrySize();

  /// Flat listing: the pattern matches the whole entry name; recurse is ignored.
  int FindFiles(CxFileList* list, const char* pattern, int filter, bool recurse) override;
  int CreateDirectory(const char* name) override { return SetErrorCode(kErrUnknown); }
  int RemoveDirectory(const char* name) override { return SetErrorCode(kErrUnknown); }
  /// A folder entry of that name, or any entry inside such a folder.
  bool DirectoryExists(const char* name) override;
  /// Only CBF_BINARY | CBF_READONLY (16 otherwise); 9 missing, 13 method, 10 damaged entry.
  CxFileHandle* OpenFile(const char* name, int flags) override;
  CxFileHandle* CreateFile(const char* name, int flags) override;
  /// 14 when the whole entry was read and its CRC-32 differs, or its data
  /// turned out damaged; 0 otherwise (also when bytes were left unread).
  int CloseFile(CxFileHandle* handle) override;
  /// Delivers up to size bytes (short at the end). 5 when the entry's data is
  /// damaged (truncated, corrupt, or longer than its declared size).
  int ReadFile(CxFileHandle* handle, void* buffer, size_t size, size_t* count) override;
  int WriteFile(CxFileHandle* handle, const void* buffer, size_t size) override { return SetErrorCode(kErrUnknown); }
  /// Entries decompress from start to end: a seek forward decodes and skips,
  /// a seek backward restarts the entry. 7 for a position outside the entry.
  int SeekFile(CxFileHandle* handle, int64_t offset, int origin) override;
  int64_t TellFile(CxFileHandle* handle) override;
  int64_t GetFileSize(const char* name) override;
  int64_t GetHandleSize(CxFileHandle* handle) override;
  int SetHandleSize(CxFileHandle* handle, int64_t size) override { return SetErrorCode(kErrUnknown); }
  /// Engine attributes from the entry's DOS attributes; 0 when missing.
  int GetAttributes(const char* name) override;
  int SetAttributes(const char* name, int attributes) override { return SetErrorCode(kErrUnknown); }
  bool FileExists(const char* name) override;
  int DeleteFile(const char* name) override { return SetErrorCode(kErrUnknown); }
  int RenameFile(const char* oldName, const char* newName) override { return SetErrorCode(kErrUnknown); }
  /// 9 "File not found" (reported) when the entry is missing.
  int GetFileTime(const char* name, CxSystemTime* out) override;
  /// The name itself: entries have no platform path.
  CxString ResolvePath(const char* name) override;
  int WriteWholeFile(const char* name, const void* data, size_t size) override {
    return SetErrorCode(kErrInvalidArgument);
  }
  /// The archive's platform path.
  CxString GetPlatformRoot() const override { return m_archivePlatformPath; }

  struct Entry {
    std::string name;  // "\" turned into "/"
    uint16_t flags = 0, method = 0, time = 0, date = 0;
    uint32_t crc = 0, externalAttributes = 0;
    uint64_t compressedSize = 0, size = 0, localOffset = 0;
    bool folder = false;
  };

private:
  class OpenEntry;

  void Mount(const char* archivePath);
  /// Replaces the end record's fields with its Zip64 end record's when a
  /// locator precedes it: 1 when it did, 0 when there is no locator, −1
  /// (reported) when the Zip64 records are unusable.
  int ReadZip64End(const char* path);
  int ParseCentralDirectory(const std::vector<uint8_t>& directory, int64_t fileSize);
  const Entry* FindEntry(const char* name) const;
  /// Reads exactly size bytes at position of the archive; false on a short read.
  bool ReadArchive(int64_t position, void* buffer, size_t size);
  int Refill(OpenEntry* entry);
  int Damage(OpenEntry* entry, const char* why);
  int Restart(OpenEntry* entry);
  int Deliver(OpenEntry* entry, uint8_t* out, size_t size, size_t* count);

  CxFile m_archive;
  CxString m_archivePath;
  CxString m_archivePlatformPath;
  uint64_t m_baseOffset = 0;
  uint64_t m_endOfDirectory = 0;  // where the directory ends: the Zip64 end record, or the end record
  uint64_t m_directorySize = 0;
  uint64_t m_directoryOffset = 0;
  uint64_t m_entryTotal = 0;
  uint16_t m_commentLength = 0;
  std::vector<Entry> m_entries;
};
