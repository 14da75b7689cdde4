/*
 * Runs the whole game through StartHeartline on the harness's null ports with an InputSession in
 * front of them, to check replay, recording and frame capture. The fixture registers ClickRoom,
 * where the first click paints a square and the second goes to the main menu, plus a start-up
 * script that enters it, so clicks change both the frame and the room. Each replay parses
 * recording text into a fresh session; Run collects the session's divergences, observed
 * checkpoints, recording and final frame hash once the run has ended. Tests compare these with
 * hand-written checks, with hashes from an earlier run, and with a recording replayed.
 */
#include "game/InputSession.h"
#include "game/GameFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "base/CxMainLoopHook.h"
#include "game/CHeartlineApp.h"
#include "game/HeartlineStartup.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPngCodec.h"
#include "support/AppHarness.h"

namespace {

// A room that paints a square where it is first clicked and goes to the
// main menu on the second click: clicks that show in the room and the frame.
class ClickRoom : public CxGameWindow {
public:
  // Fills the whole 800 by 600 surface with one colour and resets the click count, so each entry
  // to the room starts from the same frame.
  int OnRoomLoad() override {
    CreateSurface(800, 600, 32);
    GetSurface()->FillRectColor(CxRect::FromSize(0, 0, 800, 600), 0xFF2040A0u);
    AttachToRoot();
    Show(0, 0, 0);
    m_clicks = 0;
    return 0;
  }
  int OnRoomUnload() override {
    Unload();
    return CxGameWindow::OnRoomUnload();
  }
  // The first click fills a 20-pixel square centred on the point, from (90, 110) for a click at
  // (100, 120), and marks it dirty so it reaches the frame; any later click goes to MainMenu.
  void OnLButtonDown(int, const CxPoint& point) override {
    if (++m_clicks == 1) {
      const CxRect square = CxRect::FromSize(point.x - 10, point.y - 10, 20, 20);
      GetSurface()->FillRectColor(square, 0xFFFFD000u);
      CxDisplayTree::AddDirtyRect(square);
    } else {
      static_cast<CxGameApp*>(CxApp::Get())->GotoRoom("MainMenu");
    }
  }

private:
  int m_clicks = 0;
};

// Pushes messages into the window when the main loop has run so many times,
// as a player would click while the game runs.
class ScriptedInput : public CxMainLoopHook {
public:
  // Keeps the window to push into and the list of main-loop turns paired with messages.
  ScriptedInput(NullWindow* window, std::vector<std::pair<int, CxMessage>> script)
      : m_window(window), m_script(std::move(script)) {}
  // Counts turns from 1 and pushes every message listed for the current turn, in list order, so
  // one turn can deliver a move, a press and a release together.
  void OnMainLoop() override {
    ++m_turns;
    for (const auto& [turn, message] : m_script)
      if (turn == m_turns) m_window->Push(message);
  }

private:
  NullWindow* m_window;
  std::vector<std::pair<int, CxMessage>> m_script;
  int m_turns = 0;
};

// Builds a mouse message; the other fields keep their defaults.
CxMessage Mouse(CxMessage::Kind kind, int x, int y, uint32_t buttons = 0) {
  CxMessage m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.buttons = buttons;
  return m;
}

// What one run leaves behind; code stays -1 when the game could not be started.
struct Outcome {
  int code = -1;
  std::vector<std::string> divergences;
  std::vector<InputCheckpoint> observed;
  InputRecording recording;
  uint64_t frameHash = 0;
};

class InputSessionTest : public testing::Test {
protected:
  void SetUp() override {
    // Registers ClickRoom by name so the start-up script's GotoRoom can reach it.
    registration.emplace("ClickRoom", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<ClickRoom>(); });
    data.Write("startup.lua", "GotoRoom(\"ClickRoom\")\n");
    // A MainMenu room file, so the second click has a room to enter.
    data.Write("MainMenu/MainMenu.ini", "[Options]\nSize=-1, -1\n");
    WriteGameData(data);  // every run loads them
  }

  // One run of the game on the fixture data, the session in front of the
  // harness's ports; script feeds the window while recording.
  Outcome Run(InputSession& session, long frames = 0, std::vector<std::pair<int, CxMessage>> script = {}) {
    // A fresh harness per run, so no window, clock or pending message carries over between runs.
    AppHarness harness;
    std::optional<ScriptedInput> input;
    // Scripted input exists only when a script is given.
    if (!script.empty()) input.emplace(&harness.window, std::move(script));
    Outcome outcome;
    {
      HeartlineBackends backends;
      backends.system = &harness.system;
      backends.clock = &harness.clock;
      backends.window = &harness.window;
      backends.screen = &harness.screen;
      backends.session = &session;
      CommandLine options;
      options.frames = frames;
      options.optionsFile = harness.WriteOptions("[Engine]\nUseDirectDraw=0\n");
      options.dataDir = data.Path();
      std::string error;
      // A null run means start-up failed; error then says why, and the outcome keeps code -1.
      std::unique_ptr<HeartlineRun> run = StartHeartline(options, backends, &error);
      EXPECT_TRUE(run) << error;
      if (!run) return outcome;
      outcome.code = run->Run({"heartline"});
    }
    outcome.divergences = session.Divergences();
    outcome.observed = session.Observed();
    outcome.recording = session.Recording();
    outcome.frameHash = session.FrameHash();
    return outcome;
  }

  // Each replay parses into a fresh session; a parse failure is reported, but the run still goes
  // ahead.
  Outcome Replay(const std::string& text) {
    InputRecording recording;
    std::string error;
    EXPECT_TRUE(recording.Parse(text, &error)) << error;
    InputSession session;
    session.StartReplay(std::move(recording));
    return Run(session);
  }

  // Optional so the registration is made in SetUp and lasts for the whole test.
  std::optional<CxGameRoomRegistrar> registration;
  TempDir data;
  LogCapture log;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Two clicks, written by hand: the first paints a square, the second leaves
// for the main menu. "{13}" and "{25}" stand for frame checks.
const char* const kTwoClicks =
    "heartline-replay 1\n"
    "seed 7\n"
    "start 1048576 1205750351\n"
    "set Engine/UseDirectDraw=0\n"
    "i +16 ActivateApp a=1\n"
    "i +16 Activate a=1\n"
    "r 8 16\n"
    "check 10 room=ClickRoom\n"
    "i +16 MouseMove x=100 y=120\n"
    "i +16 LDown x=100 y=120 buttons=1\n"
    "i +16 LUp x=100 y=120\n"
    "check 13 room=ClickRoom{13}\n"
    "r 4 16\n"
    "i +16 LDown x=400 y=300 buttons=1\n"
    "i +16 LUp x=400 y=300\n"
    "r 6 16\n"
    "check 25 room=MainMenu{25}\n";

// Replaces only the first occurrence; text that is not found is reported as a failure and the
// input is returned unchanged.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Writes 16 lowercase hex digits with leading zeros, the form a frame= check takes; the 20-byte
// buffer holds the 16 digits and the terminator.
std::string HexHash(uint64_t hash) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The two clicks with the frames a run without frame checks saw.
std::string WithFrames(const Outcome& seen) {
  EXPECT_EQ(seen.observed.size(), 3u);
  if (seen.observed.size() != 3u) return kTwoClicks;
  return Edit(Edit(kTwoClicks, "{13}", " frame=" + HexHash(seen.observed[1].frameHash)), "{25}",
              " frame=" + HexHash(seen.observed[2].frameHash));
}

}  // namespace

TEST_F(InputSessionTest, ReplaysTwoClicksAndMeetsItsRoomsAndFrames) {
  // Removing both placeholders leaves checks on rooms only, so this first run has no frame
  // expectation to meet.
  const Outcome first = Replay(Edit(Edit(kTwoClicks, "{13}", ""), "{25}", ""));
  EXPECT_EQ(first.code, 0) << Joined(first.divergences);
  EXPECT_TRUE(first.divergences.empty()) << Joined(first.divergences);
  ASSERT_EQ(first.observed.size(), 3u);
  EXPECT_EQ(first.observed[0].room, "ClickRoom");
  EXPECT_EQ(first.observed[2].room, "MainMenu");
  // The first click painted its square: the frame changed between the checks.
  EXPECT_NE(first.observed[0].frameHash, first.observed[1].frameHash);

  // The same input gives the same frames: the hashes seen become checks.
  const Outcome again = Replay(WithFrames(first));
  EXPECT_EQ(again.code, 0);
  EXPECT_TRUE(again.divergences.empty()) << Joined(again.divergences);
  EXPECT_EQ(again.frameHash, first.frameHash);
}

TEST_F(InputSessionTest, ReportsWhereARunDepartsFromItsRecording) {
  // The hand-written clicks with frame checks taken from a first clean replay; each case changes
  // one thing in it.
  const std::string checked = WithFrames(Replay(Edit(Edit(kTwoClicks, "{13}", ""), "{25}", "")));
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the first divergence starts so
  };
  // Moving the first click paints elsewhere, so the hash at 13 differs while the room does not;
  // losing the second click leaves ClickRoom at 25; a 20-frame limit stops before the recorded 25;
  // without a limit the run passes end 25; a check at 40 is never reached.
  const Case cases[] = {
      {"first click moved", Edit(checked, "LDown x=100 y=120", "LDown x=300 y=120"), "iteration 13: frame hash "},
      {"second click lost", Edit(checked, "i +16 LDown x=400 y=300 buttons=1", "i +16"),
       "iteration 25: room is \"ClickRoom\", expected \"MainMenu\""},
      {"run stops early", Edit(checked, "seed 7\n", "seed 7\nframes 20\n") + "end 25\n",
       "the run ended after 20 iterations; the recording has 25"},
      {"run goes on", checked + "end 25\n", "the run went on after iteration 25, where the recording ended"},
      {"check past the end", checked + "check 40 room=MainMenu\n", "iteration 40: never reached"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Replay(c.text);
    // Any divergence ends the run with the session's own exit code; only the first divergence
    // reported is matched, as a prefix.
    EXPECT_EQ(outcome.code, InputSession::kDivergedExitCode) << c.name;
    ASSERT_FALSE(outcome.divergences.empty()) << c.name;
    EXPECT_EQ(outcome.divergences[0].rfind(c.expected, 0), 0u) << c.name << ":\n" << Joined(outcome.divergences);
  }
}

TEST_F(InputSessionTest, ARecordedRunReplaysExactly) {
  InputSession recorder;
  recorder.StartRecording();
  // Forty frames, with the first click's move, press and release on turn 10 and the second click
  // on turn 20.
  const Outcome recorded = Run(recorder, 40,
                               {{10, Mouse(CxMessage::MouseMove, 100, 120)},
                                {10, Mouse(CxMessage::LDown, 100, 120, 1)},
                                {10, Mouse(CxMessage::LUp, 100, 120)},
                                {20, Mouse(CxMessage::LDown, 400, 300, 1)},
                                {20, Mouse(CxMessage::LUp, 400, 300)}});
  ASSERT_EQ(recorded.code, 0);
  const InputRecording& recording = recorded.recording;
  // The 40-frame limit becomes the iteration count, the end iteration and the recording's
  // frameLimit.
  EXPECT_EQ(recording.IterationCount(), 40);
  EXPECT_EQ(recording.endIteration, 40);
  EXPECT_EQ(recording.frameLimit, 40);
  // The options travel with the recording; the data folder does not.
  bool sawOption = false;
  for (const auto& [name, value] : recording.settings) {
    EXPECT_NE(name, "Startup/InstallPath");
    sawOption = sawOption || (name == "Engine/UseDirectDraw" && value == "0");
  }
  EXPECT_TRUE(sawOption);
  // Room changes are checkpoints, and so is the end.
  std::vector<std::string> rooms;
  for (const InputCheckpoint& c : recording.checkpoints) rooms.push_back(c.room);
  ASSERT_GE(rooms.size(), 3u);
  // The last room change, to MainMenu, sits just before the end checkpoint at iteration 40, which
  // holds the run's final frame hash.
  EXPECT_EQ(rooms[rooms.size() - 2], "MainMenu");
  EXPECT_EQ(recording.checkpoints.back().iteration, 40);
  EXPECT_EQ(recording.checkpoints.back().frameHash, recorded.frameHash);

  const Outcome replayed = Replay(recording.Format());
  EXPECT_EQ(replayed.code, 0);
  EXPECT_TRUE(replayed.divergences.empty()) << Joined(replayed.divergences) << recording.Format();
  // The replay meets one observed checkpoint for each recorded one.
  EXPECT_EQ(replayed.observed.size(), recording.checkpoints.size());
  EXPECT_EQ(replayed.frameHash, recorded.frameHash);
}

TEST_F(InputSessionTest, KeepsTheLastFrameAsAPicture) {
  CxCursorManager::SetMousePosition(CxPoint{0, 0});  // not left where another test clicked
  InputSession session;
  // Asks the session to keep frames before the run starts.
  session.KeepFrames();
  const Outcome outcome = Run(session, 5);
  ASSERT_EQ(outcome.code, 0);
  std::string error;
  const std::string path = data.File("shot.png");
  // Writes the last kept frame as a PNG in the data folder.
  ASSERT_TRUE(session.SavePng(path, &error)) << error;
  CxDrawSurface picture;
  const std::string bytes = data.Read("shot.png");
  // Decoding returns 0 on success; the picture must have the room's 800 by 600 size.
  ASSERT_EQ(CxPngCodec::Decode(&picture, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  EXPECT_EQ(picture.GetWidth(), 800);
  EXPECT_EQ(picture.GetHeight(), 600);
  // The room's own colour, opaque.
  EXPECT_EQ(picture.GetColor(picture.GetPixel(400, 300)) & 0x00FFFFFFu, 0x2040A0u);

  InputSession nothingShown;
  // A session that never ran has no frame, so saving fails.
  EXPECT_FALSE(nothingShown.SavePng(path, &error));
}
