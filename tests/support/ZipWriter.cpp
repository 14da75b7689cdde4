/*
 * Produces zip archive bytes from a list of entries, and any header field can be overridden.
 * Assemble lays out each local header and its data, then the central directory, the optional Zip64
 * end record and locator, and the end record. It splits the output into pieces wherever an entry's
 * zeros must follow. Build writes those zeros out in memory, while WriteTo seeks over them to
 * leave holes. Assemble also stores where each record landed in the mutable members, so these hold
 * values only after Build or WriteTo.
 */
#include "support/ZipWriter.h"

#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Little-endian, as zip stores its numbers. Only the low 16 bits of value are written.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Negative window bits give raw deflate, with no zlib header or trailer. When zeros is non-zero,
// data is ignored and the zeros are fed in 1 MiB blocks, the last one with Z_FINISH.
std::string Deflate(const std::string& data, uint64_t zeros, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out;
  std::string block(1 << 20, '\0');
  char buffer[1 << 16];
  auto pump = [&](const char* in, size_t size, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    stream.avail_in = static_cast<uInt>(size);
    // Keeps calling deflate while the 64 KiB buffer comes back full, or while finishing still has
    // input left, so no output is dropped.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0 || (flush == Z_FINISH && stream.avail_in > 0));
  };
  if (zeros > 0) {
    while (zeros > 0) {
      const size_t step = static_cast<size_t>(std::min<uint64_t>(zeros, block.size()));
      zeros -= step;
      pump(block.data(), step, zeros == 0 ? Z_FINISH : Z_NO_FLUSH);
    }
  } else {
    pump(data.data(), data.size(), Z_FINISH);
  }
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string DeflateRaw(const std::string& data, int level) { return Deflate(data, 0, level); }

std::string DeflateZeros(uint64_t count) { return count == 0 ? DeflateRaw("") : Deflate("", count, 9); }

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

ZipWriter& ZipWriter::Add(ZipEntry entry) {
  entries.push_back(std::move(entry));
  return *this;
}

ZipWriter& ZipWriter::AddFile(const std::string& name, const std::string& data, uint16_t method) {
  ZipEntry entry;
  entry.name = name;
  entry.data = data;
  entry.method = method;
  // DOS packing: years since 1980 at bit 9, month at bit 5, day at bit 0. The time field stores
  // seconds halved.
  entry.date = (28 << 9) | (3 << 5) | 17;  // 2008-03-17
  entry.time = (10 << 11) | (39 << 5) | 5;  // 10:39:10
  return Add(entry);
}

ZipWriter& ZipWriter::AddFolder(const std::string& name) {
  ZipEntry entry;
  entry.name = name;
  entry.method = 0;
  entry.externalAttributes = 0x10;
  return Add(entry);
}

namespace {

void Put64(std::string& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

// CRC-32 of count zero bytes, by doubling: no need to run over gigabytes.
uint32_t CrcOfZeros(uint64_t count) {
  // The set bits of count pick which powers of two are joined. For count 5 (binary 101), the CRC
  // of 1 zero is combined with the CRC of 4 zeros.
  uLong result = 0;
  uLong power = crc32(0, reinterpret_cast<const Bytef*>("\0"), 1);  // CRC of 2^bit zeros
  uint64_t length = 1;
  for (uint64_t left = count; left > 0; left >>= 1) {
    if (left & 1) result = crc32_combine(result, power, static_cast<z_off_t>(length));
    power = crc32_combine(power, power, static_cast<z_off_t>(length));
    length <<= 1;
  }
  return static_cast<uint32_t>(result);
}

}  // namespace

std::vector<ZipWriter::Piece> ZipWriter::Assemble() const {
  std::vector<Piece> pieces(1);
  pieces[0].bytes = prefix;
  uint64_t written = 0;  // bytes in the pieces before the last one
  // here() is the absolute output offset, prefix included.
  auto here = [&] { return written + pieces.back().bytes.size(); };
  std::string directory;
  localOffsets.clear();
  for (const ZipEntry& entry : entries) {
    // An explicit payload wins. Otherwise method 8 deflates the data, and any other method stores
    // it as it is.
    const std::string payload = entry.payload ? *entry.payload : entry.method == 8 ? DeflateRaw(entry.data) : entry.data;
    const uint32_t crc = entry.crc.value_or(entry.zeros ? CrcOfZeros(entry.zeros) : Crc32(entry.data));
    // A zeros entry has an empty payload, so its sizes count just the zeros.
    const uint64_t compressed = entry.compressedSize ? *entry.compressedSize : payload.size() + entry.zeros;
    const uint64_t size = entry.size ? *entry.size : entry.data.size() + entry.zeros;
    // Offsets inside the records count from the archive's start, after prefix. With a 10-byte
    // prefix, the first local header sits at output offset 10 but is recorded as 0; localOffsets
    // keeps the output offsets.
    const uint64_t local = entry.localOffset ? *entry.localOffset : here() - prefix.size();
    localOffsets.push_back(here());
    // In Zip64 every 32-bit size and offset field is set to 0xFFFFFFFF, so a reader takes the
    // value from the extra field instead.
    auto field = [&](uint64_t value) { return zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(value); };

    std::string& out = pieces.back().bytes;
    Put32(out, 0x04034b50);
    Put16(out, zip64 ? 45 : 20);
    Put16(out, entry.flags);
    Put16(out, entry.method);
    Put16(out, entry.time);
    Put16(out, entry.date);
    Put32(out, crc);
    Put32(out, field(compressed));
    Put32(out, field(size));
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    Put16(out, zip64 ? 20 : 0);
    out += entry.name;
    if (zip64) {
      Put16(out, 1);
      Put16(out, 16);
      Put64(out, size);
      Put64(out, compressed);
    }
    out += payload;
    // The zeros close this piece and a new piece starts after them. written then covers everything
    // before the new piece.
    if (entry.zeros) {
      pieces.back().zeros = entry.zeros;
      written += out.size() + entry.zeros;
      pieces.emplace_back();
    }

    std::string extra;
    if (entry.extra) {
      extra = *entry.extra;
    } else if (zip64) {
      Put16(extra, 1);
      Put16(extra, 24);
      Put64(extra, size);
      Put64(extra, compressed);
      Put64(extra, local);
    }
    Put32(directory, 0x02014b50);
    Put16(directory, zip64 ? 45 : 20);
    Put16(directory, zip64 ? 45 : 20);
    Put16(directory, entry.flags);
    Put16(directory, entry.method);
    Put16(directory, entry.time);
    Put16(directory, entry.date);
    Put32(directory, crc);
    Put32(directory, field(compressed));
    Put32(directory, field(size));
    Put16(directory, static_cast<uint32_t>(entry.name.size()));
    Put16(directory, static_cast<uint32_t>(extra.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, entry.externalAttributes);
    Put32(directory, field(local));
    directory += entry.name;
    directory += extra;
  }
  directoryStart = here();
  const uint64_t realOffset = here() - prefix.size();
  const uint64_t count = entryCount.value_or(entries.size());
  const uint64_t dirSize = directorySize.value_or(directory.size());
  const uint64_t dirOffset = directoryOffset.value_or(realOffset);
  // The reference is taken again because emplace_back above may have moved the pieces.
  std::string& out = pieces.back().bytes;
  out += directory;
  if (zip64) {
    zip64EndStart = here();
    const uint64_t recordOffset = here() - prefix.size();
    Put32(out, 0x06064b50);
    // The record size excludes its first 12 bytes: the record written here is 56 bytes in all.
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, disk);
    Put32(out, disk);
    Put64(out, count);
    Put64(out, count);
    Put64(out, dirSize);
    Put64(out, dirOffset);
    Put32(out, 0x07064b50);
    Put32(out, disk);
    Put64(out, recordOffset);
    Put32(out, 1);
  }
  endRecordStart = here();
  Put32(out, 0x06054b50);
  Put16(out, disk);
  Put16(out, disk);
  Put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
  Put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
  Put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(dirSize));
  Put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(dirOffset));
  Put16(out, static_cast<uint32_t>(comment.size()));
  out += comment;
  return pieces;
}

std::string ZipWriter::Build() const {
  std::string out;
  for (const Piece& piece : Assemble()) {
    out += piece.bytes;
    out.append(static_cast<size_t>(piece.zeros), '\0');
  }
  return out;
}

void ZipWriter::WriteTo(const std::string& path) const {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  for (const Piece& piece : Assemble()) {
    std::fwrite(piece.bytes.data(), 1, piece.bytes.size(), file);
    // Every piece with zeros is followed by another piece with bytes, so each seek is followed by
    // a write and the file reaches its full length.
    if (piece.zeros) fseeko(file, static_cast<off_t>(piece.zeros), SEEK_CUR);
  }
  std::fclose(file);
}
