// One main-loop iteration of the real application on the null platform:
// at the main menu of the built pack, and on a room-sized floor (the busy
// scene of the scene benchmarks) where twenty objects move every frame.
// This is the per-frame cost the bot's season run and every headless test
// pay. Names are frame/headless/<where>; items are frames.
// Usage: frame_bench [--data DIR] [benchmark flags]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CxGameWindow.h"
#include "base/CxMainLoopHook.h"
#include "game/CHeartlineApp.h"
#include "game/CommandLine.h"
#include "game/HeartlineStartup.h"
#include "platform/modules/MovieModule.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"
#include "platform/null/NullScreen.h"
#include "platform/null/NullWindow.h"
#include "platform/posix/PosixSystem.h"
#include "support/FloorScene.h"

namespace {

CHeartlineApp* g_app = nullptr;

void AtMainMenu(benchmark::State& state) {
  for (auto _ : state) g_app->RunIteration();
  state.SetItemsProcessed(state.iterations());
}

void OnFloor(benchmark::State& state) {
  CxGameWindow* room = g_app->GetCurrentRoom();
  if (room) room->Hide();
  {
    FloorScene scene;
    scene.Attach();
    g_app->RunIteration();
    int frame = 0;
    for (auto _ : state) {
      scene.Move(++frame);
      g_app->RunIteration();
    }
  }
  if (room) room->Show();
  g_app->RunIteration();
  state.SetItemsProcessed(state.iterations());
}

// Runs the benchmarks from inside the game's own main loop once the main
// menu is up, then ends the run.
class BenchAtMainMenu : public CxMainLoopHook {
public:
  void OnMainLoop() override {
    if (m_busy || m_done) return;
    CxGameWindow* room = g_app->GetCurrentRoom();
    if (!room || std::strcmp(room->GetName().c_str(), "MainMenu") != 0 || ++m_frames < 10) return;
    m_busy = true;
    benchmark::RunSpecifiedBenchmarks();
    m_busy = false;
    m_done = true;
    g_app->RequestQuit();
  }
  bool Done() const { return m_done; }

private:
  bool m_busy = false;
  bool m_done = false;
  int m_frames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string data = HEARTLINE_CONTENT_DIR;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--data") == 0) data = argv[i + 1];

  // The run's own settings and profiles live in a folder of its own.
  char home[] = "/tmp/elk-frame-bench.XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("XDG_RUNTIME_DIR", home, 1);
  setenv("XDG_CONFIG_HOME", home, 1);
  setenv("XDG_DATA_HOME", home, 1);
  // The game log lands in the current folder: the run's own, not the caller's.
  char* absolute = realpath(data.c_str(), nullptr);
  if (absolute) {
    data = absolute;
    std::free(absolute);
  }
  if (chdir(home) != 0) return 1;

  CommandLine options;
  options.dataDir = data;
  options.headless = true;
  options.fixedStepMs = 16;
  HeartlineBackends backends;
  PosixSystem system("Heartline");
  NullClock clock(0x00100000u, 16);
  NullWindow window;
  NullScreen screen;
  NullAudio audio;
  backends.system = &system;
  backends.clock = &clock;
  backends.window = &window;
  backends.screen = &screen;
  backends.audio = &audio;
  backends.installMovieDrivers = &ElkRegisterMovieModule;
  std::string error;
  std::unique_ptr<HeartlineRun> run = StartHeartline(options, backends, &error);
  if (!run) {
    std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
    return 1;
  }
  g_app = &run->App();
  benchmark::RegisterBenchmark("frame/headless/main_menu", AtMainMenu);
  benchmark::RegisterBenchmark("frame/headless/floor_fixture", OnFloor);
  BenchAtMainMenu bench;
  run->Run({"heartline"});
  run.reset();
  benchmark::Shutdown();
  std::string clean = std::string("rm -rf '") + home + "'";
  if (std::system(clean.c_str()) != 0) return 1;
  if (!bench.Done()) {
    std::fprintf(stderr, "frame_bench: the main menu never came up\n");
    return 1;
  }
  return 0;
}
