#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>

#include "graphics/CxDrawSurface.h"
#include "platform/sdl/IdlePacer.h"
#include "platform/sdl/SdlScreen.h"

namespace {

// A window on SDL's dummy video driver (no display needed).
void CreateDummyWindow(SdlWindow& window, const char* title, int width, int height) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_TRUE(window.IsVideoAvailable());
  CxWindowDesc desc;
  desc.title = title;
  desc.clientRect = CxRect::FromSize(0, 0, width, height);
  ASSERT_TRUE(window.Create(desc));
}

TEST(IdlePacer, WaitsOnlyForTheRestOfTheIntervalSinceTheLastIdleIteration) {
  IdlePacer pacer;
  pacer.SetInterval(16);
  EXPECT_EQ(pacer.WaitAt(100), 0u);  // nothing to pace before the first idle iteration
  pacer.MarkIdle(100);
  struct Case {
    uint32_t now, wait;
  };
  for (const Case& c : {Case{100, 16}, Case{108, 8}, Case{115, 1}, Case{116, 0}, Case{400, 0}})
    EXPECT_EQ(pacer.WaitAt(c.now), c.wait) << c.now;

  pacer.MarkIdle(0xFFFFFFF8u);  // the tick counter rolls over after 49 days
  EXPECT_EQ(pacer.WaitAt(0x00000002u), 6u);

  pacer.SetInterval(0);
  EXPECT_EQ(pacer.WaitAt(0xFFFFFFF8u), 0u);
}

TEST(IdlePacer, TheIntervalFollowsTheDisplayRefresh) {
  struct Case {
    int hertz;
    uint32_t ms;
  };
  for (const Case& c : {Case{60, 16}, Case{144, 6}, Case{0, 16}, Case{-1, 16}, Case{100000, 1}})
    EXPECT_EQ(IdlePacer::IntervalForRefresh(c.hertz), c.ms) << c.hertz;
}

TEST(SdlWindowPacing, InputArrivingWhileIdleEndsTheWaitAtOnce) {
  SdlWindow window;
  ASSERT_NO_FATAL_FAILURE(CreateDummyWindow(window, "pacing", 64, 48));
  EXPECT_GT(window.GetIdleInterval(), 0u);

  CxMessage message;
  while (window.PollOne(&message)) {
  }  // what creating the window queued; the last call was an idle one
  // A wait this long would outlast the test's time limit: only the event
  // pushed meanwhile can end it.
  window.SetIdleInterval(600000);
  std::thread later([] {
    SDL_Delay(50);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const bool got = window.PollOne(&message);
  later.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(message.kind, CxMessage::Close);
  window.Destroy();
}

// The window surface's colour at (x, y) as 0xRRGGBB.
uint32_t SurfaceColour(SDL_Window* window, int x, int y) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || x >= surface->w || y >= surface->h) return 0xDEADBEEF;
  uint32_t pixel = 0;
  std::memcpy(&pixel, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
              surface->format->BytesPerPixel);
  uint8_t r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, surface->format, &r, &g, &b);
  return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

TEST(SdlScreenPresent, AWindowShowsTheBufferOneToOne) {
  SdlWindow window;
  ASSERT_NO_FATAL_FAILURE(CreateDummyWindow(window, "present", 200, 150));

  // A 200×150 buffer: red, with a green square at (100, 75)–(109, 84).
  CxDrawSurface back;
  ASSERT_EQ(back.Create(200, 150, 32), 0);
  back.FillRectColor(CxRect::FromSize(0, 0, 200, 150), 0xFFFF0000u);
  back.FillRectColor(CxRect::FromSize(100, 75, 10, 10), 0xFF00FF00u);
  const CxRect all = CxRect::FromSize(0, 0, 200, 150);

  SdlScreen screen(&window);
  ASSERT_TRUE(screen.Open(200, 150, 32, false));
  screen.Present(back, &all, 1);
  EXPECT_EQ(SurfaceColour(window.GetSdlWindow(), 10, 10), 0xFF0000u);
  EXPECT_EQ(SurfaceColour(window.GetSdlWindow(), 105, 80), 0x00FF00u);
  EXPECT_EQ(screen.WindowToBuffer(CxPoint{105, 80}).x, 105);
  screen.Close();

  window.Destroy();
}

// Rows copied straight into the window surface: every pixel inside the
// presented rectangles shows the buffer's colour whatever its alpha, and
// the rest of the window keeps what it had.
TEST(SdlScreenPresent, OnlyThePresentedRectanglesChangeAndKeepTheirColours) {
  SdlWindow window;
  ASSERT_NO_FATAL_FAILURE(CreateDummyWindow(window, "present rows", 120, 90));
  CxDrawSurface back;
  ASSERT_EQ(back.Create(120, 90, 32), 0);
  back.FillRectColor(CxRect::FromSize(0, 0, 120, 90), 0xFF102030u);
  SdlScreen screen(&window);
  ASSERT_TRUE(screen.Open(120, 90, 32, false));
  const CxRect all = CxRect::FromSize(0, 0, 120, 90);
  screen.Present(back, &all, 1);
  std::mt19937 rng(5);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) back.SetPixel(x, y, rng());
  const CxRect rects[] = {CxRect::FromSize(3, 4, 17, 9), CxRect::FromSize(100, 80, 40, 40), CxRect::FromSize(50, 0, 1, 90)};
  screen.Present(back, rects, 3);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      bool inside = false;
      for (const CxRect& r : rects) inside = inside || r.Contains(CxPoint{x, y});
      const uint32_t expected = inside ? back.GetPixel(x, y) & 0xFFFFFFu : 0x102030u;
      ASSERT_EQ(SurfaceColour(window.GetSdlWindow(), x, y), expected) << x << "," << y;
    }
  screen.Close();
  window.Destroy();
}

TEST(SdlScreenFullScreen, TheBufferIsLetterboxedAndPointsMapBackOntoIt) {
  // SDL's dummy display keeps a window's size in full screen, so the
  // placement is checked on its own, for desktops of other shapes.
  struct Case {
    int windowWidth, windowHeight;
    CxRect view;          // where an 800×600 buffer lands
    CxPoint window, buffer;  // a window point and the buffer pixel under it
  };
  const Case cases[] = {
      {800, 600, CxRect::FromSize(0, 0, 800, 600), {400, 300}, {400, 300}},
      {1024, 768, CxRect::FromSize(0, 0, 1024, 768), {512, 384}, {400, 300}},
      {1920, 1080, CxRect::FromSize(240, 0, 1440, 1080), {240 + 720, 540}, {400, 300}},
      {1280, 1024, CxRect::FromSize(0, 32, 1280, 960), {0, 32}, {0, 0}},
      {1920, 1080, CxRect::FromSize(240, 0, 1440, 1080), {100, 10}, {-77, 5}},  // on the black bar: outside the buffer
  };
  for (const Case& c : cases) {
    const CxRect view = SdlLetterbox(800, 600, c.windowWidth, c.windowHeight);
    EXPECT_EQ(view, c.view) << c.windowWidth << "x" << c.windowHeight;
    const CxPoint mapped = SdlViewToBuffer(view, 800, 600, c.window);
    EXPECT_EQ(mapped.x, c.buffer.x) << c.windowWidth;
    EXPECT_EQ(mapped.y, c.buffer.y) << c.windowWidth;
  }
}

}  // namespace
