#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/sdl/IdlePacer.h"

namespace {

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
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlWindow window;
  ASSERT_TRUE(window.IsVideoAvailable());
  CxWindowDesc desc;
  desc.title = "pacing";
  desc.clientRect = CxRect::FromSize(0, 0, 64, 48);
  ASSERT_TRUE(window.Create(desc));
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

}  // namespace
