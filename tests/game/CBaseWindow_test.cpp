// The game room base in a running game: states, the room tick, pausing, the
// pause dialog, timer events and the room's sounds, on the null platform
// with data the test writes.

#include "game/CBaseWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "base/CxMainLoopHook.h"
#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "media/CxAudioDevice.h"
#include "platform/null/NullAudio.h"
#include "support/AppHarness.h"

namespace {

// A room that records what the base tells it.
class RecordingRoom : public CBaseWindow {
public:
  void OnStateChange(int state) override { states.push_back(state); }
  void OnTick(int elapsedMs) override { ticks.push_back(elapsedMs); }
  int OnControlNotify(int senderId, int code, intptr_t data) override {
    if (senderId == 5) {
      notified.push_back(code);
      return 0;
    }
    return CBaseWindow::OnControlNotify(senderId, code, data);
  }
  void OnLButtonDown(int flags, const CxPoint& point) override {
    downs.push_back(point);
    CBaseWindow::OnLButtonDown(flags, point);
  }
  void OnLButtonDblClk(int flags, const CxPoint& point) override { ++doubleClicks; }
  std::vector<int> states;
  std::vector<int> ticks;
  std::vector<int> notified;
  std::vector<CxPoint> downs;
  int doubleClicks = 0;
};

RecordingRoom* g_room = nullptr;
// Input for the dialogs a case opens: given at the next frame, which a
// running dialog takes as its own (what was queued before it opened is dropped).
std::vector<CxMessage> g_feed;

// Runs work at each frame (counted from 1) until it returns false.
class Frames : public CxMainLoopHook {
public:
  explicit Frames(std::function<bool(int)> work) : m_work(std::move(work)) {}
  void OnMainLoop() override {
    if (m_done) return;
    if (!m_work(++m_frame)) {
      m_done = true;
      CxApp::Get()->RequestQuit();
    }
  }

private:
  std::function<bool(int)> m_work;
  int m_frame = 0;
  bool m_done = false;
};

class BaseRoom : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("TestRoom", []() -> std::unique_ptr<CxGameWindow> {
      auto room = std::make_unique<RecordingRoom>();
      g_room = room.get();
      return room;
    });
    WriteCursors(harness.dir);
    harness.dir.Write("startup.lua", "GotoRoom('TestRoom')\n");
    harness.dir.Write("TestRoom/TestRoom.ini", "[Options]\nSize=-1, -1\n");
    ElkSetAudioDevice(&audio);
  }
  void TearDown() override { ElkSetAudioDevice(nullptr); }

  int Run(std::function<bool(int)> work) {
    CurrentFolder here(harness.dir.Path());
    Frames frames(std::move(work));
    CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\n").c_str());
    app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
    return app.Main({"heartline"});
  }
  bool Ready() const { return g_room && g_room->GetState() == CBaseWindow::kLoadedState; }

  AppHarness harness;
  NullAudio audio;
  std::optional<CxGameRoomRegistrar> registration;
};

}  // namespace

TEST_F(BaseRoom, EntersMinus17AtLoadAndIsTheCurrentRoom) {
  bool current = false;
  ASSERT_EQ(Run([&](int) {
              if (!Ready()) return true;
              current = CBaseWindow::GetCurrentRoom() == g_room;
              return false;
            }),
            0);
  EXPECT_TRUE(current);
}

TEST_F(BaseRoom, ADoubleClickReachesTheRoomAsASecondButtonDown) {
  std::vector<CxPoint> downs;
  int doubleClicks = -1;
  int fedAt = 0;
  ASSERT_EQ(Run([&](int frame) {
              if (!Ready()) return true;
              if (!fedAt) {
                fedAt = frame;
                for (CxMessage::Kind kind : {CxMessage::LDown, CxMessage::LUp, CxMessage::LDbl, CxMessage::LUp}) {
                  CxMessage m;
                  m.kind = kind;
                  m.x = 120;
                  m.y = 90;
                  m.buttons = kind == CxMessage::LUp ? 0u : 1u;
                  harness.window.Push(m);
                }
              }
              downs = g_room->downs;
              doubleClicks = g_room->doubleClicks;
              return frame < fedAt + 5;
            }),
            0);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[1].x, 120);
  EXPECT_EQ(downs[1].y, 90);
  EXPECT_EQ(doubleClicks, 0);
}

TEST_F(BaseRoom, TheDaterHandOverKeepsItsOrderUntilTheRunEnds) {
  CxOwningList<stSingleData>* handOver = nullptr;
  std::vector<std::string> names;
  ASSERT_EQ(Run([&](int) {
              CHeartlineApp* app = CHeartlineApp::Get();
              handOver = &app->GetDaterHandOver();
              for (const char* name : {"Ann", "Bo", "Cy"}) {
                auto record = std::make_unique<stSingleData>();
                record->name = name;
                record->id = static_cast<int>(handOver->Count());
                handOver->AddTail(std::move(record));
              }
              for (stSingleData* record : *handOver) names.push_back(record->name.c_str());
              EXPECT_EQ(handOver->Head()->Value()->dated[9], -1);
              return false;
            }),
            0);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bo", "Cy"}));
}

// Each case scripts the frames of one run over a fresh room; check runs at
// its last frame, while the room is still alive.
struct RoomCase {
  const char* name;
  uint32_t frameMs;
  std::function<bool(int frame, RecordingRoom& room, AppHarness& harness)> step;  // false: last frame
  std::function<void(RecordingRoom& room)> check;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

const RoomCase kRoomCases[] = {
    {"P twice pauses and resumes without a jump in the tick", 16,
     [](int frame, RecordingRoom& room, AppHarness&) {
       if (frame == 10) {
         room.OnKeyHit('P', 0);
         EXPECT_EQ(room.GetPauseCount(), 1);
       }
       if (frame == 70) {
         room.OnKeyHit('p', 0);
         room.ticks.clear();
       }
       return frame < 80;
     },
     [](RecordingRoom& room) {
       EXPECT_EQ(room.GetPauseCount(), 0);
       ASSERT_FALSE(room.ticks.empty());
       for (int elapsed : room.ticks) EXPECT_LE(elapsed, 32);  // never the second spent paused
     }},
    {"a delayed state is cancelled by a state set at once", 16,
     [](int frame, RecordingRoom& room, AppHarness&) {
       if (frame == 1) {
         room.SetStateAfter(-10, 1000);
         room.SetState(-9);
       }
       return frame < 100;  // 1.6 s
     },
     [](RecordingRoom& room) { EXPECT_EQ(room.states, (std::vector<int>{-17, -9})); }},
    {"a delayed state alone comes after its delay", 16,
     [](int frame, RecordingRoom& room, AppHarness&) {
       if (frame == 1) room.SetStateAfter(-10, 1000);
       if (frame == 60) {
         EXPECT_EQ(room.GetState(), -17);  // 944 ms
       }
       return frame < 66;                                 // 1040 ms
     },
     [](RecordingRoom& room) { EXPECT_EQ(room.states, (std::vector<int>{-17, -10})); }},
    {"Esc while paused asks, and No keeps the same pause count", 16,
     [](int frame, RecordingRoom& room, AppHarness& harness) {
       if (frame == 2) room.OnKeyHit('P', 0);
       if (frame == 3) {
         g_feed = ClickMessages(280, 215);  // the "No" button
         room.OnKeyHit(27, 0);  // runs the dialog's own frames (4, 5, …) before it returns
       }
       return frame < 12;
     },
     [](RecordingRoom& room) {
       EXPECT_EQ(room.GetPauseCount(), 1);
       EXPECT_EQ(CBaseWindow::GetCurrentRoom(), &room);
     }},
    {"a slow frame gives one tick of its length", 80,
     [](int frame, RecordingRoom&, AppHarness&) { return frame < 5; },
     [](RecordingRoom& room) {
       ASSERT_GE(room.ticks.size(), 3u);
       EXPECT_EQ(room.ticks.back(), 80);
     }},
    {"a voice line playing over another is seen by the voice test", 16,
     [](int frame, RecordingRoom& room, AppHarness&) {
       if (frame == 1) {
         room.AddSound("voice1.wav", C_Wave::kVoice);
         room.AddSound("voice2.wav", C_Wave::kVoice);
         EXPECT_EQ(room.OnControlNotify(-6, 0xBEFF, 0), 0);
         EXPECT_TRUE(room.PlaySound("voice1.wav"));
         EXPECT_TRUE(room.PlaySound("VOICE2.WAV"));  // names are case-blind
       }
       if (frame == 2) {
         EXPECT_EQ(room.OnControlNotify(-6, 0xBEFF, 0), 1);
         int playing = 0;
         for (const auto& wave : room.GetSoundList().Waves()) playing += wave->IsPlaying();
         EXPECT_EQ(playing, 2);
       }
       return frame < 2;
     },
     [](RecordingRoom&) {}},
    {"an unknown name plays nothing and other senders come back unchanged", 16,
     [](int, RecordingRoom& room, AppHarness&) {
       EXPECT_FALSE(room.PlaySound("never-added.wav"));
       EXPECT_EQ(room.OnControlNotify(42, 1, 0), 42);
       return false;
     },
     [](RecordingRoom& room) { EXPECT_EQ(room.GetSoundList().Count(), 3); }},  // the base's three
    {"a timer event of limit 3 notifies three times, a cancelled one never", 16,
     [](int frame, RecordingRoom& room, AppHarness&) {
       if (frame == 1) {
         room.GetEventTimer().SetNotifyTarget(&room);
         room.GetEventTimer().SetControlId(5);
         room.AddTimerEvent(7, 100, 3);
         room.AddTimerEvent(8, 100, 3);
         room.CancelTimerEvent(8);
       }
       return frame < 60;  // about a second
     },
     [](RecordingRoom& room) {
       EXPECT_EQ(room.notified, (std::vector<int>{7, 7, 7}));
       EXPECT_EQ(room.GetEventTimer().Count(), 0);  // both unlinked at their next firing
     }},
    {"sequenced sounds start one gap after the previous ends", 10,
     [](int frame, RecordingRoom& room, AppHarness&) {
       static std::vector<int> starts;
       if (frame == 1) {
         starts.clear();
         room.GetSoundList().PlaySequence({"a.wav", "b.wav"}, C_Wave::kPlainPlay, 200);
       }
       C_Wave* b = room.GetSoundList().Find("b.wav");
       if (b && b->IsPlaying() && starts.empty()) starts.push_back(frame);
       if (frame == 80) {
         // "a.wav" lasts 500 ms: "b.wav" starts one gap after its end is
         // seen: the sound system updates a sound at most every 100 ms, and
         // the list asks every 10 ms (one frame here).
         EXPECT_EQ(starts.size(), 1u);
         if (!starts.empty()) {
           EXPECT_GE(starts[0] * 10, 500 + 200);
           EXPECT_LE(starts[0] * 10, 500 + 100 + 200 + 2 * 10);
         }
       }
       return frame < 80;
     },
     [](RecordingRoom&) {}},
};

class BaseRoomCases : public BaseRoom, public testing::WithParamInterface<RoomCase> {};

TEST_P(BaseRoomCases, Behaves) {
  const RoomCase& c = GetParam();
  harness.dir.Write("COMMON/PopupMenu.ini", YesNoDialogIni(harness.dir, "COMMON"));
  ASSERT_TRUE(WriteStatusFont(harness.dir));
  harness.dir.Write("a.wav", PcmWav(22050 / 2));
  harness.dir.Write("b.wav", PcmWav(22050 / 2));
  harness.dir.Write("voice1.wav", PcmWav(22050));
  harness.dir.Write("voice2.wav", PcmWav(22050));
  g_room = nullptr;
  harness.clock.SetFrameStep(c.frameMs);
  int first = 0;
  g_feed.clear();
  ASSERT_EQ(Run([&](int frame) {
              for (const CxMessage& m : g_feed) harness.window.Push(m);
              g_feed.clear();
              if (!Ready() && first == 0) return true;
              if (first == 0) first = frame;
              if (c.step(frame - first + 1, *g_room, harness)) return true;
              c.check(*g_room);
              return false;
            }),
            0);
}

INSTANTIATE_TEST_SUITE_P(Room, BaseRoomCases, testing::ValuesIn(kRoomCases));
