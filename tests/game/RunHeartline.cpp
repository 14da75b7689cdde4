/*
 * Forks a child that points its XDG runtime, config and data homes and its working folder at the
 * test's folder, sends its standard error to stderr.txt there and execs the game; the parent
 * waits, reads that file back and returns the exit code.
 */
#include "game/RunHeartline.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int RunHeartline(const std::vector<std::string>& args, const TempDir& home, std::string* errors,
                 const std::vector<std::string>& env, unsigned timeoutSeconds) {
  const std::string errorFile = home.File("stderr.txt");
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
    for (const std::string& setting : env) {
      const size_t equals = setting.find('=');
      // These are applied after the XDG defaults, so an entry such as XDG_DATA_HOME overrides
      // them; entries without '=' are skipped.
      if (equals != std::string::npos) setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    // The game log ("<default>dating.log") lands in the current folder.
    if (chdir(home.Path().c_str()) != 0) _exit(126);
    std::string exe = HEARTLINE_EXE;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(errorFile.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout)) _exit(126);
    // A run that waits for a player who is not there must not hold the suite.
    alarm(timeoutSeconds);
    execv(exe.c_str(), argv.data());
    // Only reached when execv fails, giving 127, distinct from the 126 of a failed setup.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (errors) *errors = home.Read("stderr.txt");
  // A pending alarm survives execv, so a timed-out run dies by SIGALRM and returns -1 here.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
