// Loading the backend modules the game maps only on first use.
#include "platform/modules/ElkModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/modules/ModuleAbi.h"
#include "platform/modules/MovieModule.h"
#include "support/TestSupport.h"

namespace {

std::string Folder(const TempDir& dir) {
  std::string path = dir.Path();
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

TEST(ModuleLoading, FoldersStartBesideTheExecutableAndEndInTheBuildTree) {
  const std::vector<std::string> folders = ElkModuleFolders();
  ASSERT_GE(folders.size(), 3u);
  char exe[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::string self(exe);
  EXPECT_EQ(folders.front(), self.substr(0, self.rfind('/')));
  EXPECT_EQ(folders[1], folders.front() + "/../lib/heartline");
  EXPECT_EQ(folders.back(), ELK_TEST_MODULE_DIR);
}

TEST(ModuleLoading, OnlyProgramsInsideTheBuildTreeLookInIt) {
  const std::string build = ELK_TEST_MODULE_DIR;
  const std::string root = build.substr(0, build.rfind('/'));
  const struct {
    std::string exe;
    bool looksInBuild;
  } cases[] = {{root + "/tests", true}, {root, true}, {"/usr/games", false}, {root + "-other/tests", false}, {"", false}};
  for (const auto& c : cases) {
    const std::vector<std::string> folders = ElkModuleFoldersFor(c.exe);
    const bool looks = !folders.empty() && folders.back() == build;
    EXPECT_EQ(looks, c.looksInBuild) << c.exe;
  }
}

// Every module this build makes loads from the usual folders and hands over
// a table of this build.
TEST(ModuleLoading, EveryModuleOfTheBuildLoads) {
  const char* const modules[][2] = {{kElkMovieModuleFile, kElkMovieModuleEntry},
                                    {kElkPrinterModuleFile, kElkPrinterModuleEntry},
                                    {kElkWindowModuleFile, kElkWindowModuleEntry}};
  for (const auto& module : modules) {
    SCOPED_TRACE(module[0]);
    ElkModuleSlot slot(module[0], module[1]);
    EXPECT_FALSE(slot.IsLoaded());
    ASSERT_NE(slot.Table(), nullptr) << slot.Error();
    EXPECT_TRUE(slot.IsLoaded());
    EXPECT_EQ(slot.Error(), "");
  }
}

struct BrokenModule {
  const char* name;
  const char* bytes;  // nullptr: no file at all
  const char* entry;
  const char* says;   // the reason after "Could not load <file>: "
};

class ModuleFailures : public testing::TestWithParam<BrokenModule> {};

// A module that is missing, is no library or lacks its entry gives one clear
// message, and the slot does not try again.
TEST_P(ModuleFailures, GiveAClearMessageOnce) {
  const BrokenModule& c = GetParam();
  TempDir dir;
  if (c.bytes) dir.Write("heartline_ffmpeg.so", c.bytes);
  ElkModuleSlot slot("heartline_ffmpeg.so", c.entry, {Folder(dir)});
  EXPECT_EQ(slot.Table(), nullptr);
  const std::string says = std::string(c.says).empty() ? "not found in " + Folder(dir) : c.says;
  EXPECT_NE(slot.Error().find("Could not load heartline_ffmpeg.so: "), std::string::npos) << slot.Error();
  EXPECT_NE(slot.Error().find(says), std::string::npos) << slot.Error();
  if (c.bytes) dir.Write("heartline_ffmpeg.so", "");
  EXPECT_EQ(slot.Table(), nullptr);
  EXPECT_FALSE(slot.IsLoaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, ModuleFailures,
                         testing::Values(BrokenModule{"missing", nullptr, "ElkFfmpegModule", ""},
                                         BrokenModule{"not_a_library", "plain text", "ElkFfmpegModule",
                                                      "heartline_ffmpeg.so"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real module reached through a slot that names another entry.
TEST(ModuleLoading, AModuleWithoutItsEntryIsRefused) {
  ElkModuleSlot slot(kElkMovieModuleFile, "NoSuchEntry");
  EXPECT_EQ(slot.Table(), nullptr);
  EXPECT_EQ(slot.Error(), "Could not load heartline_ffmpeg.so: it has no entry point NoSuchEntry");
}

// A movie whose module is missing fails as a file that is no movie does:
// a driver with error 2, and the message names the module.
TEST(ModuleLoading, AMovieWithoutItsModuleFailsToOpenWithError2) {
  TempDir dir;
  ErrorRecorder errors(true);
  ElkModuleSlot slot(kElkMovieModuleFile, kElkMovieModuleEntry, {Folder(dir)});
  std::unique_ptr<CxMovieDriver> driver = ElkOpenModuleMovie(slot, ElkMovieKind::kBink, "intro.bik", 0);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->GetError(), kErrOpenFile);
  EXPECT_EQ(driver->GetFrameCount(), 0);
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_EQ(errors.Reports()[0].text, "Could not load heartline_ffmpeg.so: not found in " + Folder(dir));
}

// FFmpeg is mapped only once the first movie opens through the stand-in.
TEST(ModuleLoading, TheMovieModuleLoadsWhenTheFirstMovieOpens) {
  auto ffmpegMapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find("libavcodec") != std::string::npos;
  };
  ElkRegisterMovieModule();
  if (!ElkMovieModuleSlot().IsLoaded()) {
    EXPECT_FALSE(ffmpegMapped());
  }
  TempDir dir;
  ErrorRecorder errors(true);
  std::unique_ptr<CxMovieDriver> driver = ElkOpenMovie(dir.Write("none.bik", "not a movie").c_str(), 0);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->GetError(), kErrOpenFile);
  EXPECT_TRUE(ElkMovieModuleSlot().IsLoaded());
  EXPECT_TRUE(ffmpegMapped());
  ElkUnregisterMovieDrivers("*");
}

}  // namespace
