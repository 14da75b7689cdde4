// The main menu's kiss buttons in a running room on the manual clock: the
// rollover kiss comes 500 ms after the mouse, on sound channel 7, and the
// button picks its next kiss after every play.

#include "game/CKissButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "base/CxClock.h"
#include "base/CxMainLoopHook.h"
#include "core/CxRandom.h"
#include "game/CBaseWindow.h"
#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "game/MenuParts.h"
#include "media/CxAudioDevice.h"
#include "media/CxWave.h"
#include "platform/null/NullAudio.h"
#include "support/AppHarness.h"

namespace {

class KissRoom : public CBaseWindow {
public:
  int OnRoomLoad() override {
    CBaseWindow::OnRoomLoad();
    button = std::make_unique<CKissButton>();
    PlaceMenuButton(*button, this, "TestRoom/button.png", 2, 100, 100);
    return m_error;
  }
  int OnRoomUnload() override {
    button.reset();
    return CBaseWindow::OnRoomUnload();
  }
  std::unique_ptr<CKissButton> button;
};

KissRoom* g_room = nullptr;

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

CxMessage MouseAt(int x, int y) {
  CxMessage m;
  m.kind = CxMessage::MouseMove;
  m.x = x;
  m.y = y;
  return m;
}

}  // namespace

TEST(KissButton, KissesCome500MsAfterTheMouseOnChannel7AndEachPlayPicksTheNext) {
  AppHarness harness;
  NullAudio audio;
  ElkSetAudioDevice(&audio);
  std::optional<CxGameRoomRegistrar> registration;
  registration.emplace("TestRoom", []() -> std::unique_ptr<CxGameWindow> {
    auto room = std::make_unique<KissRoom>();
    g_room = room.get();
    return room;
  });
  harness.dir.Write("startup.lua", "GotoRoom('TestRoom')\n");
  harness.dir.Write("TestRoom/TestRoom.ini", "[Options]\nSize=-1, -1\n");
  harness.dir.Write("TestRoom/button.png", Png32(80, 20, 0xffe91e63u));
  // The decoder goes by the bytes: short WAV kisses under the MP3 names.
  for (int i = 1; i <= 5; ++i) harness.dir.Write("Common/sfx_kiss" + std::to_string(i) + ".mp3", PcmWav(1100));
  // Draws 0, 1, 2, … so each pick is told by the kiss it chose.
  int draws = 0;
  CxRandom::SetGenerator([&draws] { return draws++; });

  struct Play {
    int sound = -1;
    uint32_t after = 0;  // ms after the mouse came
    int queue = -1;
  };
  std::vector<Play> plays;
  std::vector<int> picksAfter;
  uint32_t movedAt = 0;
  uint32_t enteredAt = 0;
  bool wasOver = false;
  int lastPlaying = -1;
  int hovers = 0;
  int firstPick = -1;
  WriteCursors(harness.dir);
  CurrentFolder here(harness.dir.Path());
  Frames frames([&](int frame) {
    if (!g_room || !g_room->button) return true;
    CKissButton& button = *g_room->button;
    if (firstPick < 0) firstPick = button.GetPick();
    const uint32_t now = ElkClock().Ticks();
    int playing = -1;
    for (int i = 0; i < CKissButton::kSoundCount; ++i)
      if (button.GetKissSound(i)->IsPlaying()) playing = i;
    // The mouse is over the button from the frame it shows its hover state.
    const bool over = button.GetButtonState() == CxButton::kStateOver;
    if (over && !wasOver) enteredAt = now;
    wasOver = over;
    if (playing >= 0 && playing != lastPlaying) {
      plays.push_back(Play{playing, now - enteredAt, button.GetKissSound(playing)->GetQueue()});
      picksAfter.push_back(button.GetPick());
    }
    lastPlaying = playing;
    // In, wait a second, out, again: three visits.
    if (movedAt == 0 || now - movedAt >= 1000) {
      const bool inside = hovers % 2 == 0;
      harness.window.Push(inside ? MouseAt(120, 110) : MouseAt(400, 400));
      movedAt = now;
      ++hovers;
    }
    return hovers <= 6;
  });
  CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\n").c_str());
  app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
  EXPECT_EQ(app.Main({"heartline"}), 0);
  CxRandom::SetGenerator({});
  ElkSetAudioDevice(nullptr);

  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].sound, firstPick);
  for (size_t i = 0; i < plays.size(); ++i) {
    EXPECT_GE(plays[i].after, 500u) << i;
    EXPECT_LE(plays[i].after, 500u + 32u) << i;  // within two frames of the clock's 16 ms
    EXPECT_EQ(plays[i].queue, CKissButton::kChannel) << i;
    // Picked after the play: the next draw, and the kiss of the next visit.
    EXPECT_EQ(picksAfter[i], (plays[i].sound + 1) % CKissButton::kSoundCount) << i;
    if (i + 1 < plays.size()) {
      EXPECT_EQ(plays[i + 1].sound, picksAfter[i]) << i;
    }
  }
}
