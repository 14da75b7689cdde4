// Costs of the virtual file system's lookups: an exact name, a name that
// differs in case (cached folder listings), a zip entry, and reading a
// deflated entry through 16384-byte chunks.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/CxFileSystem.h"

namespace {

// The tree is 20 folders of 50 empty .png files, 1000 files in all. It lives under a temporary
// root named with the process id and is mounted as "<Bench>".
struct Tree {
  Tree() {
    root = std::filesystem::temp_directory_path().string() + "/elk_bench_fs_" + std::to_string(::getpid());
    for (int folder = 0; folder < 20; ++folder) {
      const std::string dir = root + "/Folder" + std::to_string(folder);
      std::filesystem::create_directories(dir);
      for (int file = 0; file < 50; ++file) {
        std::FILE* out = std::fopen((dir + "/File" + std::to_string(file) + ".png").c_str(), "wb");
        // The files stay empty; only their names matter to lookups.
        if (out) std::fclose(out);
      }
    }
    ElkNewFileSystem("<Bench>", root.c_str());
  }
  ~Tree() {
    // Everything is unmounted before the folder is removed. The error_code overload makes a failed
    // removal silent instead of throwing.
    ElkRemoveAllFileSystems();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
};

// The tree is built on first use and destroyed at exit, so every benchmark shares one tree.
Tree& TheTree() {
  static Tree tree;
  return tree;
}

void ExactName(benchmark::State& state) {
  // The call builds the tree before the timed loop.
  TheTree();
  for (auto _ : state) benchmark::DoNotOptimize(ElkFsFileExists("<Bench>Folder7/File33.png"));
}
BENCHMARK(ExactName);

void CaseBlindName(benchmark::State& state) {
  TheTree();
  // This is the same file with the case changed in every part and a backslash as separator.
  for (auto _ : state) benchmark::DoNotOptimize(ElkFsFileExists("<Bench>FOLDER7\\file33.PNG"));
}
BENCHMARK(CaseBlindName);

void BareNameThroughTheMounts(benchmark::State& state) {
  TheTree();
  // This is the same file with no mount prefix, in lower case.
  for (auto _ : state) benchmark::DoNotOptimize(ElkFsFileExists("folder7/file33.png"));
}
BENCHMARK(BareNameThroughTheMounts);

// One deflated entry of size bytes in an archive of its own.
std::string MakeZip(const std::string& path, size_t size) {
  std::string data(size, '\0');
  // The data is letters: i = 0 gives 'a', i = 1 gives 'h', i = 13 gives 'o'.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
  // compressBound plus some slack lets a single deflate call with Z_FINISH hold the whole output.
  std::string packed(compressBound(static_cast<uLong>(size)) + 64, '\0');
  z_stream stream{};
  // Negative window bits give raw deflate with no zlib header or trailer, the form a zip entry
  // stores.
  deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  stream.next_in = reinterpret_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  const uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(size)));
  auto put = [](std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const std::string name = "movie.bin";
  std::string zip;
  // The local file header: version 20, no flags, method 8 (deflate), zero time and date. Then come
  // the CRC, both sizes, the name length and an empty extra field.
  put(zip, 0x04034b50, 4); put(zip, 20, 2); put(zip, 0, 2); put(zip, 8, 2); put(zip, 0, 4);
  put(zip, crc, 4); put(zip, static_cast<uint32_t>(packed.size()), 4); put(zip, static_cast<uint32_t>(size), 4);
  put(zip, static_cast<uint32_t>(name.size()), 2); put(zip, 0, 2);
  zip += name + packed;
  // The central directory starts here. Its offset goes into the end record.
  const uint32_t directory = static_cast<uint32_t>(zip.size());
  put(zip, 0x02014b50, 4); put(zip, 20, 2); put(zip, 20, 2); put(zip, 0, 2); put(zip, 8, 2); put(zip, 0, 4);
  put(zip, crc, 4); put(zip, static_cast<uint32_t>(packed.size()), 4); put(zip, static_cast<uint32_t>(size), 4);
  put(zip, static_cast<uint32_t>(name.size()), 2); put(zip, 0, 2); put(zip, 0, 2); put(zip, 0, 2); put(zip, 0, 2);
  put(zip, 0, 4); put(zip, 0, 4);
  zip += name;
  const uint32_t directorySize = static_cast<uint32_t>(zip.size()) - directory;
  // The end record lists one entry, the directory's size and offset, and no comment.
  put(zip, 0x06054b50, 4); put(zip, 0, 2); put(zip, 0, 2); put(zip, 1, 2); put(zip, 1, 2);
  put(zip, directorySize, 4); put(zip, directory, 4); put(zip, 0, 2);
  // If the file cannot be opened, nothing is written but the path is still returned.
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out) {
    std::fwrite(zip.data(), 1, zip.size(), out);
    std::fclose(out);
  }
  return path;
}

void ReadDeflatedZipEntry(benchmark::State& state) {
  // The archive is written inside the tree's root, so the Tree destructor deletes it.
  const std::string path = MakeZip(TheTree().root + "/bench.zip", static_cast<size_t>(state.range(0)));
  ElkNewFileSystem("<BenchZip>", path.c_str());
  std::string out;
  // The entry is stored as "movie.bin" but read by an upper-case name.
  for (auto _ : state) benchmark::DoNotOptimize(ElkFsReadWholeFile("<BenchZip>MOVIE.BIN", &out));
  // Bytes counted are uncompressed: 1 << 20 = 1048576 per iteration.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
  ElkRemoveFileSystem("<BenchZip>");
}
BENCHMARK(ReadDeflatedZipEntry)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
