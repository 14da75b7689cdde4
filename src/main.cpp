// The program's entry: choose the backends from the command line and run
// the game on them. The exit code is the application's error code (0 on
// success; 0 also for a second instance, which ends at once).

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/CHeartlineApp.h"
#include "game/CommandLine.h"
#include "game/HeartlineStartup.h"
#include "game/PackCheck.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"
#include "platform/null/NullScreen.h"
#include "platform/null/NullWindow.h"
#include "platform/modules/MovieModule.h"
#include "platform/modules/PrinterModule.h"
#include "platform/modules/WindowModule.h"
#include "platform/posix/PosixClock.h"
#include "platform/posix/PosixSystem.h"

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv, argv + argc);
  CommandLine options;
  std::string error;
  if (!ParseCommandLine(words, &options, &error)) {
    std::fprintf(stderr, "heartline: %s\n%s", error.c_str(), CommandLineUsage());
    return 2;
  }
  if (options.help) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (options.checkData) return RunPackCheck(options.dataDir, &ElkRegisterMovieModule, stdout, stderr);

  HeartlineBackends backends;
  PosixSystem system("Heartline");
  backends.system = &system;
  PosixClock realClock;
  NullClock steppedClock(0x00100000u, static_cast<uint32_t>(options.fixedStepMs));
  backends.clock = options.fixedStepMs > 0 ? static_cast<CxClock*>(&steppedClock) : &realClock;
  // Movies (Bink 1, Smacker and the project's animated PNGs) decode through
  // FFmpeg, loaded when the first movie opens.
  backends.installMovieDrivers = &ElkRegisterMovieModule;

  // Headless runs (tests, scripts) use a window that exists only as a
  // message queue, the built-in printer (none), clipboard (in memory) and
  // key state (no key held), and mix sound by the clock, unheard unless it
  // is written to a file. A player's run opens the real ones, from the SDL
  // module; the printer's module loads when it is first asked.
  NullWindow nullWindow;
  NullScreen nullScreen;
  NullAudio nullAudio;
  std::unique_ptr<ElkWindowBackends> sdl;
  ModulePrinter printer;
  if (options.headless) {
    backends.window = &nullWindow;
    backends.screen = &nullScreen;
    backends.audio = &nullAudio;
    if (!options.audioOutFile.empty()) nullAudio.CaptureTo(options.audioOutFile);
  } else {
    sdl = ElkLoadWindowBackends(&error);
    if (!sdl) {
      std::fprintf(stderr, "heartline: %s\n", error.c_str());
      return 2;
    }
    backends.window = sdl->Window();
    backends.screen = sdl->Screen();
    backends.audio = sdl->Audio();
    backends.printer = &printer;
    backends.clipboard = sdl->Clipboard();
    backends.keyState = sdl->KeyState();
  }

  std::unique_ptr<HeartlineRun> run = StartHeartline(options, backends, &error);
  if (!run) {
    std::fprintf(stderr, "heartline: %s\n", error.c_str());
    return 2;
  }
  if (options.version) {
    std::printf("%s\n%s\n", run->App().GetVersionText().c_str(), run->App().GetBuildDate().c_str());
    return 0;
  }
  return run->Run(words);
}
