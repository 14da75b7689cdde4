/*
 * Checks ElkWriteFileAtomic, which replaces a file's contents through a temporary file and a
 * rename. The tests cover clearing temporaries left by a killed write of the same file, a rename
 * that fails, and a target given without a folder. ElkSetRenameFunction swaps in the failing
 * rename for one test, and nullptr puts the system's rename back.
 */
#include "core/CxPlainFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

// Fails the way a rename across file systems does: errno EXDEV and -1.
int FailingRename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

TEST(AtomicWrite, RemovesTheTemporariesAKilledWriteOfTheSameFileLeft) {
  TempDir dir;
  dir.Write("store.ini", "old");
  // What a killed write leaves, and look-alikes that belong to others.
  for (const char* name : {"store.ini.tmp-Ab3xYz", "store.ini.tmp-000000"}) dir.Write(name, "left");
  // Each name differs from a leftover in one way: five or seven characters after "tmp-", another
  // base name, a '.' among the six, or a base name with a prefix.
  for (const char* name : {"store.ini.tmp-Ab3xY", "store.ini.tmp-Ab3xYz7", "other.ini.tmp-Ab3xYz", "store.ini.tmp-Ab.xYz",
                           "xstore.ini.tmp-Ab3xYz"})
    dir.Write(name, "keep");
  // The write succeeds and removes only the two leftovers, which are "store.ini.tmp-" followed by
  // six letters or digits.
  ASSERT_EQ(ElkWriteFileAtomic(dir.File("store.ini").c_str(), "new", 3), 0);
  EXPECT_EQ(dir.Read("store.ini"), "new");
  EXPECT_FALSE(Exists(dir.File("store.ini.tmp-Ab3xYz")));
  EXPECT_FALSE(Exists(dir.File("store.ini.tmp-000000")));
  for (const char* name : {"store.ini.tmp-Ab3xY", "store.ini.tmp-Ab3xYz7", "other.ini.tmp-Ab3xYz", "store.ini.tmp-Ab.xYz",
                           "xstore.ini.tmp-Ab3xYz"})
    EXPECT_EQ(dir.Read(name), "keep") << name;
}

TEST(AtomicWrite, AFailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir dir;
  dir.Write("store.ini", "old bytes");
  ElkSetRenameFunction(&FailingRename);
  // The failed rename gives 6 and leaves the old contents in place.
  EXPECT_EQ(ElkWriteFileAtomic(dir.File("store.ini").c_str(), "new", 3), 6);
  ElkSetRenameFunction(nullptr);
  EXPECT_EQ(dir.Read("store.ini"), "old bytes");
  int entries = 0;
  // Counts regular files only; a count of 1 means the temporary was removed and store.ini is all
  // that is left.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
  // The system's rename is back.
  EXPECT_EQ(ElkWriteFileAtomic(dir.File("store.ini").c_str(), "new", 3), 0);
  EXPECT_EQ(dir.Read("store.ini"), "new");
}

TEST(AtomicWrite, ABareNameIsWrittenInTheCurrentFolder) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  // Works in the temporary folder so the bare name resolves there; the old folder is restored
  // before the checks.
  std::filesystem::current_path(dir.Path());
  // A leftover next to a bare name is found in the current folder and removed too.
  dir.Write("bare.ini.tmp-zzzzzz", "left");
  EXPECT_EQ(ElkWriteFileAtomic("bare.ini", "x", 1), 0);
  std::filesystem::current_path(previous);
  EXPECT_EQ(dir.Read("bare.ini"), "x");
  EXPECT_FALSE(Exists(dir.File("bare.ini.tmp-zzzzzz")));
}
