#include "support/ZipWriter.h"

#include <zlib.h>

#include <stdexcept>

namespace {

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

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

std::string ZipWriter::Build() const {
  std::string out = prefix;
  std::string directory;
  localOffsets.clear();
  for (const ZipEntry& entry : entries) {
    const std::string payload = entry.payload ? *entry.payload : entry.method == 8 ? DeflateRaw(entry.data) : entry.data;
    const uint32_t crc = entry.crc.value_or(Crc32(entry.data));
    const uint32_t compressed = entry.compressedSize.value_or(static_cast<uint32_t>(payload.size()));
    const uint32_t size = entry.size.value_or(static_cast<uint32_t>(entry.data.size()));
    const uint32_t local = static_cast<uint32_t>(out.size() - prefix.size());
    localOffsets.push_back(static_cast<uint32_t>(out.size()));

    Put32(out, 0x04034b50);
    Put16(out, 20);
    Put16(out, entry.flags);
    Put16(out, entry.method);
    Put16(out, entry.time);
    Put16(out, entry.date);
    Put32(out, crc);
    Put32(out, compressed);
    Put32(out, size);
    Put16(out, static_cast<uint32_t>(entry.name.size()));
    Put16(out, 0);
    out += entry.name;
    out += payload;

    Put32(directory, 0x02014b50);
    Put16(directory, 20);
    Put16(directory, 20);
    Put16(directory, entry.flags);
    Put16(directory, entry.method);
    Put16(directory, entry.time);
    Put16(directory, entry.date);
    Put32(directory, crc);
    Put32(directory, compressed);
    Put32(directory, size);
    Put16(directory, static_cast<uint32_t>(entry.name.size()));
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put16(directory, 0);
    Put32(directory, entry.externalAttributes);
    Put32(directory, entry.localOffset.value_or(local));
    directory += entry.name;
  }
  directoryStart = static_cast<uint32_t>(out.size());
  const uint32_t realOffset = static_cast<uint32_t>(out.size() - prefix.size());
  out += directory;
  endRecordStart = static_cast<uint32_t>(out.size());
  Put32(out, 0x06054b50);
  Put16(out, disk);
  Put16(out, disk);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, directorySize.value_or(static_cast<uint32_t>(directory.size())));
  Put32(out, directoryOffset.value_or(realOffset));
  Put16(out, static_cast<uint32_t>(comment.size()));
  out += comment;
  return out;
}
