/*
 * Checks the read-only zip mount. ElkNewFileSystem mounts an archive under a macro such as
 * "<Zip>", and the ElkFs* calls and CxFile then look up, list, read, seek and close its entries.
 * Archives come from ZipWriter, which can also write damaged or misleading headers, and in a few
 * tests from the zip command and python3's zipfile. Tests check the bytes read back, the codes
 * from open, read and close, and the reports and log lines collected by ErrorRecorder and
 * LogCapture. Each fixture's TearDown removes all mounts so that no test sees another's.
 */
#include "core/CxZipFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/CxFile.h"
#include "core/CxFileBuffer.h"
#include "support/TestSupport.h"
#include "support/ZipWriter.h"

namespace {

class Zip : public testing::Test {
protected:
  void TearDown() override { ElkRemoveAllFileSystems(); }

  // Writes the archive and mounts it as "<Zip>".
  CxZipFileSystem* Mount(const std::string& bytes, const char* name = "test.zip") {
    const std::string path = dir.Write(name, bytes);
    return static_cast<CxZipFileSystem*>(ElkNewFileSystem("<Zip>", path.c_str()));
  }

  // Opens and reads the whole entry; returns the read code, the bytes and the close code.
  struct Result {
    int open = 0, read = 0, close = 0;
    std::string bytes;
  };
  // Reads in chunks of the given size until a read fails or returns nothing. The close code is
  // kept because a failure found only at the end, such as a bad CRC, shows up there.
  Result ReadAll(const char* path, size_t chunk = 1000) {
    Result result;
    CxFileHandle* handle = ElkFsOpen(path, CBF_BINARY | CBF_READONLY);
    if (!handle) {
      // 2 is this helper's own mark for a null handle; the other fields stay 0.
      result.open = 2;
      return result;
    }
    std::string buffer(chunk, '\0');
    for (;;) {
      size_t count = 0;
      result.read = ElkFsRead(handle, buffer.data(), chunk, &count);
      result.bytes.append(buffer.data(), count);
      // Stops on the first nonzero read code, after keeping the bytes that call returned.
      if (result.read != 0 || count == 0) break;
    }
    result.close = ElkFsClose(handle);
    return result;
  }

  TempDir dir;
};

std::string Pattern(size_t size) {
  std::string text;
  // The i/13 term shifts the cycle every 13 bytes, so the text does not repeat every 26: i = 0
  // gives 'a', i = 1 gives 'h', and i = 13 gives (91 + 1) % 26 = 14, 'o'.
  for (size_t i = 0; i < size; ++i) text += static_cast<char>('a' + (i * 7 + i / 13) % 26);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading what ordinary archivers write

struct EntryCase {
  const char* name;
  const char* stored;     // the entry name in the archive
  const char* requested;  // what the game asks for
  size_t size;
  uint16_t method;
  size_t prefix;  // bytes of other data in front of the archive
};

class ZipEntries : public testing::TestWithParam<EntryCase> {
protected:
  void TearDown() override { ElkRemoveAllFileSystems(); }
  TempDir dir;
};

TEST_P(ZipEntries, ReadBackExactlyAndCloseClean) {
  const EntryCase& c = GetParam();
  ErrorRecorder errors;
  ZipWriter zip;
  // Bytes in front of the archive must come back as the base offset.
  zip.prefix = std::string(c.prefix, 'P');
  // Puts another entry first, so the entry under test does not start at offset 0.
  zip.AddFile("other.txt", "other");
  const std::string data = Pattern(c.size);
  // Method 8 deflates and 0 stores, the only two the mount reads.
  zip.AddFile(c.stored, data, c.method);
  auto* fs = static_cast<CxZipFileSystem*>(ElkNewFileSystem("<Zip>", dir.Write("a.zip", zip.Build()).c_str()));
  ASSERT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetBaseOffset(), c.prefix);
  const std::string path = std::string("<Zip>") + c.requested;
  CxFile file(path.c_str());
  ASSERT_EQ(file.GetError(), 0);
  EXPECT_EQ(file.GetSize(), static_cast<int64_t>(c.size));
  // Ten spare bytes let the loop ask for more than the entry holds; the read at the end returns
  // count 0 and ends the loop.
  std::string read(c.size + 10, '\0');
  size_t count = 0;
  // Odd-sized reads cross the 16384-byte chunks of compressed input.
  size_t total = 0;
  while (total < read.size()) {
    ASSERT_EQ(file.Read(read.data() + total, std::min<size_t>(7777, read.size() - total), &count), 0);
    if (count == 0) break;
    total += count;
  }
  EXPECT_EQ(total, c.size);
  EXPECT_EQ(file.Tell(), static_cast<int64_t>(c.size));
  // compare returns 0 only when the first c.size bytes equal the packed data.
  EXPECT_TRUE(read.compare(0, c.size, data) == 0);
  EXPECT_EQ(file.Close(), 0);
}

// Backslashes in stored names or in requests, a leading slash and other case all find the entry.
// Empty entries read as zero bytes with either method.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipEntries,
    testing::Values(EntryCase{"Deflated", "Common/fx_files.ini", "Common/fx_files.ini", 5000, 8, 0},
                    EntryCase{"Stored", "Common/fx_files.ini", "Common/fx_files.ini", 5000, 0, 0},
                    EntryCase{"LargeDeflated", "big.bin", "big.bin", 200000, 8, 0},
                    EntryCase{"LargeStored", "big.bin", "big.bin", 70000, 0, 0},
                    EntryCase{"ThousandBytesInFront", "a/b.txt", "a/b.txt", 3000, 8, 1000},
                    EntryCase{"BackslashNames", "Common\\Sfx\\kiss1.mp3", "Common/Sfx/kiss1.mp3", 100, 8, 0},
                    EntryCase{"LeadingSlashAndCase", "common/menu_bg.png", "/Common/Menu_BG.PNG", 100, 8, 0},
                    EntryCase{"BackslashRequest", "scripts/topten.ini", "Scripts\\topTen.ini", 10, 0, 0},
                    EntryCase{"EmptyStored", "empty.txt", "empty.txt", 0, 0, 0},
                    EntryCase{"EmptyDeflated", "empty.txt", "empty.txt", 0, 8, 0}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST_F(Zip, ZeroByteStoredEntryOpensReadsNothingAndClosesWithZero) {
  ZipWriter zip;
  zip.AddFile("zero", "", 0);
  Mount(zip.Build());
  CxFileHandle* handle = ElkFsOpen("<Zip>zero", CBF_BINARY | CBF_READONLY);
  ASSERT_NE(handle, nullptr);
  char byte = 0;
  // Preset to 9, so the check proves that Read wrote 0.
  size_t count = 9;
  EXPECT_EQ(ElkFsRead(handle, &byte, 1, &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ElkFsClose(handle), 0);
}

TEST_F(Zip, LookupsListingsAttributesAndTimes) {
  ZipWriter zip;
  zip.AddFolder("Common/");
  zip.AddFile("Common/a.png", "aa");
  zip.AddFile("Common\\Sub\\b.TGA", "bbb");
  zip.AddFile("top.txt", "t", 0);
  ZipEntry hidden;
  hidden.name = "Scripts/readonly.ini";
  hidden.data = "r";
  // These attribute bits come back as the four flags checked below.
  hidden.externalAttributes = 0x01 | 0x02 | 0x04 | 0x20;
  zip.Add(hidden);
  CxZipFileSystem* fs = Mount(zip.Build());
  // Five entries: the "Common/" folder entry counts, while the folder implied by Common\Sub\b.TGA
  // is not an entry.
  EXPECT_EQ(fs->GetEntryCount(), 5);

  EXPECT_TRUE(ElkFsFileExists("<Zip>COMMON/A.PNG"));
  EXPECT_FALSE(ElkFsFileExists("<Zip>Common"));  // a folder is not a file
  EXPECT_TRUE(ElkFsDirectoryExists("<Zip>common"));
  EXPECT_TRUE(ElkFsDirectoryExists("<Zip>Common/"));
  EXPECT_TRUE(ElkFsDirectoryExists("<Zip>common/sub"));  // implied by its file
  EXPECT_TRUE(ElkFsDirectoryExists("<Zip>Scripts"));
  EXPECT_FALSE(ElkFsDirectoryExists("<Zip>Comm"));
  EXPECT_EQ(ElkFsGetFileSize("<Zip>common/sub/B.tga"), 3);
  // A missing entry gives size 0, the same as an empty file would.
  EXPECT_EQ(ElkFsGetFileSize("<Zip>none"), 0);
  EXPECT_EQ(ElkFsGetAttributes("<Zip>Common"), kFileAttrDirectory);
  EXPECT_EQ(ElkFsGetAttributes("<Zip>scripts/readonly.ini"),
            kFileAttrReadOnly | kFileAttrHidden | kFileAttrSystem | kFileAttrArchive);
  EXPECT_EQ(ElkFsGetAttributes("<Zip>none"), 0);
  // Resolving drops the macro and leaves the path inside the mount.
  EXPECT_EQ(ElkFsResolvePath("<Zip>Common/a.png").str(), "Common/a.png");

  CxSystemTime time;
  ASSERT_EQ(ElkFsGetFileTime("<Zip>top.txt", &time), 0);
  EXPECT_EQ(time.year, 2008);
  EXPECT_EQ(time.month, 3);
  EXPECT_EQ(time.day, 17);
  EXPECT_EQ(time.hour, 10);
  EXPECT_EQ(time.minute, 39);
  EXPECT_EQ(time.second, 10);
  {
    ErrorRecorder errors(true);
    EXPECT_EQ(ElkFsGetFileTime("<Zip>none", &time), 9);
    ASSERT_EQ(errors.Reports().size(), 1u);
    EXPECT_EQ(errors.Reports()[0].text, "File not found");
  }

  auto names = [](const CxFileList& list) {
    std::set<std::string> out;
    for (CxFileInfo* info : list) out.insert(info->m_path.str());
    return out;
  };
  CxFileList list;
  // With 0 as the third argument only files are listed; the folder entry is left out.
  ElkFsFindFiles(&list, "<Zip>*", 0, false);
  EXPECT_EQ(names(list), (std::set<std::string>{"Common/a.png", "Common/Sub/b.TGA", "top.txt", "Scripts/readonly.ini"}));
  list.Clear();
  // "common/" matches without case, and the second alternative "*.tga" reaches into Common/Sub
  // because '*' also matches '/'.
  ElkFsFindFiles(&list, "<Zip>common/*.png;*.tga", 0, false);
  EXPECT_EQ(names(list), (std::set<std::string>{"Common/a.png", "Common/Sub/b.TGA"}));
  list.Clear();
  // With INT_MIN the folder entry "Common" is listed as well.
  ElkFsFindFiles(&list, "<Zip>*", INT_MIN, false);
  EXPECT_EQ(names(list).count("Common"), 1u);
  list.Clear();
  ElkFsFindFiles(&list, "<Zip>top*", 0, false);
  ASSERT_EQ(list.Count(), 1);
  // m_name holds only the last part of the path, and m_size the entry's unpacked size.
  EXPECT_EQ(list.Head()->Value()->m_name.str(), "top.txt");
  EXPECT_EQ(list.Head()->Value()->m_size, 1u);
  EXPECT_EQ(list.Head()->Value()->m_time.year, 2008);
}

// ---------------------------------------------------------------------------
// Refusals with the documented codes and texts

TEST_F(Zip, WritesAndOtherMethodsAreRefused) {
  ZipWriter zip;
  zip.AddFile("a.txt", "a");
  ZipEntry bzip;
  bzip.name = "b.bz2";
  bzip.data = "whatever";
  // Method 12 is neither of the two methods the mount reads.
  bzip.method = 12;
  zip.Add(bzip);
  ZipEntry locked;
  locked.name = "locked.txt";
  locked.data = "x";
  // Bit 0 of the flags marks an encrypted entry in the zip format; opening it is refused with 13
  // below.
  locked.flags = 1;
  zip.Add(locked);
  Mount(zip.Build());
  ErrorRecorder errors(true);

  CxFile write;
  // Any mode but CBF_BINARY | CBF_READONLY is refused: Open returns 2 after two reports, the
  // specific one with code 16 and then the general open failure.
  EXPECT_EQ(write.Open("<Zip>a.txt", CBF_BINARY | CBF_WRITE), 2);
  EXPECT_EQ(errors.Reports()[0].code, 16);
  EXPECT_EQ(errors.Reports()[0].text, "Can only open Zip file with (CBF_BINARY | CBF_READONLY)");
  EXPECT_EQ(errors.Reports()[1].text, "Could not open <Zip>a.txt");

  CxFile method("<Zip>b.bz2");
  EXPECT_EQ(method.GetError(), 2);
  // Each failed open adds its specific report and then the open failure, so the specific reports
  // fall on even indices.
  EXPECT_EQ(errors.Reports()[2].code, 13);
  EXPECT_EQ(errors.Reports()[2].text,
            "Incompatible Zip compression format. We only support methods 0 (store), and 8 (deflate)");

  CxFile missing("<Zip>c.txt");
  EXPECT_EQ(errors.Reports()[4].code, 9);
  EXPECT_EQ(errors.Reports()[4].text, "c.txt not found in this Zip file");

  CxFile encrypted("<Zip>locked.txt");
  EXPECT_EQ(errors.Reports()[6].code, 13);

  // A write gives 16, delete and create fail, and the entry is still there afterwards.
  EXPECT_EQ(ElkFsWriteWholeFile("<Zip>a.txt", "x", 1), 16);
  EXPECT_NE(ElkFsDeleteFile("<Zip>a.txt"), 0);
  EXPECT_NE(ElkFsCreateDirectory("<Zip>dir"), 0);
  EXPECT_TRUE(ElkFsFileExists("<Zip>a.txt"));
}

TEST_F(Zip, CrcIsCheckedOnlyWhenTheWholeEntryWasRead) {
  ZipWriter zip;
  ZipEntry bad;
  bad.name = "bad.bin";
  bad.data = Pattern(40000);
  // Flips the lowest CRC bit, so only the check made after the last byte can notice.
  bad.crc = Crc32(bad.data) ^ 1;
  zip.Add(bad);
  bad.name = "badstored.bin";
  bad.method = 0;
  zip.Add(bad);
  Mount(zip.Build());

  for (const char* path : {"<Zip>bad.bin", "<Zip>badstored.bin"}) {
    CxFileHandle* half = ElkFsOpen(path, CBF_BINARY | CBF_READONLY);
    ASSERT_NE(half, nullptr);
    std::string buffer(20000, '\0');
    size_t count = 0;
    // Reading 20000 of 40000 bytes leaves the CRC unchecked, so the close below gives 0.
    EXPECT_EQ(ElkFsRead(half, buffer.data(), buffer.size(), &count), 0);
    EXPECT_EQ(count, 20000u);
    EXPECT_EQ(ElkFsClose(half), 0) << path;

    const auto whole = ReadAll(path);
    EXPECT_EQ(whole.read, 0);
    EXPECT_EQ(whole.bytes.size(), 40000u);
    // Reading all 40000 bytes completes the CRC, and close reports 14 for both methods.
    EXPECT_EQ(whole.close, 14) << path;
  }

  // Through CxFile and LoadFile the failure is reported once, with its name.
  ErrorRecorder errors(true);
  CxBuffer buffer;
  // LoadFileCode reads to the end and returns the same 14, with one report that names the path.
  EXPECT_EQ(LoadFileCode("<Zip>bad.bin", &buffer), 14);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 14);
  EXPECT_EQ(errors.Reports()[0].text, "CRC failure in <Zip>bad.bin");
}

TEST_F(Zip, SeekingDecodesForwardAndRestartsBackward) {
  const std::string data = Pattern(50000);
  ZipWriter zip;
  zip.AddFile("d.bin", data);
  zip.AddFile("s.bin", data, 0);
  Mount(zip.Build());
  for (const char* path : {"<Zip>d.bin", "<Zip>s.bin"}) {
    CxFile file(path);
    char chunk[5] = {};
    // Origin 0 counts from the start; on the deflated entry a forward seek decodes up to 30000.
    ASSERT_EQ(file.Seek(30000, 0), 0);
    file.Read(chunk, 5);
    EXPECT_EQ(std::string(chunk, 5), data.substr(30000, 5));
    // Origin 1 is relative: reading 5 bytes at 30000 leaves the position at 30005, and 30005 -
    // 20005 = 10000, a backward move.
    ASSERT_EQ(file.Seek(-20005, 1), 0);
    EXPECT_EQ(file.Tell(), 10000);
    file.Read(chunk, 5);
    EXPECT_EQ(std::string(chunk, 5), data.substr(10000, 5));
    // Origin 2 counts from the end: 50000 - 5 = 49995.
    ASSERT_EQ(file.Seek(-5, 2), 0);
    file.Read(chunk, 5);
    EXPECT_EQ(std::string(chunk, 5), data.substr(49995, 5));
    // Seeking past the end or before the start gives 7, and an unknown origin gives 16.
    EXPECT_EQ(file.Seek(1, 2), 7);
    EXPECT_EQ(file.Seek(-1, 0), 7);
    EXPECT_EQ(file.Seek(0, 5), 16);
    EXPECT_EQ(file.Close(), 0);  // read to the end through the seeks: the CRC held
  }
}

// ---------------------------------------------------------------------------
// Hostile archives

TEST_F(Zip, ABombThatLiesAboutItsSizeStopsAtTheDeclaredSize) {
  // 1 GiB of zeros deflates to about 1 MiB; the entry claims 1000 bytes.
  const uint64_t gib = 1ull << 30;
  ZipEntry bomb;
  bomb.name = "bomb.bin";
  bomb.payload = DeflateZeros(gib);
  // Size and CRC describe exactly 1000 zeros, the bytes that are returned, yet close below still
  // gives 14.
  bomb.size = 1000;
  bomb.crc = Crc32(std::string(1000, '\0'));
  ZipWriter zip;
  zip.Add(bomb);
  Mount(zip.Build());
  LogCapture log;
  // Reads in 1 MiB chunks; read stops with 5 once the stream yields more than the declared 1000
  // bytes.
  const auto result = ReadAll("<Zip>bomb.bin", 1 << 20);
  EXPECT_EQ(result.read, 5);
  EXPECT_EQ(result.bytes.size(), 1000u);  // never more than declared
  EXPECT_EQ(result.close, 14);
  EXPECT_TRUE(log.Contains("expands beyond its declared size"));
}

TEST_F(Zip, SizesThatCannotBeTrueAreRefusedAtOpen) {
  ZipWriter zip;
  ZipEntry claims;  // 1 KiB of data claiming 1 GiB: more than deflate can expand to
  claims.name = "claims.bin";
  claims.payload = DeflateRaw(std::string(1024, 'x'));
  // 1 << 30 bytes from 1024 bytes of input is a ratio the mount refuses when the entry is opened.
  claims.size = 1u << 30;
  zip.Add(claims);
  ZipEntry stored;  // stored, with two different sizes
  stored.name = "stored.bin";
  stored.method = 0;
  stored.data = "abcdef";
  stored.size = 3;
  zip.Add(stored);
  ZipEntry huge;  // honest ratio, but beyond the entry limit
  huge.name = "huge.bin";
  huge.payload = std::string(400000, '\0');
  // 300 MiB from 400000 bytes is a possible ratio; only the size limit refuses it.
  huge.size = 300u << 20;
  zip.Add(huge);
  Mount(zip.Build());
  ErrorRecorder errors(true);
  for (const char* path : {"<Zip>claims.bin", "<Zip>stored.bin", "<Zip>huge.bin"}) {
    CxBuffer buffer;
    // Each load fails with 2 and leaves the buffer empty.
    EXPECT_EQ(LoadFileCode(path, &buffer), 2) << path;
    EXPECT_EQ(buffer.Size(), 0u);
  }
  // Two reports per refused entry: the specific ones at indices 0, 2 and 4, each followed by the
  // open failure.
  ASSERT_EQ(errors.Reports().size(), 6u);
  EXPECT_EQ(errors.Reports()[0].code, 10);
  EXPECT_EQ(errors.Reports()[0].text, "claims.bin in this Zip file declares sizes its data cannot have");
  // 268435456 is 256 MiB, the per-entry limit the message states.
  EXPECT_EQ(errors.Reports()[4].text, "huge.bin in this Zip file is larger than 268435456 bytes");
}

struct DamagedCase {
  const char* name;
  std::string (*make)();
  const char* log;  // the reason in the log
};

class ZipDamagedData : public testing::TestWithParam<DamagedCase> {
protected:
  void TearDown() override { ElkRemoveAllFileSystems(); }
  TempDir dir;
};

TEST_P(ZipDamagedData, ReadFailsWithAClearReason) {
  ElkNewFileSystem("<Zip>", dir.Write("d.zip", GetParam().make()).c_str());
  LogCapture log;
  ErrorRecorder errors(true);
  CxBuffer buffer;
  // Every case names its entry e.bin; the load fails with 5 and the log holds the case's reason.
  const int code = LoadFileCode("<Zip>e.bin", &buffer);
  EXPECT_EQ(code, 5);
  EXPECT_TRUE(log.Contains(GetParam().log)) << (log.Lines().empty() ? "" : log.Lines().back());
  ASSERT_GE(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 5);
  // rfind starting at position 0 checks that the report text begins with "Unable to read".
  EXPECT_EQ(errors.Reports()[0].text.rfind("Unable to read", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipDamagedData,
    testing::Values(
        DamagedCase{"StreamShorterThanDeclared",
                    [] {
                      ZipEntry e;
                      e.name = "e.bin";
                      e.data = Pattern(100);
                      // Declares 200 bytes where the stream holds only 100.
                      e.size = 200;
                      return ZipWriter().Add(e).Build();
                    },
                    "ends before its declared size"},
        DamagedCase{"CorruptDeflateBits",
                    [] {
                      ZipEntry e;
                      e.name = "e.bin";
                      e.data = Pattern(5000);
                      // Eight 0xff bytes in front of a valid stream spoil the deflate data from
                      // its first block on.
                      e.payload = std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8) + DeflateRaw(e.data);
                      return ZipWriter().Add(e).Build();
                    },
                    "corrupt"},
        DamagedCase{"CompressedDataCutShort",
                    [] {
                      ZipEntry e;
                      e.name = "e.bin";
                      e.data = Pattern(60000);
                      std::string full = DeflateRaw(e.data, 0);  // stored blocks: cutting keeps them valid so far
                      // Keeping half of the stored blocks makes the data run out before the stream
                      // does.
                      e.payload = full.substr(0, full.size() / 2);
                      return ZipWriter().Add(e).Build();
                    },
                    "ends before the stream does"},
        DamagedCase{"StreamWithoutItsEnd",
                    [] {
                      ZipEntry e;
                      e.name = "e.bin";
                      e.data = Pattern(3000);
                      // One stored block that is not marked final, and nothing after it.
                      std::string block("\x00\xb8\x0b\x47\xf4", 5);
                      e.payload = block + e.data;
                      return ZipWriter().Add(e).Build();
                    },
                    "has no end"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

struct BadArchiveCase {
  const char* name;
  std::string (*make)();
  const char* text;  // the report, after "<path>"
};

class ZipBadArchives : public testing::TestWithParam<BadArchiveCase> {
protected:
  void TearDown() override { ElkRemoveAllFileSystems(); }
  TempDir dir;
};

TEST_P(ZipBadArchives, MountReportsOnceAndServesNothing) {
  const std::string path = dir.Write("bad.zip", GetParam().make());
  ErrorRecorder errors(true);
  // A mount that fails still returns a file system, with error 10, one report naming the file and
  // no entries.
  CxFileSystem* fs = ElkNewFileSystem("<Zip>", path.c_str());
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->GetError(), 10);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].code, 10);
  EXPECT_EQ(errors.Reports()[0].text, path + GetParam().text);
  EXPECT_FALSE(ElkFsFileExists("<Zip>a.txt"));
  EXPECT_EQ(static_cast<CxZipFileSystem*>(fs)->GetEntryCount(), 0);
}

// Builds through the caller's writer, so the lambdas can read layout fields such as directoryStart
// after Build.
std::string TwoFiles(ZipWriter& zip) {
  zip.AddFile("a.txt", Pattern(500));
  zip.AddFile("b.txt", Pattern(700));
  return zip.Build();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZipBadArchives,
    testing::Values(BadArchiveCase{"NotAZip", [] { return std::string(5000, 'x'); },
                                   " is not a zip archive (no end of central directory record)"},
                    BadArchiveCase{"Tiny", [] { return std::string("PK"); }, " is not a zip archive"},
                    BadArchiveCase{"TruncatedTail",
                                   [] {
                                     ZipWriter zip;
                                     const std::string full = TwoFiles(zip);
                                     // Dropping the last 30 bytes cuts off the end record.
                                     return full.substr(0, full.size() - 30);
                                   },
                                   " is not a zip archive (no end of central directory record)"},
                    BadArchiveCase{"DirectoryBeyondTheFile",
                                   [] {
                                     ZipWriter zip;
                                     // Places the directory far past the end of the file.
                                     zip.directoryOffset = 0x7FFFFFF0;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory lies outside the file"},
                    BadArchiveCase{"DirectorySizeBeyondTheFile",
                                   [] {
                                     ZipWriter zip;
                                     zip.directorySize = 0xFFFFFFFF;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory lies outside the file"},
                    BadArchiveCase{"RecordRunsPastTheDirectory",
                                   [] {
                                     ZipWriter zip;
                                     std::string bytes = TwoFiles(zip);
                                     // Name length of the second record: far too long.
                                     const size_t second = zip.directoryStart + 46 + 5;
                                     bytes[second + 28] = '\xff';
                                     bytes[second + 29] = '\x7f';
                                     return bytes;
                                   },
                                   ": the zip central directory is damaged"},
                    BadArchiveCase{"OverlappingEntries",
                                   [] {
                                     ZipWriter zip;
                                     zip.AddFile("a.txt", Pattern(500));
                                     ZipEntry twin;  // same data again, pointing at a.txt's header
                                     twin.name = "a.txt";
                                     twin.data = Pattern(500);
                                     // Offset 0 is a.txt's local header, so two entries claim the
                                     // same bytes.
                                     twin.localOffset = 0;
                                     zip.Add(twin);
                                     return zip.Build();
                                   },
                                   ": zip entries overlap or run into the central directory"},
                    BadArchiveCase{"EntryRunsIntoTheDirectory",
                                   [] {
                                     ZipWriter zip;
                                     ZipEntry e;
                                     e.name = "a.txt";
                                     e.data = "abc";
                                     // A compressed size far beyond the 3 bytes written makes the
                                     // entry run into the directory.
                                     e.compressedSize = 100000;
                                     zip.Add(e);
                                     return zip.Build();
                                   },
                                   ": zip entries overlap or run into the central directory"},
                    BadArchiveCase{"SpannedArchive",
                                   [] {
                                     ZipWriter zip;
                                     // A disk number of 1 in the end record marks an archive
                                     // spread over several disks.
                                     zip.disk = 1;
                                     return TwoFiles(zip);
                                   },
                                   " spans several disks, which zip mounts do not support"},
                    BadArchiveCase{"Zip64SizesWithoutTheirExtraField",
                                   [] {
                                     ZipWriter zip;
                                     ZipEntry e;
                                     e.name = "a.txt";
                                     e.data = "abc";
                                     // 0xFFFFFFFF in a 32-bit size field defers to a zip64 extra
                                     // field, which this entry does not have.
                                     e.size = 0xFFFFFFFF;
                                     zip.Add(e);
                                     return zip.Build();
                                   },
                                   ": a zip64 entry has no usable zip64 extra field"},
                    BadArchiveCase{"Zip64ExtraFieldTooShort",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     ZipEntry e;
                                     e.name = "a.txt";
                                     e.data = "abc";
                                     e.extra = std::string("\x01\x00\x08\x00\x03\0\0\0\0\0\0\0", 12);  // size only
                                     zip.Add(e);
                                     return zip.Build();
                                   },
                                   ": a zip64 entry has no usable zip64 extra field"},
                    BadArchiveCase{"Zip64ExtraFieldRunsPastItsRecord",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     ZipEntry e;
                                     e.name = "a.txt";
                                     e.data = "abc";
                                     e.extra = std::string("\x01\x00\xff\x00", 4) + std::string(24, '\0');
                                     zip.Add(e);
                                     return zip.Build();
                                   },
                                   ": a zip64 entry has no usable zip64 extra field"},
                    BadArchiveCase{"FewerEntriesThanAnnounced",
                                   [] {
                                     ZipWriter zip;
                                     // Announces three entries while only two records follow.
                                     zip.entryCount = 3;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory holds 2 of the 3 entries it announces"},
                    BadArchiveCase{"DirectoryEndsAtADamagedRecord",
                                   [] {
                                     ZipWriter zip;
                                     std::string bytes = TwoFiles(zip);
                                     bytes[zip.directoryStart + 46 + 5] = 'X';  // second record's signature
                                     return bytes;
                                   },
                                   ": the zip central directory holds 1 of the 2 entries it announces"},
                    BadArchiveCase{"Zip64FewerEntriesThanAnnounced",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     // 70000 is beyond what a 16-bit count holds, so only the
                                     // zip64 record can announce it.
                                     zip.entryCount = 70000;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory holds 2 of the 70000 entries it announces"},
                    BadArchiveCase{"Zip64EndRecordMissing",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     std::string bytes = TwoFiles(zip);
                                     // Breaks the first byte of the zip64 end record's signature.
                                     bytes[zip.zip64EndStart] = 'X';
                                     return bytes;
                                   },
                                   ": the zip64 end of central directory record is missing or damaged"},
                    BadArchiveCase{"Zip64DirectoryBeyondTheFile",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     zip.directoryOffset = 0x7FFFFFFFFFFFFFF0ull;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory lies outside the file"},
                    BadArchiveCase{"Zip64DirectorySizeWraps",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     // A size this large makes offset plus size wrap around, and
                                     // that still counts as outside the file.
                                     zip.directorySize = 0xFFFFFFFFFFFFFFFFull;
                                     return TwoFiles(zip);
                                   },
                                   ": the zip central directory lies outside the file"},
                    BadArchiveCase{"Zip64OffsetsThatWrap",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     ZipEntry e;
                                     e.name = "a.txt";
                                     e.data = "abc";
                                     std::string extra("\x01\x00\x18\x00", 4);
                                     extra += std::string("\x03\0\0\0\0\0\0\0", 8);  // size
                                     extra += std::string(8, '\xff');                // compressed size
                                     extra += std::string(8, '\0');                  // offset
                                     e.extra = extra;
                                     zip.Add(e);
                                     return zip.Build();
                                   },
                                   ": zip entries overlap or run into the central directory"},
                    BadArchiveCase{"Zip64SpannedArchive",
                                   [] {
                                     ZipWriter zip;
                                     zip.zip64 = true;
                                     zip.disk = 1;
                                     return TwoFiles(zip);
                                   },
                                   " spans several disks, which zip mounts do not support"}),
    [](const testing::TestParamInfo<BadArchiveCase>& info) { return info.param.name; });

TEST_F(Zip, MissingArchiveLeavesAnEmptyMountWithTheFilesError) {
  ErrorRecorder errors(true);
  // A missing archive still yields a mount, named as asked, with error 2 and nothing in it.
  CxFileSystem* fs = ElkNewFileSystem("<Zip>", dir.File("none.zip").c_str());
  ASSERT_NE(fs, nullptr);
  EXPECT_EQ(fs->GetError(), 2);
  EXPECT_EQ(fs->GetName().str(), "<Zip>");
  EXPECT_FALSE(ElkFsFileExists("<Zip>x"));
}

TEST_F(Zip, UnsafeEntryNamesAreNeverServedNorListed) {
  ZipWriter zip;
  zip.AddFile("../escape.txt", "evil");
  zip.AddFile("a/../../up.txt", "evil");
  zip.AddFile("..\\win.txt", "evil");
  zip.AddFile("C:/drive.txt", "evil");
  // The name holds a NUL after "nul".
  zip.AddFile(std::string("nul\0.txt", 8), "evil");
  zip.AddFile("good.txt", "good");
  LogCapture log;
  CxZipFileSystem* fs = Mount(zip.Build());
  EXPECT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetEntryCount(), 1);
  // Five of the six entries are dropped at mount and logged once with their count; the mount
  // itself keeps error 0.
  EXPECT_TRUE(log.Contains("5 entries with unsafe names are ignored"));
  CxFileList list;
  ElkFsFindFiles(&list, "<Zip>*", INT_MIN, false);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Head()->Value()->m_name.str(), "good.txt");
  ErrorRecorder errors(true);
  EXPECT_FALSE(ElkFsFileExists("<Zip>../escape.txt"));
  // A dropped entry is not served under a shortened name either.
  EXPECT_FALSE(ElkFsFileExists("<Zip>escape.txt"));
  CxFile file("<Zip>../escape.txt");
  // Opening by the dropped name fails with 2.
  EXPECT_EQ(file.GetError(), 2);
}

TEST_F(Zip, ACommentThatHoldsASignatureDoesNotFoolTheSearch) {
  ZipWriter zip;
  zip.AddFile("a.txt", "real");
  // A fake end record inside the comment whose comment would run past the file.
  zip.comment = std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\xff\xff" + "tail";
  // The search passes over the fake record and mounts from the real one.
  CxZipFileSystem* fs = Mount(zip.Build());
  EXPECT_EQ(fs->GetError(), 0);
  CxBuffer buffer;
  EXPECT_EQ(LoadFileCode("<Zip>a.txt", &buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.Data()), buffer.Size()), "real");
}

TEST_F(Zip, ArchiveInsideAnotherMountAndUnmountWithOpenEntries) {
  ZipWriter zip;
  zip.AddFile("inner.txt", Pattern(30000));
  dir.Write("data/Packs/pack.zip", zip.Build());
  // The archive path goes through the "<InstallPath>" mount, and "packs/PACK.zip" finds
  // "Packs/pack.zip" without case.
  ElkNewFileSystem("<InstallPath>", dir.File("data").c_str());
  CxFileSystem* fs = ElkNewFileSystem("<Pack>", "<InstallPath>packs/PACK.zip");
  EXPECT_EQ(fs->GetError(), 0);
  ErrorRecorder errors(true);
  CxFile file("<Pack>inner.txt");
  ASSERT_EQ(file.GetError(), 0);
  char buffer[100];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  // The mount is removed while file still holds an entry open in it.
  ElkRemoveFileSystem("<Pack>");
  EXPECT_NE(file.Read(buffer, sizeof buffer), 0);  // refused, not a read of freed memory
}

// ---------------------------------------------------------------------------
// Zip64 and archives of more than 65,535 entries

TEST_F(Zip, Zip64RecordsWithDataInFrontReadBack) {
  ErrorRecorder errors;
  ZipWriter zip;
  zip.zip64 = true;
  zip.prefix = std::string(1000, 'P');
  zip.AddFile("a.txt", Pattern(500));
  // A stored entry of 70000 bytes, followed by a folder entry added after the files.
  zip.AddFile("Common/b.bin", Pattern(70000), 0);
  zip.AddFolder("Common/");
  CxZipFileSystem* fs = Mount(zip.Build());
  ASSERT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetEntryCount(), 3);
  EXPECT_EQ(fs->GetBaseOffset(), 1000u);
  EXPECT_TRUE(ElkFsDirectoryExists("<Zip>Common"));
  for (const auto& [name, size] : {std::pair<const char*, size_t>{"<Zip>a.txt", 500}, {"<Zip>common/B.bin", 70000}}) {
    const Result r = ReadAll(name);
    EXPECT_EQ(r.read, 0) << name;
    EXPECT_EQ(r.close, 0) << name;
    EXPECT_EQ(r.bytes, Pattern(size)) << name;
  }
}

// Archives written by Info-ZIP's zip, read back against the files it packed.
struct InfoZipCase {
  const char* name;
  const char* command;  // run in the folder that holds "files/"; writes "out.zip"
  size_t prefix;        // bytes put in front of the archive afterwards
  const char* piped;    // the file zip read from its standard input (entry "-"), if any
};

// Joins the Zip fixture, for Mount, ReadAll and dir, with the case parameter.
class ZipFromInfoZip : public Zip, public testing::WithParamInterface<InfoZipCase> {};

TEST_P(ZipFromInfoZip, EveryFileReadsBackAsPacked) {
  const InfoZipCase& c = GetParam();
  // Skips rather than fails when no zip command is found.
  if (FindTool("zip").empty()) GTEST_SKIP() << "no Info-ZIP zip (Debian package zip) installed";
  const std::map<std::string, std::string> files = {{"files/a.txt", "hello world\n"},
                                                    {"files/empty.txt", ""},
                                                    {"files/Sub/pattern.bin", Pattern(200000)},
                                                    {"files/Sub/stored.bin", std::string(3000, 'z')}};
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  // The command runs in the temporary folder, where files/ was written.
  ASSERT_TRUE(RunCommand("cd " + ShellQuote(dir.Path()) + " && " + c.command));
  const std::string archive = dir.Read("out.zip");
  ErrorRecorder errors;
  auto* fs = static_cast<CxZipFileSystem*>(
      ElkNewFileSystem("<Zip>", dir.Write("mounted.zip", std::string(c.prefix, 'P') + archive).c_str()));
  ASSERT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetBaseOffset(), c.prefix);
  CxFileList list;
  // Every listed file is read whole; with 0 folders are not listed, so the map compares only
  // files.
  ElkFsFindFiles(&list, "<Zip>*", 0, false);
  std::map<std::string, std::string> read;
  for (CxFileInfo* info : list) {
    const Result r = ReadAll(("<Zip>" + info->m_path.str()).c_str());
    EXPECT_EQ(r.read, 0) << info->m_path.str();
    EXPECT_EQ(r.close, 0) << info->m_path.str();
    read[info->m_path.str()] = r.bytes;
  }
  // Piped input becomes a single entry named "-" that holds that file's bytes.
  if (c.piped)
    EXPECT_EQ(read, (std::map<std::string, std::string>{{"-", files.at(c.piped)}}));
  else
    EXPECT_EQ(read, files);
}

// "-fz" makes the tool write zip64 records.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFromInfoZip,
    testing::Values(InfoZipCase{"Plain", "zip -q -r out.zip files", 0, nullptr},
                    InfoZipCase{"Zip64", "zip -q -fz -r out.zip files", 0, nullptr},
                    InfoZipCase{"Zip64WithDataInFront", "zip -q -fz -r out.zip files", 1000, nullptr},
                    // Streamed: the sizes follow the data and only the directory has them.
                    InfoZipCase{"Zip64FromAPipe", "cat files/Sub/pattern.bin | zip -q -fz out.zip -", 0,
                                "files/Sub/pattern.bin"}),
    [](const testing::TestParamInfo<InfoZipCase>& info) { return info.param.name; });

TEST_F(Zip, SeventyThousandEntriesFromPythonsZipfileAllMount) {
  const std::string python = FindTool("python3");
  if (python.empty()) GTEST_SKIP() << "no python3 installed";
  // Python's zipfile adds the Zip64 end record and locator beyond 65,535 entries.
  const std::string script =
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    for i in range(70000):\n"
      "        z.writestr('e/%05d.txt' % i, 'entry %d\\n' % i)\n";
  const std::string scriptPath = dir.Write("many.py", script);
  const std::string archive = dir.File("many.zip");
  ASSERT_TRUE(RunCommand(python + " " + ShellQuote(scriptPath) + " " + ShellQuote(archive)));
  ErrorRecorder errors;
  auto* fs = static_cast<CxZipFileSystem*>(ElkNewFileSystem("<Zip>", archive.c_str()));
  ASSERT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetEntryCount(), 70000);
  CxFileList list;
  ElkFsFindFiles(&list, "<Zip>e/*", 0, false);
  EXPECT_EQ(list.Count(), 70000);
  // Checks indices on both sides of 65535, where a 16-bit entry count runs out, and the last
  // entry.
  for (int i : {0, 65534, 65535, 65536, 69999}) {
    char name[32];
    std::snprintf(name, sizeof name, "<Zip>e/%05d.txt", i);
    const Result r = ReadAll(name);
    EXPECT_EQ(r.close, 0) << name;
    EXPECT_EQ(r.bytes, "entry " + std::to_string(i) + "\n") << name;
  }
}

TEST_F(Zip, OffsetsAndSizesAboveFourGibibytes) {
  // A stored entry of 4 GiB of zeros that the file keeps as a hole, then an
  // entry whose header lies past 4 GiB: only Zip64 fields can say where.
  const std::string path = dir.File("huge.zip");
  {
    FILE* probe = std::fopen(path.c_str(), "wb");
    ASSERT_NE(probe, nullptr);
    // Leaves a 64 MiB hole before one byte, which a file system that keeps holes stores in few
    // blocks.
    fseeko(probe, 64 << 20, SEEK_SET);
    std::fputc('x', probe);
    std::fclose(probe);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_blocks counts 512-byte units; more than 1 MiB allocated means the hole was filled in, and
    // the 5 GiB archive would be too.
    if (info.st_blocks * 512 > (1 << 20)) GTEST_SKIP() << "the temporary folder keeps no sparse files";
  }
  ZipWriter zip;
  zip.zip64 = true;
  ZipEntry big;
  big.name = "big.bin";
  big.method = 0;
  // 5 GiB and 17 bytes of stored zeros, so the header of after.txt must lie beyond 4 GiB.
  big.zeros = (5ull << 30) + 17;
  zip.Add(big);
  zip.AddFile("after.txt", Pattern(3000));
  zip.WriteTo(path);
  // Confirms the second header really sits beyond the reach of 32-bit offsets.
  ASSERT_GT(zip.localOffsets[1], 0xFFFFFFFFull);
  ErrorRecorder errors(true);
  auto* fs = static_cast<CxZipFileSystem*>(ElkNewFileSystem("<Zip>", path.c_str()));
  ASSERT_EQ(fs->GetError(), 0);
  EXPECT_EQ(fs->GetEntryCount(), 2);
  EXPECT_EQ(ElkFsGetFileSize("<Zip>big.bin"), static_cast<int64_t>((5ull << 30) + 17));
  const Result r = ReadAll("<Zip>after.txt");
  EXPECT_EQ(r.close, 0);
  EXPECT_EQ(r.bytes, Pattern(3000));
  // Mounting, sizing big.bin and reading after.txt produced no report.
  EXPECT_TRUE(errors.Reports().empty());
  // Bounded memory still holds: the big entry is refused, not read.
  EXPECT_EQ(ElkFsOpen("<Zip>big.bin", CBF_BINARY | CBF_READONLY), nullptr);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_NE(errors.Reports()[0].text.find("is larger than"), std::string::npos);
}
