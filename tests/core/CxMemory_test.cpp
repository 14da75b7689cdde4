/*
 * Tests the engine's allocation wrappers, the cache of CxCachedObject blocks that can be swapped
 * out to files in a set cache folder, and ElkSystemInfo. ElkSetMemoryFunctions can replace the
 * allocator; a replacement that fails may call ElkReleaseCachedMemory, which swaps the least
 * recently used unlocked objects to files. Swapped data comes back on the next UseCached and its
 * file is deleted. The cache folder is global, so each test sets it and clears it with an empty
 * string at the end.
 */
#include "core/CxMemory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/CxCachedObject.h"
#include "core/CxSystemInfo.h"
#include "support/TestSupport.h"

namespace {

class Blob : public CxCachedObject {};

// An allocator that fails once for requests above a limit, so the cache's
// freeing path runs without exhausting the machine.
size_t g_failAbove = SIZE_MAX;
int g_failures = 0;
void* FailingAlloc(size_t size, const char*, int, bool clear) {
  // Only the first oversized request takes the release path; g_failures then stays at 1, so the
  // test can check that the path ran once.
  if (size > g_failAbove && g_failures == 0) {
    ++g_failures;
    // If the cache cannot make room, the request fails with nullptr; otherwise it falls through to
    // a plain allocation.
    if (!ElkReleaseCachedMemory(size)) return nullptr;
  }
  // A zero-byte request gets one byte so malloc cannot hand back a null that would look like
  // failure; clear chooses calloc for zeroed memory.
  return clear ? std::calloc(1, size ? size : 1) : std::malloc(size ? size : 1);
}
void* PlainRealloc(void* block, size_t size, const char*, int) { return std::realloc(block, size ? size : 1); }
void PlainFree(void* block, const char*, int) { std::free(block); }

}  // namespace

TEST(CxMemory, ZeroBytesIsOneAndFunctionsCanBeReplaced) {
  // A zero-byte request still gives a non-null block.
  void* block = ElkAlloc(0, __FILE__, __LINE__);
  ASSERT_NE(block, nullptr);
  ElkFree(block, __FILE__, __LINE__);
  auto* cleared = static_cast<unsigned char*>(ElkAlloc(64, __FILE__, __LINE__, true));
  ASSERT_NE(cleared, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(cleared[i], 0);
  cleared = static_cast<unsigned char*>(ElkRealloc(cleared, 128));
  ASSERT_NE(cleared, nullptr);
  ElkFree(cleared);
  ElkFree(nullptr);

  // A cached object to swap out when the (simulated) allocation fails.
  TempDir dir;
  CxCachedObject::SetCacheDir(dir.Path().c_str());
  Blob blob;
  ASSERT_TRUE(blob.AllocateCached(4096));
  g_failAbove = 1000;
  g_failures = 0;
  ElkSetMemoryFunctions(&FailingAlloc, &PlainRealloc, &PlainFree);
  // Trace: with the limit at 1000, the 5000-byte request enters the release path once, the
  // 4096-byte blob is swapped out, and the plain allocation then succeeds.
  void* big = ElkAlloc(5000);
  EXPECT_NE(big, nullptr);
  EXPECT_EQ(g_failures, 1);
  EXPECT_FALSE(blob.IsResident());
  ElkFree(big);
  // The functions are reset with nulls before the blob is used again.
  ElkSetMemoryFunctions(nullptr, nullptr, nullptr);
  g_failAbove = SIZE_MAX;
  EXPECT_NE(blob.UseCached(), nullptr);
  CxCachedObject::SetCacheDir("");
}

TEST(CxCachedObjects, OldestAreSwappedToFilesAndReadBackOnUse) {
  TempDir dir;
  CxCachedObject::SetCacheDir(dir.Path().c_str());
  std::vector<std::unique_ptr<Blob>> blobs;
  for (int i = 0; i < 4; ++i) {
    blobs.push_back(std::make_unique<Blob>());
    ASSERT_TRUE(blobs.back()->AllocateCached(4096));
    std::memset(blobs.back()->UseCached(), 'a' + i, 4096);
  }
  blobs[3]->LockCached();
  // Object 3 is locked and object 2 was used last, so object 0 is the least recently used unlocked
  // object.
  blobs[2]->UseCached();  // newest use

  ASSERT_TRUE(CxCachedObject::ReleaseMemory(1));
  // The least recently used object went first; the trial allocation then succeeded.
  EXPECT_FALSE(blobs[0]->IsResident());
  EXPECT_TRUE(blobs[2]->IsResident());
  EXPECT_TRUE(blobs[3]->IsResident());  // locked
  const std::string swap = blobs[0]->GetSwapPath();
  ASSERT_FALSE(swap.empty());
  EXPECT_EQ(swap.rfind(dir.Path(), 0), 0u);
  EXPECT_EQ(swap.substr(swap.size() - 4), ".tmp");
  struct stat info {};
  ASSERT_EQ(::stat(swap.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 4096);
  // The swap file lies in the cache folder, ends in .tmp, holds all 4096 bytes, and only its owner
  // may read or write it (mode 0600).
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto* data = static_cast<char*>(blobs[0]->UseCached());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[0], 'a');
  EXPECT_EQ(data[4095], 'a');
  EXPECT_FALSE(std::filesystem::exists(swap));  // read back and deleted

  // Nothing unlocked and resident left after swapping all: then false.
  blobs[3]->UnlockCached();
  for (auto& blob : blobs) blob->SwapOut();
  // With every object already swapped out there is nothing to release, so ReleaseMemory returns
  // false.
  EXPECT_FALSE(CxCachedObject::ReleaseMemory(1));
  blobs.clear();
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));  // swap files go with their objects
  CxCachedObject::SetCacheDir("");
}

TEST(CxCachedObjects, LinksPlantedUnderTheSwapNamesAreNeverFollowed) {
  TempDir dir;
  CxCachedObject::SetCacheDir(dir.Path().c_str());
  Blob blob;
  ASSERT_TRUE(blob.AllocateCached(16));
  auto* data = static_cast<char*>(blob.UseCached());
  std::memset(data, 'z', 16);
  // Swap names are predictable (tick count and address): plant a link to a
  // victim under every name of the next few seconds.
  const std::string victim = dir.Write("victim.txt", "keep");
  const auto now = static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
  for (unsigned long t = now; t < now + 3000; ++t) {
    char name[64];
    // Each name joins a millisecond tick and the low 32 bits of the data address as 8-digit hex,
    // one per millisecond over three seconds.
    std::snprintf(name, sizeof name, "%08lx_%08lx.tmp", t & 0xFFFFFFFFul,
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(data) & 0xFFFFFFFFul));
    ASSERT_EQ(::symlink(victim.c_str(), (dir.Path() + name).c_str()), 0);
  }
  EXPECT_FALSE(blob.SwapOut());  // no free name: the data stays in memory
  EXPECT_TRUE(blob.IsResident());
  EXPECT_EQ(static_cast<char*>(blob.UseCached())[15], 'z');
  // The victim keeps its contents, so nothing was written through a link.
  EXPECT_EQ(dir.Read("victim.txt"), "keep");
  CxCachedObject::SetCacheDir("");
}

// A swap file that is gone (or cut short) when the data is needed again:
// said once, with the file's name, and the data comes back cleared.
TEST(CxCachedObjects, ALostSwapFileIsReportedOnceAndTheDataIsBlank) {
  const struct {
    const char* name;
    int code;
    void (*spoil)(const std::string& path);
  } cases[] = {
      {"vanished", 9, [](const std::string& path) { ::unlink(path.c_str()); }},
      {"cut short", 5, [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 10), 0); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    CxCachedObject::SetCacheDir(dir.Path().c_str());
    ErrorRecorder errors(true);
    Blob blob;
    ASSERT_TRUE(blob.AllocateCached(64));
    std::memset(blob.UseCached(), 'q', 64);
    ASSERT_TRUE(blob.SwapOut());
    const std::string path = blob.GetSwapPath();
    c.spoil(path);
    // Three uses show the loss is reported on the first use only; the block stays resident and
    // comes back cleared to zero.
    for (int use = 0; use < 3; ++use) {
      const auto* data = static_cast<const char*>(blob.UseCached());
      ASSERT_NE(data, nullptr) << c.name;
      EXPECT_EQ(data[0], 0) << c.name;
      EXPECT_EQ(data[63], 0) << c.name;
    }
    ASSERT_EQ(errors.Reports().size(), 1u) << c.name;
    EXPECT_EQ(errors.Reports()[0].code, c.code) << c.name;
    // The report text contains the swap file's path.
    EXPECT_NE(errors.Reports()[0].text.find(path), std::string::npos) << c.name;
    EXPECT_TRUE(blob.IsResident()) << c.name;
    CxCachedObject::SetCacheDir("");
  }
}

TEST(CxSystemInfo, FactsOfThisMachine) {
  CxString text;
  // For the OS class the call returns 10 and writes a name that begins with "Linux".
  EXPECT_EQ(ElkSystemInfo(kSysInfoOsClass, &text), 10);
  EXPECT_EQ(text.str().rfind("Linux", 0), 0u);
  EXPECT_GE(ElkSystemInfo(kSysInfoProcessorCount), 1);
  EXPECT_EQ(ElkSystemInfo(kSysInfoTimerResolution), 1);
  ElkSystemInfo(kSysInfoDirectXVersion, &text);
  EXPECT_EQ(text.str(), "4.09.00.0904");
  // Display library support is a setting, not a probe: it reads 0 until
  // ElkSetDisplayLibraryAvailable(true) and is switched off again for later tests.
  EXPECT_EQ(ElkSystemInfo(kSysInfoDisplayLibrary), 0);
  ElkSetDisplayLibraryAvailable(true);
  EXPECT_EQ(ElkSystemInfo(kSysInfoDisplayLibrary), 1);
  ElkSetDisplayLibraryAvailable(false);
  // An unknown selector returns 0 and leaves the text empty.
  EXPECT_EQ(ElkSystemInfo(99, &text), 0);
  EXPECT_TRUE(text.IsEmpty());
#if defined(__x86_64__)
  CxString vendor;
  // The vendor class must match the processor's vendor string for the two vendors checked; any
  // other vendor only needs a class other than unknown.
  const int vendorClass = ElkSystemInfo(kSysInfoCpuVendor, &vendor);
  EXPECT_FALSE(vendor.IsEmpty());
  EXPECT_NE(vendorClass, kCpuUnknown);
  if (vendor.str() == "GenuineIntel") {
    EXPECT_EQ(vendorClass, kCpuIntel);
  }
  if (vendor.str() == "AuthenticAMD") {
    EXPECT_EQ(vendorClass, kCpuAmd);
  }
  EXPECT_EQ(ElkSystemInfo(kSysInfoSse2), 1);  // every x86-64 processor has it
  EXPECT_EQ(ElkSystemInfo(kSysInfoMmx), 1);
#endif
}
