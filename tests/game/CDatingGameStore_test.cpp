// The profile store survives a kill at any moment, a full disk, a failed
// rename and a file it could not read: the player's file is never lost.

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>

#include "core/CxFileSystem.h"
#include "core/CxPlainFile.h"
#include "game/CDatingGame.h"
#include "game/C_Options.h"
#include "support/TestSupport.h"

namespace {

// Mounts "<AppData>" on a fresh folder (under parent when given) for the test's life.
struct AppDataFolder {
  explicit AppDataFolder(const std::string& parent = "") : dir(parent) {
    ElkNewFileSystem("<AppData>", dir.Path().c_str());
  }
  ~AppDataFolder() { ElkRemoveFileSystem("<AppData>"); }
  TempDir dir;
};

int CountTemporaries(const std::string& folder) {
  int count = 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return -1;
  while (const dirent* entry = readdir(dir))
    if (std::string(entry->d_name).rfind("config.ini.tmp-", 0) == 0) ++count;
  closedir(dir);
  return count;
}

// Runs body in a child process and returns its exit code (−1 when it did
// not exit normally). The child never returns into the test framework.
template <typename Body>
int InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets every slot to the generation, so a torn save would show mixed ones.
void SetGeneration(CDatingGame& game, int generation) {
  for (int slot = 0; slot < CDatingGame::kPlayerCount; ++slot) {
    stPlayerProfile& p = game.Profile(slot);
    p.name = CxString::Format("G%d", slot);
    p.totalScore = generation;
    p.levelProgress[4][9] = generation % 4;
  }
}

// The store's generation: every slot must agree. −1 when the file is not
// a whole store.
int GenerationOf(const std::string& text, std::string* why) {
  C_Options store;
  store.LoadFromText(text.data(), text.size());
  std::string names;
  for (CxOptionSection* section : store.Sections()) names += section->GetName().str();
  std::string expected;
  for (int slot = 0; slot < CDatingGame::kPlayerCount; ++slot)
    expected += CxString::Format("[PLAYER_%03d]", slot).str();
  expected += "[GLOBAL]";
  if (names != expected) {
    *why = "sections " + names;
    return -1;
  }
  const int generation = store.GetInt("PLAYER_000", "TotalScore", -1);
  for (int slot = 0; slot < CDatingGame::kPlayerCount; ++slot) {
    const CxString section = CxString::Format("PLAYER_%03d", slot);
    if (store.GetInt(section, "TotalScore", -1) != generation ||
        store.GetInt(section, "LevelProg5_10", -1) != generation % 4 ||
        store.GetInt(section, "FinishedMatchTutorial", -1) != 0) {
      *why = "slot " + std::to_string(slot) + " differs";
      return -1;
    }
  }
  return generation;
}

}  // namespace

TEST(ProfileStore, SurvivesBeingKilledAtAnyMoment) {
  // In memory where there is such a folder: a kill cannot land while a
  // disk flush holds the process, so it lands anywhere in the save, and
  // the two hundred of them take a few seconds instead of a minute.
  AppDataFolder folder(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
  const std::string config = folder.dir.File("config.ini");
  // A save's length on this build (the sanitizers make it many times
  // longer): the kills spread over a few saves whatever the build.
  useconds_t saveLength = 0;
  {
    CDatingGame game;
    game.LoadProfiles();
    SetGeneration(game, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(game.SaveAll(), 0);
    saveLength = static_cast<useconds_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 5);
  }
  const useconds_t killWindow = std::max<useconds_t>(6000, 3 * saveLength);
  std::mt19937 random(20080317);
  int generation = 0;
  int advanced = 0;
  for (int kill = 0; kill < 200; ++kill) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // Carries on from what it finds, as the game does at start-up.
      CDatingGame game;
      game.LoadProfiles();
      if (write(ready[1], "r", 1) != 1) _exit(1);
      for (int next = game.Profile(0).totalScore + 1;; ++next) {
        SetGeneration(game, next);
        game.SaveAll();
      }
    }
    // The kill lands at a random moment of the saving loop.
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    close(ready[1]);
    usleep(std::uniform_int_distribution<useconds_t>(0, killWindow)(random));
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(started) << "kill " << kill;

    if (!ElkFileExists(config.c_str())) {
      ASSERT_EQ(generation, 0) << "the store vanished after kill " << kill;
      continue;
    }
    std::string why;
    const int now = GenerationOf(folder.dir.Read("config.ini"), &why);
    ASSERT_GE(now, 0) << "kill " << kill << ": " << why;
    ASSERT_GE(now, generation) << "kill " << kill;
    if (now > generation) ++advanced;
    generation = now;
    ASSERT_LE(CountTemporaries(folder.dir.Path()), 1) << "kill " << kill;
  }
  EXPECT_GT(advanced, 20) << "too few saves finished to tell anything";

  // The next save removes what a killed one left.
  CDatingGame game;
  game.LoadProfiles();
  EXPECT_EQ(game.Profile(9).totalScore, generation);
  ASSERT_EQ(game.SaveAll(), 0);
  EXPECT_EQ(CountTemporaries(folder.dir.Path()), 0);
}

// ---------------------------------------------------------------------------
// Failed writes keep the old file and the records

namespace {

int g_renameCalls = 0;
int FailingRename(const char*, const char*) {
  ++g_renameCalls;
  errno = EIO;
  return -1;
}

enum class Failure { kFileSizeLimit, kRename };

struct WriteFailureCase {
  const char* name;
  Failure failure;
  rlim_t fileSizeLimit;  // bytes a file may grow to
};

}  // namespace

class FailedSaves : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(FailedSaves, KeepTheOldFileByteForByteAndReportThePath) {
  const WriteFailureCase& c = GetParam();
  AppDataFolder folder;
  {
    CDatingGame game;
    game.LoadProfiles();
    game.Profile(0).name = "Old";
    ASSERT_EQ(game.SaveAll(), 0);
  }
  const std::string old = folder.dir.Read("config.ini");
  ASSERT_GT(old.size(), 1000u);

  // A child, because a file size limit holds for root as well and stays
  // with the process.
  const int result = InChild([&] {
    ErrorRecorder errors(true);
    CDatingGame game;
    game.LoadProfiles();
    game.Profile(0).name = "New";
    if (c.failure == Failure::kFileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = c.fileSizeLimit;
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    } else {
      ElkSetRenameFunction(&FailingRename);
    }
    if (game.SaveAll() == 0) return 1;
    if (folder.dir.Read("config.ini") != old) return 2;
    if (errors.Reports().size() != 1 || errors.Reports()[0].text.find("config.ini") == std::string::npos) return 3;
    if (CountTemporaries(folder.dir.Path()) != 0) return 4;
    if (c.failure == Failure::kRename && g_renameCalls != 1) return 5;
    // Once the cause is gone the records still in memory are saved.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    ElkSetRenameFunction(nullptr);
    if (game.SaveAll() != 0) return 6;
    return 0;
  });
  EXPECT_EQ(result, 0);
  const std::string now = folder.dir.Read("config.ini");
  EXPECT_NE(now.find("PlayerName=New\n"), std::string::npos);
  EXPECT_EQ(CountTemporaries(folder.dir.Path()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSaves,
                         testing::Values(WriteFailureCase{"AtByteZero", Failure::kFileSizeLimit, 0},
                                         WriteFailureCase{"MidFile", Failure::kFileSizeLimit, 1000},
                                         WriteFailureCase{"AtTheRename", Failure::kRename, 0}),
                         [](const testing::TestParamInfo<WriteFailureCase>& info) { return info.param.name; });

TEST(ProfileStore, AStoreUnreadableAtStartUpIsNeverOverwritten) {
  AppDataFolder folder;
  const std::string mine = "[PLAYER_000]\nPlayerName=Mine\nTotalScore=777\n";
  folder.dir.Write("config.ini", mine);
  const int result = InChild([&] {
    ErrorRecorder errors(true);
    CDatingGame game;
    // The sanitizers check a call's object type through a pipe the first
    // time they meet it; with no descriptor left that check would fail, so
    // the store is read once while descriptors remain.
    CDatingGame().LoadProfiles();
    // No file descriptor left: the read fails although the file is there.
    const int probe = dup(0);
    close(probe);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t normal = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(probe);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    const int code = game.LoadProfiles();
    limit.rlim_cur = normal;
    setrlimit(RLIMIT_NOFILE, &limit);
    if (code == 0 || code == 9) return 1;
    if (game.IsLoaded()) return 2;
    if (!errors.Saw(code)) return 3;
    // Later saves (a level's end, shutting down) must not write the empty
    // records over the player's file, although it reads fine by now.
    if (game.SaveAll() == 0) return 4;
    if (game.SaveAll() == 0) return 4;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(folder.dir.Read("config.ini"), mine);
}
