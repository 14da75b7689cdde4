#pragma once
// Builds zip archives in memory for tests, with zlib's raw deflate. Every
// field can be made to lie, so tests can build the hostile archives the zip
// file system must refuse.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// Raw deflate (no zlib header) of data.
std::string DeflateRaw(const std::string& data, int level = 9);
/// Raw deflate of count zero bytes, made in pieces (count may be large).
std::string DeflateZeros(uint64_t count);
uint32_t Crc32(const std::string& data);

struct ZipEntry {
  std::string name;
  std::string data;  // the uncompressed contents
  uint16_t method = 8;  // 0 stored, 8 deflated; others store the bytes under that number
  std::optional<std::string> payload;  // the bytes written as the entry's data, instead of compressing
  std::optional<uint32_t> crc, compressedSize, size, localOffset;
  uint32_t externalAttributes = 0;
  uint16_t flags = 0;
  uint16_t time = 0, date = 0;
};

class ZipWriter {
public:
  ZipWriter& Add(ZipEntry entry);
  ZipWriter& AddFile(const std::string& name, const std::string& data, uint16_t method = 8);
  ZipWriter& AddFolder(const std::string& name);

  /// The archive's bytes. prefix is written before the archive (base offset).
  std::string Build() const;

  std::string prefix;
  std::string comment;
  std::optional<uint32_t> directoryOffset;  // lies about where the central directory is
  std::optional<uint32_t> directorySize;
  uint16_t disk = 0;
  std::vector<ZipEntry> entries;

  // Filled by Build: where things ended up (from the start of the output).
  mutable std::vector<uint32_t> localOffsets;
  mutable uint32_t directoryStart = 0;
  mutable uint32_t endRecordStart = 0;
};
