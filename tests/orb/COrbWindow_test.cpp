/*
 * Checks how COrbWindow rooms load their definitions, run scripts, time out when idle, keep score,
 * level and difficulty, manage buttons and movies, and play an entry fade. Most tests write room
 * files into the harness directory, start a RoomApp, and let its onFrame callback inspect the
 * current ProbeRoom at chosen frame counts before switching rooms or quitting; they check the
 * captured values after Main returns. Other tests build a room or a CxOptions directly, load
 * definition text, call OnRoomLoad and send commands without an app. The fixture registers the
 * MainMenu and Other room factories and the TGA loader before each test.
 */
#include "orb/COrbWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "base/CxClock.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxFontTestKit.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"
#include "media/CxMovie.h"
#include "orb/COrbApp.h"
#include "orb/COrbButton.h"
#include "platform/modules/MovieModule.h"
#include "script/CxInterpolator.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"
#include "support/MovieWriter.h"

namespace {

// A room that records what the game layer tells it.
class ProbeRoom : public COrbWindow {
public:
  // Appends milestone numbers in the order the room reports them, so the milestone test can check
  // both order and that each is reported once.
  void OnScoreMilestone(int number) override { milestones.push_back(number); }
  void OnLevelChanged() override { ++levelChanges; }
  // Keeps the value of every event delivered to the room, in arrival order; the event test expects
  // {0, 0, 7}, so events without a value of their own still add an entry.
  bool OnEvent(CxChannelHandle channel, CxEvent* event) override {
    events.push_back(event->GetValue());
    return false;
  }
  // Filled only by the overrides above; tests read them after driving the room.
  std::vector<int> milestones;
  std::vector<int> events;
  int levelChanges = 0;
};

// Starts in firstRoom and hands every frame to onFrame, so a test scripts its steps by frame
// number and quits when it has what it needs.
class RoomApp : public COrbApp {
public:
  explicit RoomApp(const CxAppDescriptor& d) : COrbApp(d) {}
  // The base start-up runs before the room switch; firstRoom must be set before Main, as the
  // variable and fade tests do.
  void Start() override {
    COrbApp::Start();
    GotoRoom(firstRoom);
  }
  // Errors stay in the log: no player is there to answer an error box.
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    ElkLog("%s: %s", caption, text);
    return kContinue;
  }
  // The counter is bumped after the base frame and before onFrame, so the callback first sees
  // frames == 1.
  void OnFrame() override {
    COrbApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
    if (frames > 2000) RequestQuit();  // a broken test ends anyway
  }
  // Gives nullptr when the current room is not a ProbeRoom, such as the plain COrbWindow made for
  // "Other"; the fade test's a.Room() check depends on that.
  ProbeRoom* Room() const { return dynamic_cast<ProbeRoom*>(GetCurrentRoom()); }
  int RunLua(const char* text) { return GetScriptEngine()->RunString(text); }
  CxString LuaString(const char* name) { return GetScriptEngine()->GetString(name, ""); }
  int frames = 0;
  // The room entered at start; tests that need a second entry to MainMenu set it to "Other".
  const char* firstRoom = "MainMenu";
  std::function<void(RoomApp&)> onFrame;
};

class OrbWindowTest : public testing::Test {
protected:
  // frameStep is handed to AppHarness unchanged; the default is 10.
  explicit OrbWindowTest(uint32_t frameStep = 10) : harness(frameStep) {}
  void SetUp() override {
    // Each registrar sits in a std::optional so a test can reset it and emplace another factory
    // under the same name, as the click test does with ClickRoom.
    mainMenu.emplace("MainMenu", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<ProbeRoom>(); });
    other.emplace("Other", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<COrbWindow>(); });
    // Lets rooms and buttons load the .tga pictures these tests write.
    CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  }
  // Tick count used for time spans; the idle cases treat these as milliseconds since the first
  // frame.
  uint32_t Now() const { return ElkClock().Ticks(); }

  AppHarness harness;
  LogCapture log;
  std::optional<CxGameRoomRegistrar> mainMenu;
  std::optional<CxGameRoomRegistrar> other;
};

}  // namespace

// The room is loaded by frame 1 and unloaded by frame 3, so the checks at those frames see the
// folder mounted and then not. onstartroom.lua counts starts and copies the room channel into Lua,
// and onstoproom.lua counts stops.
TEST_F(OrbWindowTest, RoomFolderIsMountedOnlyWhileLoadedAndItsScriptsRun) {
  harness.dir.Write("MainMenu/MainMenu.ini", "[Options]\nSize=-1,-1\n");
  harness.dir.Write("MainMenu/marker.txt", "here");
  harness.dir.Write("MainMenu/onstartroom.lua", "started = (started or 0) + 1 channel = GetRoomChannel()\n");
  harness.dir.Write("MainMenu/onstoproom.lua", "stopped = (stopped or 0) + 1\n");
  RoomApp app(harness.Descriptor());
  // Every capture starts at the opposite of its expected value (mountedAfterLeaving true, stopped
  // and channel -1), so a callback that never reaches its frame fails the test.
  bool mountedWhileLoaded = false, mountedAfterLeaving = true, visible = false;
  int started = 0, stopped = -1, channel = -1, roomChannel = 0;
  CxSize size;
  app.onFrame = [&](RoomApp& a) {
    CxLuaEngine* lua = a.GetScriptEngine();
    if (a.frames == 1) {
      // The test expects the <ActivityPath> prefix to reach MainMenu's folder only while that room
      // is loaded.
      mountedWhileLoaded = ElkFsFileExists("<ActivityPath>marker.txt");
      started = lua->GetInteger("started", 0);
      // Read at frame 1 the stop count is still 0; it is read again at frame 3 after the room is
      // left.
      stopped = lua->GetInteger("stopped", 0);
      channel = lua->GetInteger("channel", -1);
      roomChannel = static_cast<int>(a.Room()->GetRoomChannel());
      size = a.Room()->GetSize();
      visible = a.Room()->IsShown();
      // Leaving for "Other" unloads MainMenu, which runs onstoproom.lua and unmounts the folder
      // checked at frame 3.
      a.GotoRoom("Other");
    }
    if (a.frames == 3) {
      mountedAfterLeaving = ElkFsFileExists("<ActivityPath>marker.txt");
      stopped = lua->GetInteger("stopped", 0);
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_TRUE(mountedWhileLoaded);
  EXPECT_FALSE(mountedAfterLeaving);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_NE(roomChannel, 0);
  // GetRoomChannel, called from the start script, must give the same channel the room reports.
  EXPECT_EQ(channel, roomChannel);
  EXPECT_EQ(size, (CxSize{800, 600}));  // "Size" −1 takes the application's size
  EXPECT_TRUE(visible);
}

TEST_F(OrbWindowTest, BadDefinitionStillOpensTheRoomWithTheErrorInTheLog) {
  // Each line tests a case the reader must survive: text outside a section, an unclosed header, a
  // key with no name, a background picture that does not exist, a non-numeric IdleTime, buttons
  // that start at Button1 instead of Button0, an empty score font, and milestones numbered from 1.
  harness.dir.Write("MainMenu/MainMenu.ini",
                    "garbage line\n[Options\n=x\n[Options]\nBackground=MainMenu/missing.tga\nIdleTime=abc\n"
                    "[Button1]\nFileName=skipped.tga\n[Score]\nFont=\nArea=1,2\n[ScoreMilestones]\n1=5\n");
  harness.dir.Write("MainMenu/onstartroom.lua", "started = 1\n");
  RoomApp app(harness.Descriptor());
  int started = 0;
  bool current = false;
  // The callback quits on its first run, so the checks inside it run for the first frame only.
  app.onFrame = [&](RoomApp& a) {
    started = a.GetScriptEngine()->GetInteger("started", 0);
    current = a.Room() != nullptr;
    EXPECT_TRUE(a.Room()->GetButtons().empty());
    EXPECT_FALSE(a.Room()->HasScoreText());
    EXPECT_TRUE(a.Room()->GetMilestones().empty());  // no key "0": the list is empty
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(current);
  // The room still opens, runs its start script and is current; the failed background shows up
  // only in the log through RoomApp::ShowErrorBox.
  EXPECT_TRUE(log.Contains("Room MainMenu: could not load the background MainMenu/missing.tga"));
}

// With no .ini at all, the room keeps a 0 × 0 size and the 30000 idle time, still runs
// onstartroom.lua and counts no error.
TEST_F(OrbWindowTest, MissingDefinitionLeavesAnEmptyRoomWithoutError) {
  harness.dir.Write("MainMenu/onstartroom.lua", "started = 1\n");
  RoomApp app(harness.Descriptor());
  int started = 0;
  app.onFrame = [&](RoomApp& a) {
    started = a.GetScriptEngine()->GetInteger("started", 0);
    EXPECT_EQ(a.Room()->GetSize(), (CxSize{0, 0}));
    EXPECT_EQ(a.Room()->GetIdleTime(), 30000);
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ElkGetErrorCount(), 0);
}

// The app starts in Other; frame 2 sets the global level to 4 before entering MainMenu, frame 3
// reads the room's variables and then changes the global, and frame 5 comes after MainMenu has
// been left.
TEST_F(OrbWindowTest, RoomVariablesCopyTheGlobalsAtLoadAndNameTheRoom) {
  RoomApp app(harness.Descriptor());
  app.firstRoom = "Other";
  std::string expanded, afterGlobalChange;
  bool goneAfterUnload = false;
  ProbeRoom* menu = nullptr;
  app.onFrame = [&](RoomApp& a) {
    if (a.frames == 2) {
      a.GetGlobals()->SetInt("level", 4);
      a.GotoRoom("MainMenu");
    }
    if (a.frames == 3) {
      menu = a.Room();
      // $ROOMNAME gives the room's name and $level the global copied at load, so the expansion is
      // "MainMenu 4".
      expanded = menu->GetVariables()->Expand("$ROOMNAME $level").str();
      a.GetGlobals()->SetInt("level", 5);
      // After the global changes to 5 the room still expands $level to "4", showing a copy taken
      // at load.
      afterGlobalChange = menu->GetVariables()->Expand("$level").str();
      a.GotoRoom("Other");
    }
    if (a.frames == 5) {
      // Once the room is unloaded its variables are gone and GetVariables gives nullptr.
      goneAfterUnload = menu && menu->GetVariables() == nullptr;
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(expanded, "MainMenu 4");
  EXPECT_EQ(afterGlobalChange, "4");
  EXPECT_TRUE(goneAfterUnload);
}

// --- idle time-outs ------------------------------------------------------------

struct IdleCase {
  // Used as the gtest case name by the INSTANTIATE call.
  const char* name;
  const char* options;  // the "Options" section's lines
  // Something done at a time after loading (ms), or never when at is 0.
  uint32_t at;
  // Runs once, on the first frame at least at ms after the first frame.
  std::function<void(RoomApp&)> action;
  // For the idle cases, e.g. {'1', 1000} means script 1 ran 1000 ms after the first frame.
  std::vector<std::pair<char, uint32_t>> expected;  // script mark and time after loading
};

class OrbWindowIdleTest : public OrbWindowTest, public testing::WithParamInterface<IdleCase> {};

// Each OnTimeOut script appends its digit to the Lua global marks; the callback watches marks and
// records the newest digit with the time since frame 1 whenever it grows.
TEST_P(OrbWindowIdleTest, TimeOutScriptsRunAfterEachIdleTime) {
  const IdleCase& c = GetParam();
  harness.dir.Write("MainMenu/MainMenu.ini", std::string("[Options]\n") + c.options +
                                                 "OnTimeOut1=marks = (marks or '') .. '1'\n"
                                                 "OnTimeOut2=marks = (marks or '') .. '2'\n");
  RoomApp app(harness.Descriptor());
  uint32_t loaded = 0;
  bool acted = false;
  std::vector<std::pair<char, uint32_t>> seen;
  app.onFrame = [&](RoomApp& a) {
    // Times are measured from the first frame, the closest this callback gets to the moment the
    // room loaded.
    if (a.frames == 1) loaded = Now();
    const uint32_t since = Now() - loaded;
    const std::string marks = a.LuaString("marks").str();
    // Adds at most one entry per frame, the last digit of marks, with the time it was first seen.
    if (marks.size() > seen.size()) seen.emplace_back(marks.back(), since);
    if (c.at && !acted && since >= c.at) {
      acted = true;
      c.action(a);
    }
    // Four seconds is past every expected time-out, so a time-out that fires too often shows up as
    // an extra entry.
    if (since >= 4000) a.RequestQuit();
  };
  app.Main({"prog"});
  ASSERT_EQ(seen.size(), c.expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, c.expected[i].first) << i;
    // Due at the expected time, seen by the frame that follows it.
    EXPECT_GE(seen[i].second, c.expected[i].second) << i;
    EXPECT_LE(seen[i].second, c.expected[i].second + 20) << i;
  }
}

// Worked cases: with IdleTime 1000 and MaxIdleCount 2, scripts run at 1000 and 2000 and nothing
// after. IdleTime 500 without a count gives marks at 500 and 1000 only, as there are just two
// scripts. MaxIdleCount 0 gives none. Input at 700 restarts both timer and count, so after '1' at
// 500 comes '1' at 1200 and '2' at 1700. A 1000 ms pause from 200 moves the 500 ms time-out to
// 1500. Killing the timer at 100 stops the 300 ms time-out.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbWindowIdleTest,
    testing::Values(
        IdleCase{"TwoTimeOutsThenNoMore", "IdleTime=1000\nMaxIdleCount=2\n", 0, nullptr, {{'1', 1000}, {'2', 2000}}},
        IdleCase{"DefaultCountOfThreeButOnlyTwoScripts", "IdleTime=500\n", 0, nullptr, {{'1', 500}, {'2', 1000}}},
        IdleCase{"NoTimeOutsWithMaxIdleCountZero", "IdleTime=100\nMaxIdleCount=0\n", 0, nullptr, {}},
        IdleCase{"InputRestartsTheTimerAndTheCount",
                 "IdleTime=500\nMaxIdleCount=2\n",
                 700,
                 [](RoomApp& a) {
                   // Mouse movement counts as input to the room.
                   a.Room()->OnMouseMove(0, CxPoint{5, 5});
                 },
                 {{'1', 500}, {'1', 1200}, {'2', 1700}}},
        IdleCase{"PausingTheRoomStopsTheIdleTime",
                 "IdleTime=500\nMaxIdleCount=1\n",
                 200,
                 [](RoomApp& a) {
                   // The pause, the sleep and the resume all happen inside one frame, so the
                   // room's own update never runs while paused.
                   a.PauseRoom();
                   ElkClock().Sleep(1000);  // a second passes while paused
                   a.ResumeRoom();
                 },
                 {{'1', 1500}}},
        IdleCase{"KilledTimerFiresNothing",
                 "IdleTime=300\n",
                 100,
                 [](RoomApp& a) { a.RunLua("DoEvent('Room.KillIdleTimer()')"); },
                 {}}),
    [](const testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

// --- events, commands and the score ----------------------------------------------

TEST_F(OrbWindowTest, EventTextsReachTheRoomUnderItsNameAndAsRoom) {
  harness.dir.Write("MainMenu/MainMenu.ini", "[Options]\nSize=-1,-1\n");
  RoomApp app(harness.Descriptor());
  int score = 0;
  std::vector<int> notified;
  app.onFrame = [&](RoomApp& a) {
    if (a.frames == 1) {
      a.RunLua("DoEvent('Room.SetScore(40)', GetRoomChannel())");
      a.RunLua("DoEvent('mainmenu.AddScore(2)', GetRoomChannel())");
      a.RunLua("DoEvent('Room.TODO()', GetRoomChannel())");
      a.RunLua("DoEvent('system.Notify(7)', GetRoomChannel())");
    }
    // Frame 10 leaves time for all four events to run before the score and event list are read.
    if (a.frames == 10) {
      score = a.Room()->GetScore();
      notified = a.Room()->events;
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(score, 42);
  EXPECT_EQ(notified, (std::vector<int>{0, 0, 7}));  // the room hears every event of its channel
  EXPECT_EQ(ElkGetErrorCount(), 1);
  EXPECT_TRUE(log.Contains("Event Create Procedure returned NULL"));  // "TODO" makes none
}

// No app runs here; the room makes events straight from CreateEvent.
TEST(OrbWindowEvents, RoomMakesCommandEventsOnlyForItsOwnCreatorNames) {
  COrbWindow room;
  room.SetName("MainMenu");
  // "room" and "MAINMENU" both match, so the creator name is compared without regard to case
  // against "Room" and the room's name.
  std::unique_ptr<CxEvent> own(room.CreateEvent("room", "SetScore", {CxString("3")}));
  std::unique_ptr<CxEvent> named(room.CreateEvent("MAINMENU", "SetScore", {CxString("3")}));
  std::unique_ptr<CxEvent> todo(room.CreateEvent("Room", "todo", {}));
  std::unique_ptr<CxEvent> system(room.CreateEvent("system", "Sleep", {CxString("100")}));
  EXPECT_NE(own, nullptr);
  EXPECT_NE(named, nullptr);
  EXPECT_EQ(todo, nullptr);
  EXPECT_EQ(system, nullptr);  // left to the "system" creator
  // Beginning the event applies the command, so the score becomes 3.
  own->Begin();
  EXPECT_EQ(room.GetScore(), 3);
}

TEST(OrbWindowMilestones, ReachedInThresholdOrderAndOnlyOnce) {
  ProbeRoom room;
  // Entries 0 to 2 give thresholds 100, 50 and 50; the -1 of entry 3 ends reading, so entry 4 is
  // never read.
  room.GetDefinition().LoadFromText("[ScoreMilestones]\n0=100\n1=50\n2=50\n3=-1\n4=10\n", 45);
  room.OnRoomLoad();
  std::vector<int> thresholds;
  // Sorted by threshold, the list becomes 50, 50, 100.
  for (const COrbMilestone& m : room.GetMilestones()) thresholds.push_back(m.threshold);
  EXPECT_EQ(thresholds, (std::vector<int>{50, 50, 100}));  // read up to the −1
  // 120 passes every threshold, so milestones 2, 1 and 0 arrive in list order; of the two at 50,
  // number 2 comes first.
  room.SetScore(120);
  EXPECT_EQ(room.milestones, (std::vector<int>{2, 1, 0}));  // an equal threshold goes before
  // 120 - 100 = 20, then + 100 = 120 again; every milestone has already been reached, so nothing
  // is reported twice.
  room.OnCommand("SubScore", {CxString("100")});
  room.OnCommand("AddScore", {CxString("100")});
  EXPECT_EQ(room.milestones.size(), 3u);  // lowering the score resets nothing
  // After a reset, 60 passes both 50 thresholds but not 100, adding 2 and 1.
  room.OnCommand("ResetMilestones", {});
  room.OnCommand("SetScore", {CxString("60")});
  EXPECT_EQ(room.milestones, (std::vector<int>{2, 1, 0, 2, 1}));
  // After KillMilestones even 1000 reports nothing.
  room.OnCommand("KillMilestones", {});
  room.OnCommand("SetScore", {CxString("1000")});
  EXPECT_EQ(room.milestones.size(), 5u);
  room.OnRoomUnload();
}

TEST(OrbWindowCommands, ScoreSumsSaturateInsteadOfOverflowing) {
  COrbWindow room;
  room.OnCommand("SetScore", {CxString("2147483000")});
  // 2147483000 + 99999999999 is far above the int range, so the sum stops at 2147483647.
  room.OnCommand("AddScore", {CxString("99999999999")});
  EXPECT_EQ(room.GetScore(), 2147483647);
  room.OnCommand("SetScore", {CxString("-2147483000")});
  // -2147483000 - 2147483647 is below the int range, so it stops at -2147483648.
  room.OnCommand("SubScore", {CxString("2147483647")});
  EXPECT_EQ(room.GetScore(), -2147483647 - 1);
  room.OnCommand("SetScore", {});  // a missing argument reads as 0
  EXPECT_EQ(room.GetScore(), 0);
}

struct LevelCase {
  const char* name;
  const char* definition;
  std::vector<std::vector<const char*>> commands;  // name, then arguments
  // Expected level and difficulty after the commands, and how many times OnLevelChanged ran.
  int level, difficulty, levelChanges;
};

class OrbWindowLevelTest : public testing::TestWithParam<LevelCase> {};

// Commands are sent by name with their text arguments, exactly as the definition loader would pass
// them.
TEST_P(OrbWindowLevelTest, LevelAndDifficultyStayInTheirRanges) {
  const LevelCase& c = GetParam();
  ProbeRoom room;
  room.GetDefinition().LoadFromText(c.definition, std::strlen(c.definition));
  room.OnRoomLoad();
  for (const auto& command : c.commands) {
    std::vector<CxString> arguments(command.begin() + 1, command.end());
    room.OnCommand(command[0], arguments);
  }
  EXPECT_EQ(room.GetLevel(), c.level);
  EXPECT_EQ(room.GetDifficulty(), c.difficulty);
  EXPECT_EQ(room.levelChanges, c.levelChanges);
  room.OnRoomUnload();
}

// Worked cases: SetLevel 12 above MaxLevel 9 leaves level 0 yet announces once. With the default
// range, 7 and then three NextLevel commands end at 9 with four announcements, so the level stops
// at 9 while every command announces. From 3 with a minimum of 2, two PrevLevel commands stop at
// 2. NextLevel at MaxLevel 2147483647 stays put without overflow. Three increases stop at
// difficulty 2. With range 1–5, 0 is refused, 5 is taken, a decrease gives 4, and 6 is refused.
// Difficulty commands announce no level change.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbWindowLevelTest,
    testing::Values(
        LevelCase{"AboveMaxLevelIsIgnoredButStillAnnounced", "[Options]\nMaxLevel=9\n", {{"SetLevel", "12"}}, 0, 0, 1},
        LevelCase{
            "SetLevelWithinTheRange", "", {{"setlevel", "7"}, {"NextLevel"}, {"NextLevel"}, {"NextLevel"}}, 9, 0, 4},
        LevelCase{"PrevLevelStopsAtTheMinimum",
                  "[Options]\nMinLevel=2\nMaxLevel=4\n",
                  {{"SetLevel", "3"}, {"PrevLevel"}, {"PrevLevel"}},
                  2,
                  0,
                  3},
        LevelCase{"LevelRangeAtTheIntegerLimit",
                  "[Options]\nMaxLevel=2147483647\n",
                  {{"SetLevel", "2147483647"}, {"NextLevel"}},
                  2147483647,
                  0,
                  2},
        LevelCase{"DifficultyStepsWithinZeroToTwo",
                  "",
                  {{"IncreaseDifficulty"}, {"IncreaseDifficulty"}, {"IncreaseDifficulty"}},
                  0,
                  2,
                  0},
        LevelCase{"DifficultyRangeFromTheDefinition",
                  "[Options]\nMinDifficulty=1\nMaxDifficulty=5\n",
                  {{"SetDifficulty", "0"}, {"SetDifficulty", "5"}, {"DecreaseDifficulty"}, {"SetDifficulty", "6"}},
                  0,
                  4,
                  0}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(OrbWindowTest, ScoreShowsInItsAreaAndBulgesBackInFiftyMillisecondSteps) {
  // The empty .ini is written first so the room folder exists before the font picture is saved
  // into it.
  harness.dir.Write("MainMenu/MainMenu.ini", "");
  std::unique_ptr<CxDrawSurface> strip = fontkit::BlockStrip();
  ASSERT_EQ(CxTgaCodec::Save(strip.get(), harness.dir.File("MainMenu/digits.tga").c_str(), 0), 0);
  // The picture is on disk now, so the surface is freed before the app starts.
  strip.reset();
  harness.dir.Write("MainMenu/MainMenu.ini",
                    "[Options]\nSize=-1,-1\n[Score]\nFont=MainMenu/digits.tga\nArea=10, 20, 209, 69\n"
                    "Color=255, 128, 300\nPointSize=30\n");
  RoomApp app(harness.Descriptor());
  std::vector<std::pair<int, uint32_t>> sizes;  // size changes and when
  uint32_t bulged = 0;
  std::string text;
  CxRect area;
  uint32_t color = 0;
  app.onFrame = [&](RoomApp& a) {
    CxDrawText& score = a.Room()->GetScoreText();
    if (a.frames == 1) {
      a.Room()->SetScore(120);
      text = score.GetText().str();
      area = score.GetRect();
      color = score.GetTextColor();
      // The bulge jumps the point size to 40; each change after that is recorded with the time
      // since this command.
      a.Room()->OnCommand("BuldgeScore", {CxString("40")});
      bulged = Now();
    }
    if (sizes.empty() || sizes.back().first != score.GetPointSize())
      sizes.emplace_back(score.GetPointSize(), Now() - bulged);
    if (Now() - bulged > 1000) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(text, "120");
  EXPECT_EQ(area, (CxRect{10, 20, 209, 69}));
  // 255, 128 and 300 become 255, 128 and 255 with an opaque alpha, giving 0xFFFF80FF.
  EXPECT_EQ(color, 0xFFFF80FFu);  // each part clamped to 0–255, opaque
  ASSERT_EQ(sizes.size(), 11u);   // 40, then ten steps down to 30
  EXPECT_EQ(sizes.front().first, 40);
  EXPECT_EQ(sizes.back().first, 30);
  for (size_t i = 1; i < sizes.size(); ++i) {
    EXPECT_EQ(sizes[i].first, 40 - static_cast<int>(i));
    // Size 40 - i is expected about 50 × i ms after the bulge, e.g. 35 near 250 ms and 30 near 500
    // ms, within 10 ms.
    EXPECT_NEAR(static_cast<double>(sizes[i].second), 50.0 * i, 10.0) << i;
  }
}

// --- reading definitions ---------------------------------------------------------

struct StateMapCase {
  const char* value;
  std::vector<int> frames;
};

class OrbStateMapTest : public testing::TestWithParam<StateMapCase> {};

// Each case builds a one-button definition and compares the button's five state frames with the
// expected ones.
TEST_P(OrbStateMapTest, GivenEntriesReplaceTheDefaultsFromTheFirst) {
  const std::string text = std::string("[Button0]\nFileName=b.tga\nStateMap=") + GetParam().value + "\n";
  CxOptions options;
  options.LoadFromText(text.data(), text.size());
  const std::vector<COrbButtonDefinition> buttons = ElkReadButtonDefinitions(options, COrbButtonKeys::kRoom);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(std::vector<int>(buttons[0].stateMap, buttons[0].stateMap + 5), GetParam().frames);
}

// Given entries replace the defaults 0–4 from the first slot on: "3, 3" gives 3, 3, 2, 3, 4, while
// "1" changes only the first. Entries after the fifth are dropped, an empty value keeps all
// defaults, and the unreadable "x" keeps its slot's default 0.
INSTANTIATE_TEST_SUITE_P(Cases, OrbStateMapTest,
                         testing::Values(StateMapCase{"3, 3", {3, 3, 2, 3, 4}}, StateMapCase{"", {0, 1, 2, 3, 4}},
                                         StateMapCase{"9,8,7,6,5,4,3", {9, 8, 7, 6, 5}},
                                         StateMapCase{"1", {1, 1, 2, 3, 4}}, StateMapCase{"x, 2", {0, 2, 2, 3, 4}}));

TEST(OrbRoomDefinition, ButtonsStopAtTheFirstSectionWithoutAFileName) {
  // Button1 is absent, so reading stops after Button0 and Button2 is never reached.
  const char text[] =
      "[Button0]\nFileName=a.tga\nNumFrames=0\nName=ThisNameIsLongerThanThirtyOneCharacters\nPosition=5, 6\n"
      "RolloverFile=r.wav\nRolloverPause=300\n"
      "[Button2]\nFileName=c.tga\n";
  CxOptions options;
  options.LoadFromText(text, sizeof text - 1);
  const std::vector<COrbButtonDefinition> buttons = ElkReadButtonDefinitions(options, COrbButtonKeys::kRoom);
  ASSERT_EQ(buttons.size(), 1u);
  const COrbButtonDefinition& b = buttons[0];
  EXPECT_EQ(b.section, CxString("Button0"));
  EXPECT_EQ(b.numFrames, 1);  // a frame count below 1 is refused
  // The long name is cut to its first 31 characters.
  EXPECT_EQ(b.name, CxString("ThisNameIsLongerThanThirtyOneCh"));
  EXPECT_EQ(b.position, (CxPoint{5, 6}));
  EXPECT_EQ(b.rolloverPause, 300);
  // A rollover sound file alone still leaves the rollover channel at -1, and a button with no
  // Cursor keeps -1.
  EXPECT_EQ(b.rolloverChannel, -1);
  EXPECT_EQ(b.cursor, -1);

  CxOptions unnamed;
  unnamed.LoadFromText("[Button0]\nFileName=a.tga\n", 26);
  // Without a Name key the button takes its section's name.
  EXPECT_EQ(ElkReadButtonDefinitions(unnamed, COrbButtonKeys::kRoom)[0].name, CxString("Button0"));
}

TEST(OrbRoomDefinition, OptionsTimeOutsStaticNamesAndRanges) {
  // Time-out scripts are read from OnTimeOut1 on and stop at the first absent number, so
  // OnTimeOut4 is skipped after 3 is not found. The static list keeps three names, trimmed and
  // with the empty one dropped. AmbientMovie1 has no FileName, so only the first movie is read.
  const char text[] =
      "[Options]\nSize=-1, 300\nOnTimeOut1=a()\nOnTimeOut2=b()\nOnTimeOut4=d()\nMaxLevel=20\n"
      "[Static]\nButtons=Back, Credits  ,,Help\n"
      "[AmbientMovie0]\nFileName=m.bik\nPosition=1,2\n[AmbientMovie1]\nPosition=3,4\n";
  CxOptions options;
  options.LoadFromText(text, sizeof text - 1);
  COrbRoomDefinition d;
  d.minDifficulty = 1;  // the room's current values are the defaults
  ElkReadRoomDefinition(options, &d);
  // Size is kept as written, -1 included; the application's size replaces -1 only when the room
  // loads.
  EXPECT_EQ(d.size, (CxPoint{-1, 300}));
  ASSERT_EQ(d.timeOutScripts.size(), 2u);
  EXPECT_EQ(d.timeOutScripts[1], CxString("b()"));
  EXPECT_EQ(d.minDifficulty, 1);
  EXPECT_EQ(d.maxLevel, 20);
  EXPECT_EQ(d.idleTime, 30000);
  ASSERT_EQ(d.staticButtons.size(), 3u);
  EXPECT_EQ(d.staticButtons[1], CxString("Credits"));
  ASSERT_EQ(d.ambientMovies.size(), 1u);
  EXPECT_EQ(d.ambientMovies[0].position, (CxPoint{1, 2}));
  // No [Score] section leaves the score text unmade.
  EXPECT_FALSE(d.score.IsMade());
}

// --- buttons ----------------------------------------------------------------------

namespace {

// A 32-bit strip of five 10 × 10 frames.
void WriteButtonPicture(const TempDir& dir, const std::string& name) {
  // Filled with a single colour, so every frame looks the same.
  CxDrawSurface picture;
  picture.Create(50, 10, 32);
  picture.FillRect(nullptr, 0xFF2040A0u);
  dir.Write(name, "");  // makes the folder
  ASSERT_EQ(CxTgaCodec::Save(&picture, dir.File(name).c_str(), 0), 0);
}

// Frames shown for button states 0 to 4.
std::vector<int> StateFrames(const COrbButton& button) {
  std::vector<int> frames;
  for (int s = 0; s < 5; ++s) frames.push_back(button.GetStateFrame(s));
  return frames;
}

}  // namespace

TEST_F(OrbWindowTest, ButtonsComeFromTheDefinitionAndAMissingPictureStillMakesOne) {
  WriteButtonPicture(harness.dir, "MainMenu/five.tga");
  // Button1 names a picture that does not exist but is still made; Button2 is absent, so Button3
  // is never read.
  harness.dir.Write("MainMenu/MainMenu.ini",
                    "[Options]\nSize=-1,-1\n"
                    "[Button0]\nFileName=MainMenu/five.tga\nName=Play\nPosition=10, 20\nStateMap=3, 3\n"
                    "ControlID=7\nMaskOnly=1\nCursor=12\nOnClick=clicked = 1\n"
                    "[Button1]\nFileName=MainMenu/missing.tga\n"
                    "[Button3]\nFileName=MainMenu/five.tga\n");
  RoomApp app(harness.Descriptor());
  app.onFrame = [&](RoomApp& a) {
    ProbeRoom* room = a.Room();
    ASSERT_EQ(room->GetButtons().size(), 2u);  // no "Button2": reading stops there
    // Looked up as "PLAY" while defined as "Play": button names are compared without regard to
    // case.
    COrbButton* play = room->FindButton("PLAY");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->GetParent(), room);
    EXPECT_EQ(play->GetPosition(), (CxPoint{10, 20}));
    EXPECT_EQ(play->GetZOrder(), 1000u);
    // ControlID becomes the user value, and MaskOnly=1 sets the pixel-exact sprite flag checked
    // below.
    EXPECT_EQ(play->GetUserValue(), 7);
    EXPECT_EQ(play->GetCursorID(), 12);
    EXPECT_TRUE(play->GetSpriteFlags() & CxSprite::kPixelExact);
    EXPECT_EQ(play->GetBlitMode(), 3);  // a 32-bit picture draws by its alpha
    EXPECT_EQ(StateFrames(*play), (std::vector<int>{3, 3, 2, 3, 4}));
    EXPECT_EQ(play->GetOnClick(), CxString("clicked = 1"));
    COrbButton* broken = room->FindButton("Button1");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetParent(), room);
    EXPECT_EQ(broken->GetPosition(), (CxPoint{-1000, -1000}));  // no "Position": off the screen
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_TRUE(log.Contains("Button Button1: could not load MainMenu/missing.tga"));
}

struct ButtonCommandCase {
  const char* name;
  std::vector<std::vector<const char*>> commands;
  bool visible, enabled, flashing;
  int state;
  std::vector<int> events;  // what the room heard from the button
};

// No app runs in these cases; the fixture only registers the TGA loader and gives each case its
// own directory.
class OrbWindowButtonCommandTest : public testing::TestWithParam<ButtonCommandCase> {
protected:
  void SetUp() override { CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr); }
  TempDir dir;
};

// The local room records every button event, or -1 when no button is passed, and the picture path
// comes from dir.File.
TEST_P(OrbWindowButtonCommandTest, CommandsNameTheButtonWithoutRegardToCase) {
  const ButtonCommandCase& c = GetParam();
  WriteButtonPicture(dir, "five.tga");
  const std::string text = "[Button0]\nFileName=" + dir.File("five.tga") + "\nName=Play\nPosition=1, 1\n";
  class Room : public ProbeRoom {
  public:
    void OnButtonEvent(COrbButton* button, int event) override { heard.push_back(button ? event : -1); }
    std::vector<int> heard;
  } room;
  room.SetName("Menu");
  room.GetDefinition().LoadFromText(text.data(), text.size());
  room.OnRoomLoad();
  for (const auto& command : c.commands)
    room.OnCommand(command[0], std::vector<CxString>(command.begin() + 1, command.end()));
  COrbButton* play = room.FindButton("play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->IsVisible(), c.visible);
  EXPECT_EQ(play->IsEnabled(), c.enabled);
  EXPECT_EQ(play->IsFlashing(), c.flashing);
  EXPECT_EQ(play->GetButtonState(), c.state);
  EXPECT_EQ(room.heard, c.events);
  room.OnRoomUnload();
}

// Disabling moves the button to state 4 and reports 4; enabling returns it to 0 and reports 0.
// SetButtonState 2 reports 2. Hiding, showing and flashing report nothing. An unknown name, a
// missing name and an empty name all leave the button as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbWindowButtonCommandTest,
    testing::Values(
        ButtonCommandCase{"HideAndShow", {{"HideButton", "PLAY"}}, false, true, false, 0, {}},
        ButtonCommandCase{"ShowAgain", {{"HideButton", "play"}, {"showbutton", "Play"}}, true, true, false, 0, {}},
        ButtonCommandCase{"Disable", {{"DisableButton", "Play"}}, true, false, false, 4, {4}},
        ButtonCommandCase{
            "EnableAgain", {{"DisableButton", "Play"}, {"EnableButton", "Play"}}, true, true, false, 0, {4, 0}},
        ButtonCommandCase{"FlashWithTheDefaultPeriod", {{"StartFlashButton", "Play"}}, true, true, true, 0, {}},
        ButtonCommandCase{"StopFlashing",
                          {{"StartFlashButton", "Play", "100"}, {"StopFlashButton", "Play"}},
                          true,
                          true,
                          false,
                          0,
                          {}},
        ButtonCommandCase{"SetState", {{"SetButtonState", "Play", "2"}}, true, true, false, 2, {2}},
        ButtonCommandCase{"UnknownButtonDoesNothing",
                          {{"HideButton", "Nope"}, {"DisableButton"}, {"SetButtonState", "", "3"}},
                          true,
                          true,
                          false,
                          0,
                          {}}),
    [](const testing::TestParamInfo<ButtonCommandCase>& info) { return info.param.name; });

TEST_F(OrbWindowTest, SharedButtonsJoinTheRoomWhileLoadedAndLiveOn) {
  WriteButtonPicture(harness.dir, "back.tga");
  // orb.ini at the top of the directory defines the shared buttons: Back, one whose picture does
  // not exist, Other, and Button4 after an absent Button3.
  harness.dir.Write("orb.ini",
                    "[Button0]\nFileName=back.tga\nName=Back\nPosition=700, 550\n"
                    "[Button1]\nFileName=missing.tga\nName=Gone\n"
                    "[Button2]\nFileName=back.tga\nName=Other\n"
                    "[Button4]\nFileName=back.tga\nName=NeverRead\n");
  // The static list is split at the comma and at the space; "help" and "gone" name no shared
  // button, so only Back joins the room.
  harness.dir.Write("MainMenu/MainMenu.ini", "[Options]\nSize=-1,-1\n[Static]\nButtons=help,BACK gone\n");
  RoomApp app(harness.Descriptor());
  std::vector<std::string> globals;
  COrbButton* back = nullptr;
  bool inRoom = false, shownInRoom = false, detachedAfter = false;
  app.onFrame = [&](RoomApp& a) {
    if (a.frames == 1) {
      for (const auto& b : a.GetGlobalButtons()) globals.push_back(b->GetName().str());
      back = a.Room()->FindButton("back");
      inRoom = back && back->GetParent() == a.Room() && a.Room()->GetButtons().size() == 1;
      shownInRoom = back && back->IsShown() && back->GetPosition() == CxPoint{700, 550};
      a.GotoRoom("Other");
    }
    if (a.frames == 3) {
      // After the room is left, Back is no longer parented to it and is still the first shared
      // button.
      detachedAfter = back && back->GetParent() == nullptr && a.GetGlobalButtons().front().get() == back;
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(globals, (std::vector<std::string>{"Back", "Other"}));  // the missing picture is skipped
  EXPECT_TRUE(inRoom);
  EXPECT_TRUE(shownInRoom);
  EXPECT_TRUE(detachedAfter);
}

TEST_F(OrbWindowTest, RoomHearsItsButtonsThroughNotifications) {
  WriteButtonPicture(harness.dir, "MainMenu/five.tga");
  harness.dir.Write("MainMenu/MainMenu.ini",
                    "[Options]\nSize=-1,-1\n[Button0]\nFileName=MainMenu/five.tga\nName=Play\nPosition=100, 100\n"
                    "OnClick=clicks = (clicks or 0) + 1\n");
  class ClickRoom : public ProbeRoom {
  public:
    void OnButtonEvent(COrbButton* button, int event) override {
      if (button && button->GetName().EqualsNoCase("Play")) heard.push_back(event);
    }
    std::vector<int> heard;
  };
  // The old MainMenu registrar goes before a new one under the same name is made, so MainMenu
  // rooms become ClickRoom.
  mainMenu.reset();
  mainMenu.emplace("MainMenu", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<ClickRoom>(); });
  RoomApp app(harness.Descriptor());
  std::vector<int> heard;
  int clicks = 0;
  app.onFrame = [&](RoomApp& a) {
    if (a.frames == 1) {
      // The click lands at 105, 105, inside the 10 × 10 button placed at 100, 100.
      harness.window.PushClick(105, 105);
    }
    if (a.frames == 10) {
      // Frame 10 leaves time for the whole click to be handled.
      heard = dynamic_cast<ClickRoom*>(a.GetCurrentRoom())->heard;
      clicks = a.GetScriptEngine()->GetInteger("clicks", 0);
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(heard, (std::vector<int>{2, 1, 0, 10}));  // enter, press, release inside, click
  EXPECT_EQ(clicks, 1);
}

// --- movies ----------------------------------------------------------------------

namespace {

// Three flat frames of 32 × 24, 50 ms each.
void WriteMovie(const TempDir& dir, const std::string& name) {
  ApngRecipe recipe;
  recipe.width = 32;
  recipe.height = 24;
  recipe.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  dir.Write(name, WriteApng(recipe));
}

}  // namespace

// The movie module must be registered before the room asks for ambient movies.
TEST_F(OrbWindowTest, AmbientMoviesLoopBehindTheRoomWhileItIsLoaded) {
  ElkRegisterMovieModule();
  WriteMovie(harness.dir, "MainMenu/ambient.apng");
  harness.dir.Write("MainMenu/MainMenu.ini",
                    "[Options]\nSize=-1,-1\n[AmbientMovie0]\nFileName=MainMenu/ambient.bik\nPosition=5, 6\n"
                    "[AmbientMovie1]\nFileName=MainMenu/missing.bik\n[AmbientMovie3]\nFileName=MainMenu/ambient.bik\n");
  RoomApp app(harness.Descriptor());
  int movies = 0, moviesAfter = -1;
  bool placed = false, playing = false;
  app.onFrame = [&](RoomApp& a) {
    if (a.frames == 1) {
      for (CxDisplayObject* child : a.Room()->GetChildren()) {
        auto* movie = dynamic_cast<CxMovie*>(child);
        if (!movie) continue;
        ++movies;
        // The ambient movie is expected at its Position, at z order 2147483647, and looping.
        placed = movie->GetPosition() == CxPoint{5, 6} && movie->GetZOrder() == 2147483647u && movie->IsLooping();
      }
    }
    // A looping movie still plays long after its 150 ms of frames.
    if (a.frames == 40) {  // long past the movie's three frames
      for (CxDisplayObject* child : a.Room()->GetChildren())
        if (auto* movie = dynamic_cast<CxMovie*>(child)) playing = movie->IsPlaying();
      a.GotoRoom("Other");
    }
    if (a.frames == 42) {
      // After the room is left, no movie is left open.
      moviesAfter = CxMovie::MovieCount();
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(movies, 1);  // reading stops at the first section without a file; a missing one is left out
  EXPECT_TRUE(placed);
  EXPECT_TRUE(playing);
  EXPECT_EQ(moviesAfter, 0);
  EXPECT_TRUE(log.Contains("Room MainMenu: could not open the ambient movie MainMenu/missing.bik"));
}

struct FadeCase {
  const char* name;
  // Whether the fade file is written, whether SetSkipFade asks to skip it, and whether a fade is
  // expected.
  bool fadeFile;
  bool skipFade;
  bool played;
};

class OrbWindowFadeTest : public OrbWindowTest, public testing::WithParamInterface<FadeCase> {};

TEST_P(OrbWindowFadeTest, EntryFadePlaysWithTheRoomPausedWhenItsFileExists) {
  const FadeCase& c = GetParam();
  ElkRegisterMovieModule();
  harness.dir.Write("MainMenu/MainMenu.ini", "[Options]\nSize=-1,-1\n");
  RoomApp app(harness.Descriptor());
  app.firstRoom = "Other";  // MainMenu comes once the window is active, so activation cannot resume it
  bool played = false, pausedDuringFade = true;
  app.onFrame = [&](RoomApp& a) {
    // While a movie is the modal object the fade is playing: this records it and checks that
    // MainMenu stays paused, then returns so the quit check below waits until the fade is over.
    if (dynamic_cast<CxMovie*>(CxDisplayTree::Modal())) {
      played = true;
      // pausedDuringFade starts true and is ANDed on each fade frame, so one unpaused frame fails
      // the test.
      if (auto* room = dynamic_cast<ProbeRoom*>(a.GetCurrentRoom())) pausedDuringFade &= room->IsPaused();
      return;
    }
    if (a.frames == 5) {
      if (c.fadeFile) WriteMovie(harness.dir, "COMMON/FADE0.apng");  // stands in for "COMMON/FADE0.SMK"
      COrbWindow::SetSkipFade(c.skipFade);
      a.GotoRoom("MainMenu");
    }
    // Room() is nullptr in Other, so the app quits only once MainMenu is current and no longer
    // paused.
    if (a.Room() && !a.Room()->IsPaused()) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(played, c.played);
  EXPECT_TRUE(pausedDuringFade);
  EXPECT_FALSE(COrbWindow::GetSkipFade());  // the switch serves one entry
}

// The fade plays only when its file exists and no skip was asked for.
INSTANTIATE_TEST_SUITE_P(Cases, OrbWindowFadeTest,
                         testing::Values(FadeCase{"Played", true, false, true},
                                         FadeCase{"SkippedWhenAsked", true, true, false},
                                         FadeCase{"MissingFileIsSkipped", false, false, false}),
                         [](const testing::TestParamInfo<FadeCase>& info) { return info.param.name; });
