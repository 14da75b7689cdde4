/*
 * Checks the argument parser on word lists, then starts the built executable in a child process to
 * check its exit codes and its single-instance behaviour. Parser tests fill a CommandLine and read
 * its fields, and every refused list must also leave an error message. RunExe forks, points the
 * child's XDG runtime, config and data folders at a temporary directory and silences its output.
 * It then either waits for the exit code or hands back the process id so the test can run the
 * child in the background.
 */
#include "game/CommandLine.h"
#include "game/GameFixtures.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/TestSupport.h"

// --set may repeat; each setting is split at its '=' into a "Section/Key" name and a value that
// keeps its spaces. Checking the second entry confirms that repeats are kept in order.
TEST(CommandLine, ParsesEveryWord) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"heartline", "--data", "d", "--options", "o.ini", "--set", "Engine/MaxErrorCount=5",
                                "--set", "Engine.Window/Rect=0, 0, 9, 9", "--headless", "--frames", "12",
                                "--fixed-step", "16"},
                               &line, &error))
      << error;
  EXPECT_EQ(line.dataDir, "d");
  EXPECT_EQ(line.optionsFile, "o.ini");
  ASSERT_EQ(line.settings.size(), 2u);
  EXPECT_EQ(line.settings[1].first, "Engine.Window/Rect");
  EXPECT_EQ(line.settings[1].second, "0, 0, 9, 9");
  EXPECT_TRUE(line.headless);
  EXPECT_EQ(line.frames, 12);
  EXPECT_EQ(line.fixedStepMs, 16);
}

// --replay alone makes the run headless, while --record does not. The same CommandLine is reused,
// so headless being false shows the second parse does not keep the first one's value.
TEST(CommandLine, ReplayRunsHeadlessAndRecordingAndScreenshotsKeepTheirFiles) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"heartline", "--replay", "run.replay", "--screenshot", "shot.png"}, &line, &error))
      << error;
  EXPECT_EQ(line.replayFile, "run.replay");
  EXPECT_EQ(line.screenshotFile, "shot.png");
  EXPECT_TRUE(line.headless);
  ASSERT_TRUE(ParseCommandLine({"heartline", "--record", "run.replay"}, &line, &error)) << error;
  EXPECT_EQ(line.recordFile, "run.replay");
  EXPECT_FALSE(line.headless);  // a player's run with a window may be recorded
}

TEST(CommandLine, CheckDataTakesTheDataFolder) {
  CommandLine line;
  std::string error;
  ASSERT_TRUE(ParseCommandLine({"heartline", "--check-data", "--data", "pack"}, &line, &error)) << error;
  EXPECT_TRUE(line.checkData);
  EXPECT_EQ(line.dataDir, "pack");
  EXPECT_FALSE(ParseCommandLine({"heartline", "--check-data"}, &line, &error));
  EXPECT_EQ(error, "--check-data needs --data DIR, the folder to check");
}

// Each list fails for one reason: an unknown flag, a flag missing its argument, zero or
// non-numeric frames, a setting without '=' or with an empty section, a negative step, record
// together with replay, an empty screenshot name, or check-data without a data folder.
TEST(CommandLine, RefusesWhatItDoesNotUnderstand) {
  const std::vector<std::vector<std::string>> bad = {
      {"heartline", "--bogus"},       {"heartline", "--data"},          {"heartline", "--frames", "0"},
      {"heartline", "--frames", "x"}, {"heartline", "--set", "NoKey"},  {"heartline", "--set", "/Key=1"},
      {"heartline", "--fixed-step", "-5"},
      {"heartline", "--record", "a.replay", "--replay", "b.replay"},
      {"heartline", "--screenshot", ""},
      {"heartline", "--replay"},
      {"heartline", "--check-data"},
  };
  for (const auto& words : bad) {
    CommandLine line;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(words, &line, &error)) << words.back();
    EXPECT_FALSE(error.empty());
  }
}

// The real executable, run as a player would start it.
namespace {

// In the child, _exit(127) is reached only if execv could not start the executable. The parent
// returns -1 when the child did not exit normally, for instance when a signal killed it.
int RunExe(const std::vector<std::string>& args, const std::string& runtimeDir, pid_t* background = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", runtimeDir.c_str(), 1);
    setenv("XDG_DATA_HOME", runtimeDir.c_str(), 1);
    std::vector<char*> argv;
    std::string exe = HEARTLINE_EXE;
    argv.push_back(exe.data());
    // execv needs writable char pointers, so the arguments are copied into strings that live until
    // the call.
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stderr);
    freopen("/dev/null", "w", stdout);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  if (background) {
    *background = pid;
    return 0;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// A bad flag exits with 2, and --version and --help exit with 0 with no game data in the folder.
// The headless run needs the data written first and ends by itself after 20 frames.
TEST(Executable, ExitCodesForFlagsAndHeadlessRuns) {
  TempDir dir;
  EXPECT_EQ(RunExe({"--bogus"}, dir.Path()), 2);
  EXPECT_EQ(RunExe({"--version"}, dir.Path()), 0);
  EXPECT_EQ(RunExe({"--help"}, dir.Path()), 0);
  WriteGameData(dir);  // the data every run needs
  EXPECT_EQ(RunExe({"--headless", "--frames", "20", "--fixed-step", "16", "--options", dir.File("h.ini"), "--data",
                    dir.Path()},
                   dir.Path()),
            0);
}

// The first instance has no --frames, so it runs until it is killed. The test polls its lock file
// up to 200 times, 10 ms apart, waits 100 ms more, and then starts a second instance with no data
// folder, which must exit 0 within 20 seconds.
TEST(Executable, SecondInstanceEndsAtOnceWithZeroWhileTheFirstRuns) {
  TempDir dir;
  WriteGameData(dir);  // the data every run needs
  pid_t first = 0;
  RunExe({"--headless", "--options", dir.File("a.ini"), "--data", dir.Path()}, dir.Path(), &first);
  // Wait until the first instance holds its lock.
  const std::string lock = dir.File("Heartline.lock");
  for (int i = 0; i < 200 && access(lock.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunExe({"--headless", "--options", dir.File("b.ini")}, dir.Path()), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child still runs, so this shows the second start did
  // not end the first.
  EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first instance must still be running";
  kill(first, SIGTERM);
  waitpid(first, &status, 0);

  // Once the first has ended, a new instance runs normally.
  EXPECT_EQ(RunExe({"--headless", "--frames", "5", "--options", dir.File("c.ini"), "--data", dir.Path()}, dir.Path()), 0);
}
