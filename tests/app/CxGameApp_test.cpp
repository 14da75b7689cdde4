/*
 * Tests the room stack and room life cycle of the game application without its main loop.
 * RoomFixture registers four StepRoom rooms, and each one appends "name:step" through g_steps, so
 * tests can check the order of load, enter, update, leave and unload. Tests call Create and
 * Initialize by hand, drive frames with OnFrame directly or through Apply's small set of
 * operations, and end with Stop, Shutdown and Destroy. A room change is requested first and
 * carried out on a later frame.
 */
#include "app/CxGameApp.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "support/AppHarness.h"

namespace {

// Null outside a test, so rooms record nothing then. TearDown resets it because it points at a
// fixture member.
std::vector<std::string>* g_steps = nullptr;

class StepRoom : public CxGameWindow {
public:
  int OnRoomEnter() override { return Step("enter"), 0; }
  int OnRoomLeave() override {
    Step("leave");
    // A room asked for from inside the leave step tests a request made while a switch is under
    // way. It only happens when requester is set.
    if (!requestOnLeave.empty() && requester) requester->GotoRoom(requestOnLeave.c_str());
    return 0;
  }
  int OnRoomUnload() override { return Step("unload"), 0; }
  int OnRoomLoad() override { return Step("load"), 0; }
  void RoomUpdate() override { Step("update"); }

  // Static because the registrar's factory creates the rooms. Tests set these before the switch
  // and clear requestOnLeave afterwards.
  static inline std::string requestOnLeave;
  static inline CxGameApp* requester = nullptr;

private:
  void Step(const char* what) {
    // The room's registered name is used as a prefix so steps from different rooms can be told
    // apart.
    if (g_steps) g_steps->push_back(GetName().str() + ":" + what);
  }
};

std::unique_ptr<CxGameWindow> NewStepRoom() { return std::make_unique<StepRoom>(); }

std::string Join(const CxStack<CxString>& stack) {
  std::string out;
  // Bottom first, comma separated; a stack of MainMenu under LevelSelect gives
  // "MainMenu,LevelSelect".
  for (int i = 0; i < stack.Count(); ++i) out += (i ? "," : "") + stack.At(i).str();
  return out;
}

// Applies one scripted operation: goto:X push:X pop popuntil:X frame pause resume reload.
void Apply(CxGameApp& app, const std::string& op) {
  // With no colon, npos makes the verb the whole op and the argument empty, so "pop" and "frame"
  // need no colon; "popuntil:mainmenu" gives verb "popuntil" and argument "mainmenu".
  const size_t colon = op.find(':');
  const std::string verb = op.substr(0, colon);
  const std::string arg = colon == std::string::npos ? "" : op.substr(colon + 1);
  if (verb == "goto") app.GotoRoom(arg.c_str());
  else if (verb == "push") app.PushRoom(arg.c_str());
  else if (verb == "pop") app.PopRoom();
  else if (verb == "popuntil") app.PopUntil(arg.c_str());
  else if (verb == "frame") app.OnFrame();
  else if (verb == "pause") app.PauseRoom();
  else if (verb == "resume") app.ResumeRoom();
  else if (verb == "reload") app.ReloadRoom();
  else FAIL() << "unknown op " << op;
}

struct StackCase {
  const char* name;
  std::vector<std::string> ops;
  const char* stack;    // names bottom first
  const char* current;  // "" for none
  bool leaving;         // IsLeavingRoom after the ops
};

class RoomFixture : public testing::Test {
protected:
  void SetUp() override {
    // The registration order matters: the creation-order test expects MainMenu first.
    for (const char* name : {"MainMenu", "LevelSelect", "GamePhase", "ScoreMenu"}) registrars.emplace_back(name);
    g_steps = &steps;
  }
  void TearDown() override { g_steps = nullptr; }

  struct Registration {
    // Holding the registrar by pointer keeps it at one address while the vector grows and moves
    // its elements.
    explicit Registration(const char* name) : registrar(new CxGameRoomRegistrar(name, &NewStepRoom)) {}
    std::unique_ptr<CxGameRoomRegistrar> registrar;
  };
  AppHarness harness;
  std::vector<Registration> registrars;
  std::vector<std::string> steps;
};

class RoomStack : public RoomFixture, public testing::WithParamInterface<StackCase> {};

TEST_P(RoomStack, EdgeCases) {
  const StackCase& c = GetParam();
  // With a limit of 3, a fourth push still switches rooms but leaves the stack at three names, as
  // FullStackStillSwitches expects.
  harness.WriteOptions("[Engine.Game]\nRoomStackSize=3\n");
  CxGameApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  for (const std::string& op : c.ops) Apply(app, op);
  EXPECT_EQ(Join(app.GetRoomStack()), c.stack);
  // An empty string stands for no current room, matching the cases' "" entries.
  EXPECT_STREQ(app.GetCurrentRoom() ? app.GetCurrentRoom()->GetName().c_str() : "", c.current);
  EXPECT_EQ(app.IsLeavingRoom(), c.leaving);
  app.Stop();
  app.Shutdown();
  app.Destroy();
}

// For example, GotoOnTwoReplacesTop goes MainMenu, then MainMenu,LevelSelect, then a third goto
// replaces the top to give MainMenu,GamePhase.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomStack,
    testing::Values(
        StackCase{"GotoOnEmptyPushes", {"goto:MainMenu", "frame"}, "MainMenu", "MainMenu", false},
        StackCase{"GotoOnOneNamePushesWithoutPopping", {"goto:MainMenu", "goto:LevelSelect"}, "MainMenu,LevelSelect",
                  "", true},
        StackCase{"GotoOnTwoReplacesTop",
                  {"goto:MainMenu", "goto:LevelSelect", "goto:GamePhase", "frame"},
                  "MainMenu,GamePhase", "GamePhase", false},
        StackCase{"NamesIgnoreCase", {"goto:mainmenu", "frame"}, "MainMenu", "MainMenu", false},
        StackCase{"UnknownNameChangesNothing",
                  {"goto:MainMenu", "goto:LevelSelect", "frame", "goto:Nowhere", "push:Nowhere"},
                  "MainMenu,LevelSelect", "LevelSelect", false},
        StackCase{"PopWithOneNameKeepsStackAndClearsPending",
                  {"goto:MainMenu", "frame", "push:LevelSelect", "pop", "pop", "frame"},
                  "MainMenu", "MainMenu", false},
        StackCase{"PopReturnsToTheNameBelow",
                  {"goto:MainMenu", "frame", "push:LevelSelect", "frame", "pop", "frame"},
                  "MainMenu", "MainMenu", false},
        StackCase{"FullStackStillSwitches",
                  {"push:MainMenu", "push:LevelSelect", "push:GamePhase", "push:ScoreMenu", "frame"},
                  "MainMenu,LevelSelect,GamePhase", "ScoreMenu", false},
        StackCase{"PopUntilStopsAtTheName",
                  {"push:MainMenu", "push:LevelSelect", "push:GamePhase", "popuntil:mainmenu", "frame"},
                  "MainMenu", "MainMenu", false},
        StackCase{"PopUntilUnknownNameEndsAtTheBottom",
                  {"push:MainMenu", "push:LevelSelect", "frame", "popuntil:Nowhere", "frame"},
                  "MainMenu", "MainMenu", false},
        StackCase{"PopUntilTopDoesNothing",
                  {"push:MainMenu", "push:LevelSelect", "frame", "popuntil:LevelSelect"},
                  "MainMenu,LevelSelect", "LevelSelect", false},
        StackCase{"LeavingLastsUntilTheNextFrame", {"goto:MainMenu"}, "MainMenu", "", true}),
    [](const testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST_F(RoomFixture, EnteringAndLeavingRunTheStepsInOrder) {
  CxGameApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  app.GotoRoom("MainMenu");
  app.OnFrame();
  app.PushRoom("MainMenu");  // the current room again: no leave, no enter
  app.OnFrame();
  app.PushRoom("LevelSelect");
  app.OnFrame();
  // Reloading unloads and loads LevelSelect without a leave or an enter; Stop then leaves and
  // unloads it, as the expected steps show.
  app.ReloadRoom();
  app.Stop();
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "MainMenu:load", "MainMenu:enter", "MainMenu:update", "MainMenu:update", "MainMenu:leave",
                       "MainMenu:unload", "LevelSelect:load", "LevelSelect:enter", "LevelSelect:update",
                       "LevelSelect:unload", "LevelSelect:load", "LevelSelect:leave", "LevelSelect:unload"}));
  // After Stop no room is live any more.
  EXPECT_EQ(app.GetLiveRooms().Count(), 0);
  app.Shutdown();
  app.Destroy();
}

TEST_F(RoomFixture, ARoomMadePendingDuringTheLeaveWaitsForTheNextFrame) {
  CxGameApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  app.GotoRoom("MainMenu");
  app.OnFrame();
  StepRoom::requester = &app;
  StepRoom::requestOnLeave = "GamePhase";
  app.GotoRoom("LevelSelect");
  // The request made during the leave is not carried out in this frame, so afterwards there is no
  // current room and the app is still leaving.
  app.OnFrame();
  StepRoom::requestOnLeave.clear();
  EXPECT_EQ(app.GetCurrentRoom(), nullptr);
  EXPECT_TRUE(app.IsLeavingRoom());
  // The next frame enters the room requested during the leave.
  app.OnFrame();
  EXPECT_STREQ(app.GetCurrentRoom()->GetName().c_str(), "GamePhase");
  app.Stop();
  app.Shutdown();
  app.Destroy();
}

TEST_F(RoomFixture, PausedTwiceNeedsTwoResumesAndExtraResumesAreIgnored) {
  CxGameApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  app.GotoRoom("MainMenu");
  app.OnFrame();
  steps.clear();
  for (const char* op : {"pause", "pause", "frame", "resume", "frame", "resume", "frame", "resume", "pause", "frame"})
    Apply(app, op);
  // The only update comes on the frame after the second resume. The third resume is ignored rather
  // than taking the count below zero, so the final pause leaves the count at 1 and the last frame
  // does no update.
  EXPECT_EQ(steps, (std::vector<std::string>{"MainMenu:update"}));
  EXPECT_EQ(app.GetCurrentRoom()->GetPauseCount(), 1);
  app.Stop();
  app.Shutdown();
  app.Destroy();
}

TEST_F(RoomFixture, RoomsAreCreatedFirstRegisteredThenTheRestInReverse) {
  CxGameApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  std::string order;
  for (CxGameWindow* room : app.GetLiveRooms()) order += room->GetName().str() + " ";
  // The first registered room comes first, then the rest in reverse order of registration.
  EXPECT_EQ(order, "MainMenu ScoreMenu GamePhase LevelSelect ");
  app.Stop();
  app.Shutdown();
  app.Destroy();
}

TEST_F(RoomFixture, InstallPathComesFromSettingsAndOptionsWin) {
  harness.system.WriteSetting("Software\\Corvantis\\TestApp", "InstallPath", "C:\\Games\\Heartline");
  {
    CxGameApp app(harness.Descriptor());
    app.Create();
    // The stored backslashes become forward slashes and a trailing slash is added.
    EXPECT_STREQ(app.GetInstallPath().c_str(), "C:/Games/Heartline/");
    app.Destroy();
  }
  // An InstallPath in the options file takes precedence over the stored setting, and it also gets
  // a trailing slash.
  harness.WriteOptions("[Startup]\nInstallPath=/opt/heartline\n");
  {
    CxGameApp app(harness.Descriptor());
    app.Create();
    EXPECT_STREQ(app.GetInstallPath().c_str(), "/opt/heartline/");
    app.Destroy();
  }
}

}  // namespace
