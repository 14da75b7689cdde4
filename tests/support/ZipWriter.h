#pragma once
// Builds zip archives in memory for tests, with zlib's raw deflate. Every
// field can be made to lie, so tests can build the hostile archives the zip
// file system must refuse. Zip64 archives, and archives whose stored zeros
// stay holes of a sparse file (to pass 4 GiB cheaply), can be written too.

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
  /// A stored entry of this many zero bytes (data must be empty), left as a
  /// hole when the archive is written with WriteTo.
  uint64_t zeros = 0;
  /// The central record's extra field, instead of the one the writer makes.
  std::optional<std::string> extra;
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
  /// Entries with zeros are written out in full.
  std::string Build() const;
  /// Writes the archive to path, seeking over the zeros of entries that have them.
  void WriteTo(const std::string& path) const;

  std::string prefix;
  std::string comment;
  std::optional<uint64_t> directoryOffset;  // lies about where the central directory is
  std::optional<uint64_t> directorySize;
  std::optional<uint64_t> entryCount;  // lies about how many entries there are
  uint16_t disk = 0;
  /// Zip64 records: every entry's sizes and offset in a Zip64 extra field,
  /// a Zip64 end record and its locator, and the end record's fields marked.
  bool zip64 = false;
  std::vector<ZipEntry> entries;

  // Filled by Build: where things ended up (from the start of the output).
  mutable std::vector<uint64_t> localOffsets;
  mutable uint64_t directoryStart = 0;
  mutable uint64_t zip64EndStart = 0;
  mutable uint64_t endRecordStart = 0;

private:
  struct Piece {
    std::string bytes;
    uint64_t zeros = 0;  // written after bytes
  };
  std::vector<Piece> Assemble() const;
};
