// Making folders through the system services: the posix backend and the
// null one (whose folders are real folders under the test's root) agree.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "base/CxSystemPort.h"
#include "platform/null/NullSystem.h"
#include "platform/posix/PosixSystem.h"
#include "support/TestSupport.h"

namespace {

int ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

}  // namespace

struct MakeDirectoryCase {
  const char* name;
  const char* before;  // a file made first ("dir/" for a folder), or nullptr
  const char* path;
  bool made;
  const char* reason;  // the start of the reason when not made
  int mode;            // the folder's mode afterwards (−1: none)
};

class MakeDirectory : public testing::TestWithParam<std::tuple<MakeDirectoryCase, bool>> {};

TEST_P(MakeDirectory, MakesOneFolderForTheUserAlone) {
  const auto& [c, posix] = GetParam();
  // A usual umask must not loosen or tighten what is asked for.
  const mode_t umaskBefore = umask(022);
  TempDir dir;
  if (c.before) dir.Write(c.before, "x");
  std::unique_ptr<CxSystemPort> port;
  if (posix) {
    port = std::make_unique<PosixSystem>("Heartline");
  } else {
    port = std::make_unique<NullSystem>(dir.Path());
  }
  std::string reason;
  const bool made = port->MakeDirectory(dir.File(c.path).c_str(), 0700, &reason);
  umask(umaskBefore);
  EXPECT_EQ(made, c.made);
  EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  EXPECT_EQ(ModeOf(dir.File(c.path)), c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MakeDirectory,
    testing::Combine(
        testing::Values(MakeDirectoryCase{"Missing", nullptr, "saves/", true, "", 0700},
                        MakeDirectoryCase{"WithoutTrailingSlash", nullptr, "saves", true, "", 0700},
                        MakeDirectoryCase{"AlreadyAFolderIsLeftAsItIs", "saves/keep.txt", "saves/", true, "", 0755},
                        MakeDirectoryCase{"AFileInTheWay", "saves", "saves", false, "File exists", 0644},
                        MakeDirectoryCase{"ParentMissing", nullptr, "a/b/", false, "No such file or directory", -1}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<MakeDirectoryCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Posix" : "Null");
    });

TEST(NullSystemFolders, ATestCanMakeMissingFoldersFailAndSeeWhichWereMade) {
  TempDir dir;
  NullSystem system(dir.Path());
  std::string reason;
  EXPECT_TRUE(system.MakeDirectory(dir.File("one").c_str(), 0700, &reason));
  system.SetMakeDirectoryFailure("Disk quota exceeded");
  EXPECT_TRUE(system.MakeDirectory(dir.File("one").c_str(), 0700, &reason));  // exists: nothing to make
  EXPECT_FALSE(system.MakeDirectory(dir.File("two").c_str(), 0700, &reason));
  EXPECT_EQ(reason, "Disk quota exceeded");
  EXPECT_EQ(system.MadeDirectories(), std::vector<std::string>{dir.File("one")});
}
