// What a headless start-up maps: the game, run on the built pack and held
// at the main menu, has loaded none of the backends it loads on first use
// (FFmpeg for movies, CUPS for printing, SDL for a window).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace {

// The shared libraries a process has mapped, by file name.
std::set<std::string> MappedLibraries(pid_t pid) {
  std::set<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string name = line.substr(slash + 1);
    if (name.find(".so") != std::string::npos) libraries.insert(name);
  }
  return libraries;
}

// The game started in the background, headless on the built pack, with a
// frame limit far beyond the test's life; killed with the object.
class BackgroundRun {
public:
  explicit BackgroundRun(const TempDir& home) : m_home(home) {
    m_pid = fork();
    if (m_pid != 0) return;
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    if (chdir(home.Path().c_str()) != 0 || !freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
      _exit(126);
    alarm(120);
    execl(HEARTLINE_EXE, HEARTLINE_EXE, "--data", HEARTLINE_CONTENT_DIR, "--headless", "--fixed-step", "16", "--frames",
          "50000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  ~BackgroundRun() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }

  pid_t Pid() const { return m_pid; }
  bool Alive() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }
  /// Waits until the game log holds fragment; false when the run ended or
  /// a minute passed first.
  bool WaitForLog(const std::string& fragment) const {
    for (int i = 0; i < 600 && Alive(); ++i) {
      std::ifstream log(m_home.File("dating.log"));
      std::stringstream text;
      text << log.rdbuf();
      if (text.str().find(fragment) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

private:
  const TempDir& m_home;
  pid_t m_pid = -1;
};

TEST(StartUp, AHeadlessRunAtTheMainMenuMapsAtMostFortyLibrariesAndNoLazyBackend) {
  TempDir home;
  BackgroundRun run(home);
  ASSERT_GT(run.Pid(), 0);
  // The performance index is measured just before the first room opens;
  // the main menu is the first room and the run then stays on it.
  ASSERT_TRUE(run.WaitForLog("PerformanceIndex"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(run.Alive());
  const std::set<std::string> libraries = MappedLibraries(run.Pid());
  std::string listed;
  for (const std::string& name : libraries) listed += name + " ";
  EXPECT_LE(libraries.size(), 40u) << listed;
  EXPECT_GE(libraries.size(), 3u) << listed;  // the reading itself worked
  for (const char* lazy : {"libavcodec", "libavformat", "libcups", "libSDL2", "heartline_"})
    for (const std::string& name : libraries) EXPECT_EQ(name.find(lazy), std::string::npos) << name;
}

}  // namespace
