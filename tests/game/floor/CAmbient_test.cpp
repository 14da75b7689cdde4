// The ambient behaviours in a running room on the manual clock: a steady
// sprite plays from Start; a random-range sprite stays hidden until its
// first delay, plays once, visible, hides at its end, and comes back no
// sooner than its minimum delay after the start of its last play.

#include "game/floor/CAmbient.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "base/CxClock.h"
#include "base/CxMainLoopHook.h"
#include "game/CBaseWindow.h"
#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "support/AppHarness.h"

namespace {

// A room with one steady and one random-range behaviour, driven as the
// menus drive the host's blink.
class AmbientRoom : public CBaseWindow {
public:
  AmbientRoom()
      : steady(this, "steady.xni", 10, 20, kTopLeft), blink(this, "blink.xni", 3000, 8000, 514, 209, kTopLeft) {}
  int OnRoomEnter() override {
    CBaseWindow::OnRoomEnter();
    enteredAt = ElkClock().Ticks();
    steady.Start();
    blink.Start();
    return m_error;
  }
  int OnRoomLeave() override {
    steady.Stop();
    blink.Stop();
    return CBaseWindow::OnRoomLeave();
  }
  void OnTick(int) override { blink.Update(); }
  CAmbient steady;
  CRandomRangeAmbient blink;
  uint32_t enteredAt = 0;
};

AmbientRoom* g_room = nullptr;

class Frames : public CxMainLoopHook {
public:
  explicit Frames(std::function<bool(int)> work) : m_work(std::move(work)) {}
  void OnMainLoop() override {
    if (!m_done && !m_work(++m_frame)) {
      m_done = true;
      CxApp::Get()->RequestQuit();
    }
  }

private:
  std::function<bool(int)> m_work;
  int m_frame = 0;
  bool m_done = false;
};

class Ambient : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("TestRoom", []() -> std::unique_ptr<CxGameWindow> {
      auto room = std::make_unique<AmbientRoom>();
      g_room = room.get();
      return room;
    });
    WriteCursors(harness.dir);
    harness.dir.Write("startup.lua", "GotoRoom('TestRoom')\n");
    harness.dir.Write("TestRoom/TestRoom.ini", "[Options]\nSize=-1, -1\n");
    // Four frames of 20 × 10 at 12 frames a second: a play of about 333 ms.
    harness.dir.Write("TestRoom/strip.png", Png32(80, 10, 0xff204080u));
    const std::string state = "[State000]\nFileName=TestRoom/strip.png\nNumFrames=4\nFrameRate=12\n";
    harness.dir.Write("TestRoom/steady.xni", "[ElkSprite]\nName=steady\nNumStates=1\n" + state);
    harness.dir.Write("TestRoom/blink.xni", "[ElkSprite]\nName=blink\nNumStates=1\n" + state);
  }

  int Run(std::function<bool(int)> work) {
    CurrentFolder here(harness.dir.Path());
    Frames frames(std::move(work));
    CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\n").c_str());
    app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
    return app.Main({"heartline"});
  }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
};

}  // namespace

TEST_F(Ambient, TheBlinkStaysHiddenForItsFirstDelayThenPlaysOnceAndHidesAtItsEnd) {
  struct Play {
    uint32_t shownAt = 0, hiddenAt = 0;
  };
  std::vector<Play> plays;
  bool steadyPlaying = true;
  bool onTop = false;
  ASSERT_EQ(Run([&](int) {
              if (!g_room || g_room->enteredAt == 0) return true;
              const uint32_t now = ElkClock().Ticks() - g_room->enteredAt;
              COrbSprite& sprite = g_room->blink.GetSprite();
              steadyPlaying =
                  steadyPlaying && g_room->steady.GetSprite().IsVisible() && g_room->steady.GetSprite().IsPlaying();
              if (sprite.IsVisible() && (plays.empty() || plays.back().hiddenAt != 0)) {
                plays.push_back(Play{now, 0});
                onTop = sprite.GetZOrder() == CAmbient::kZOrder && sprite.GetPosition().x == 514 &&
                        sprite.GetPosition().y == 209 && sprite.GetParent() == g_room;
              }
              if (!sprite.IsVisible() && !plays.empty() && plays.back().hiddenAt == 0) plays.back().hiddenAt = now;
              return now < 40000;
            }),
            0);
  EXPECT_TRUE(steadyPlaying);
  ASSERT_GE(plays.size(), 3u);
  EXPECT_TRUE(onTop);
  EXPECT_GE(plays[0].shownAt, 3000u);
  EXPECT_LE(plays[0].shownAt, 8000u + 2 * CBaseWindow::kTickMs);
  for (size_t i = 0; i < plays.size(); ++i) {
    if (plays[i].hiddenAt == 0) continue;  // still playing when the run ended
    // Four frames at 12 a second: hidden when the last one is reached.
    EXPECT_GE(plays[i].hiddenAt - plays[i].shownAt, 240u) << i;
    EXPECT_LE(plays[i].hiddenAt - plays[i].shownAt, 420u) << i;
    if (i > 0) {
      EXPECT_GE(plays[i].shownAt - plays[i - 1].shownAt, 3000u) << i;
      EXPECT_LE(plays[i].shownAt - plays[i - 1].shownAt, 8000u + 2 * CBaseWindow::kTickMs) << i;
    }
  }
}

TEST_F(Ambient, StopTakesBothSpritesOffTheRoom) {
  bool stoppedClean = false;
  ASSERT_EQ(Run([&](int) {
              if (!g_room || g_room->enteredAt == 0) return true;
              g_room->steady.Stop();
              g_room->blink.Stop();
              stoppedClean = !g_room->steady.GetSprite().GetParent() && !g_room->blink.GetSprite().GetParent() &&
                             !g_room->steady.GetSprite().IsVisible() && !g_room->blink.GetSprite().IsVisible();
              return false;
            }),
            0);
  EXPECT_TRUE(stoppedClean);
}
