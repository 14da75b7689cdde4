// Presenting to a real window: our screen (the SDL screen port with the
// cursor merged into the copied rectangles) against SDL updating the same
// rectangles of its window surface, both with SDL's framebuffer
// acceleration off as the game runs. Needs a display (make bench starts
// Xvfb when it is installed); without one it says so and measures nothing.
// Names are present/<impl>/<rectangles>; items are frames, timed on the
// wall clock: the display server does much of the work in its own process.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "graphics/CxCursorManager.h"
#include "graphics/CxScreenPort.h"
#include "graphics/CxScreenSurface.h"
#include "platform/sdl/SdlScreen.h"
#include "platform/sdl/SdlWindow.h"
#include "support/FloorScene.h"

namespace {

constexpr int kW = FloorScene::kWidth;
constexpr int kH = FloorScene::kHeight;

struct Window {
  SdlWindow window;
  SdlScreen port{&window};
  std::unique_ptr<CxScreenSurface> screen;
  bool ok = false;

  Window() {
    CxWindowDesc desc;
    desc.title = "present bench";
    desc.clientRect = CxRect::FromSize(0, 0, kW, kH);
    if (!window.Create(desc)) return;
    window.Show(CxWindowPort::kShow);
    window.SetIdleInterval(0);
    ElkSetScreenPort(&port);
    screen = ElkCreateWindowedScreen(kW, kH, 32);
    if (!screen) return;
    CxCursorManager::SetUp(true, 32, 0);
    CxCursorManager::SetMousePosition(CxPoint{400, 300});
    FloorScene scene;
    scene.DrawDirect(screen->GetSurface(), CxRect::FromSize(0, 0, kW, kH));
    screen->Present(nullptr);
    CxMessage message;
    while (window.PollOne(&message)) {}
    ok = true;
  }
  ~Window() {
    screen.reset();
    CxCursorManager::ShutDown();
    ElkSetScreenPort(nullptr);
    window.Destroy();
  }
};

Window* g_window = nullptr;

std::vector<CxRect> Rects(int kind) {
  if (kind == 0) return {CxRect::FromSize(0, 0, kW, kH)};
  if (kind == 2) return {};
  std::vector<CxRect> rects;
  for (int i = 0; i < 20; ++i) rects.push_back(CxRect::FromSize((i % 7) * 110, (i / 7) * 200 + (i % 2) * 60, 96, 96));
  return rects;
}

// Where the cursor stands in frame n: it moves every frame.
CxPoint CursorAt(int n) { return CxPoint{400 + (n % 2) * 7, 300 + (n % 2) * 3}; }

void PresentOwn(benchmark::State& state, int kind) {
  const std::vector<CxRect> rects = Rects(kind);
  int n = 0;
  for (auto _ : state) {
    if (kind == 2) CxCursorManager::SetMousePosition(CursorAt(++n));
    g_window->screen->Present(kind == 0 ? nullptr : &rects);
  }
  state.SetItemsProcessed(state.iterations());
}

void PresentSdl(benchmark::State& state, int kind) {
  SDL_Window* window = g_window->window.GetSdlWindow();
  std::vector<SDL_Rect> rects;
  for (const CxRect& r : Rects(kind)) rects.push_back(SDL_Rect{r.left, r.top, r.Width(), r.Height()});
  int n = 0;
  for (auto _ : state) {
    if (kind == 2) {
      // The cursor's old and new rectangles.
      const CxPoint was = CursorAt(n), now = CursorAt(++n);
      rects = {SDL_Rect{was.x, was.y, 32, 32}, SDL_Rect{now.x, now.y, 32, 32}};
    }
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "present bench: no display (DISPLAY is unset), skipped; make bench runs it under Xvfb\n");
    return 0;
  }
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Window window;
  if (!window.ok) {
    std::fprintf(stderr, "present bench: no window on display %s (%s), skipped\n", display, SDL_GetError());
    return 0;
  }
  g_window = &window;
  const char* names[] = {"full", "20_rects_96", "cursor_only"};
  for (int kind = 0; kind < 3; ++kind) {
    benchmark::RegisterBenchmark((std::string("present/own_screen/") + names[kind]).c_str(),
                                 [kind](benchmark::State& s) { PresentOwn(s, kind); })
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("present/sdl_window_surface/") + names[kind]).c_str(),
                                 [kind](benchmark::State& s) { PresentSdl(s, kind); })
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
