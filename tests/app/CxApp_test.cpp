#include "app/CxApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "core/CxRandom.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxTgaCodec.h"
#include "script/CxLuaEngine.h"
#include "support/ZipWriter.h"
#include "support/AppHarness.h"

namespace {

std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& step) {
  if (g_trace) g_trace->push_back(step);
}

// A room that records its steps and can refuse to quit or fail.
class TraceRoom : public CxGameWindow {
public:
  int OnRoomInit() override { return Trace("init"), 0; }
  int OnRoomLoad() override { return Trace("load"), 0; }
  int OnRoomEnter() override { return Trace("enter"), 0; }
  int OnRoomLeave() override { return Trace("leave"), 0; }
  int OnRoomUnload() override { return Trace("unload"), 0; }
  int OnRoomExit() override { return Trace("exit"), 0; }
  void RoomUpdate() override {
    ++updates;
    if (failOnUpdate) ReportError(13, "room failed");
  }
  bool CanQuit() override { return !refuseQuit; }
  void OnPause() override { Trace("pause"); }
  void OnResume() override { Trace("resume"); }

  static inline bool refuseQuit = false;
  static inline bool failOnUpdate = false;
  int updates = 0;
};

// An application that records the run sequence and enters a room at start.
class TraceApp : public CxGameApp {
public:
  explicit TraceApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  void Create() override {
    Trace("Create");
    CxGameApp::Create();
  }
  void Initialize() override {
    Trace("Initialize");
    CxGameApp::Initialize();
  }
  void Start() override {
    Trace("Start");
    GotoRoom("Trace");
  }
  void MainLoop() override {
    Trace("MainLoop");
    CxGameApp::MainLoop();
  }
  void Stop() override {
    Trace("Stop");
    CxGameApp::Stop();
  }
  void Shutdown() override {
    Trace("Shutdown");
    CxGameApp::Shutdown();
  }
  void Destroy() override {
    Trace("Destroy");
    CxGameApp::Destroy();
  }
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    boxes.push_back(std::string(caption) + ": " + text);
    return errorChoice;
  }
  std::vector<std::string> boxes;

  int frames = 0;
  std::function<void(TraceApp&)> onFrame;
  ErrorBoxChoice errorChoice = kContinue;
};

TraceRoom* CurrentTraceRoom(CxGameApp& app) { return static_cast<TraceRoom*>(app.GetCurrentRoom()); }

class CxAppTest : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("Trace", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<TraceRoom>(); });
    g_trace = &trace;
    TraceRoom::refuseQuit = false;
    TraceRoom::failOnUpdate = false;
  }
  void TearDown() override { g_trace = nullptr; }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
  std::vector<std::string> trace;
  LogCapture log;
};

}  // namespace

TEST_F(CxAppTest, RunsTheSequenceInOrderAndAgainOnRestart) {
  TraceApp app(harness.Descriptor());
  int runs = 0;
  app.onFrame = [&](TraceApp& a) {
    if (a.frames % 3 == 0) (runs++ == 0) ? a.RequestRestart() : a.RequestQuit();
  };
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_EQ(trace.size(), 26u);
  EXPECT_EQ(trace.front(), "Create");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Create"), 2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Destroy"), 2);
  // Room steps run inside the loop's first frame, after MainLoop began.
  const std::vector<std::string> firstRun(trace.begin(), trace.begin() + 13);
  EXPECT_EQ(firstRun, (std::vector<std::string>{"Create", "Initialize", "Start", "MainLoop", "init", "load", "enter",
                                                "Stop", "leave", "unload", "exit", "Shutdown", "Destroy"}));
  EXPECT_EQ(harness.window.CreateCount(), 2);
}

TEST_F(CxAppTest, DisplayAppErrorEndsTheRunButShutsDown) {
  harness.WriteOptions("[Engine]\nMaxErrorCount=10\n");
  TraceApp app(harness.Descriptor());
  app.errorChoice = CxDisplayApp::kQuit;
  TraceRoom::failOnUpdate = true;
  EXPECT_EQ(app.Main({"prog"}), 0);
  // Stop is skipped; Shutdown and Destroy still run.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Stop"), 0);
  EXPECT_EQ(trace[trace.size() - 2], "Shutdown");
  EXPECT_EQ(trace.back(), "Destroy");
  EXPECT_TRUE(log.Contains("DisplayAppError"));
  EXPECT_EQ(ElkGetErrorCount(), 1);
  // The error callback is back to the one in place before the run.
  EXPECT_TRUE(static_cast<bool>(ElkGetErrorCallback()));
}

TEST_F(CxAppTest, ErrorsAnsweredWithContinueStillEndTheLoopAtMaxErrorCount) {
  harness.WriteOptions("[Engine]\nMaxErrorCount=3\n");
  TraceApp app(harness.Descriptor());
  TraceRoom::failOnUpdate = true;
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_EQ(ElkGetErrorCount(), 3);
  EXPECT_EQ(app.frames, 3);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Stop"), 1);
}

TEST_F(CxAppTest, MaxErrorCountZeroReturnsRightAfterStart) {
  harness.WriteOptions("[Engine]\nMaxErrorCount=0\n");
  TraceApp app(harness.Descriptor());
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_EQ(app.frames, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"Create", "Initialize", "Start", "MainLoop", "Stop", "Shutdown",
                                              "Destroy"}));
}

TEST_F(CxAppTest, ARoomThatRefusesToQuitKeepsTheApplicationRunning) {
  TraceApp app(harness.Descriptor());
  TraceRoom::refuseQuit = true;
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 2) {
      harness.window.Push(CxMessage::Close);
      a.RequestRestart();  // refused too, but restart stays set
    }
    if (a.frames == 10) {
      EXPECT_FALSE(a.IsQuitting());
      EXPECT_TRUE(a.IsRestartPending());
      TraceRoom::refuseQuit = false;
      a.RequestQuit();
    }
    if (a.frames > 10 && a.IsRestartPending() == false) a.RequestQuit();
  };
  EXPECT_EQ(app.Main({"prog"}), 0);
  // The successful quit restarted once (restart was still set).
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Create"), 2);
}

TEST_F(CxAppTest, SecondInstanceEndsAtOnceWithZero) {
  harness.system.SetLockHeldElsewhere(true);
  TraceApp app(harness.Descriptor());
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(harness.window.CreateCount(), 0);
}

TEST_F(CxAppTest, NoRegisteredRoomIsError13AndQuits) {
  registration.reset();
  ASSERT_EQ(CxGameRoomRegistrar::Head(), nullptr);
  TraceApp app(harness.Descriptor());
  EXPECT_EQ(app.Main({"prog"}), 13);
  EXPECT_EQ(ElkGetLastErrorCode(), 13);
  EXPECT_EQ(app.boxes, (std::vector<std::string>{"Unknown Error: No rooms have been registered.  Game will now terminate"}));
  EXPECT_EQ(app.frames, 0);
}

namespace {
std::vector<std::string> g_calls;
CxApp* g_idleApp = nullptr;
void IdleC() { g_calls.push_back("C"); }
void IdleB() { g_calls.push_back("B"); }
void IdleA() {
  g_calls.push_back("A");
  // Removes itself and the next entry, and adds a new one at the end.
  g_idleApp->RemoveIdleFunction(&IdleA);
  g_idleApp->RemoveIdleFunction(&IdleB);
  g_idleApp->AddIdleFunction(&IdleB);
}
}  // namespace

TEST_F(CxAppTest, IdleFunctionsMayChangeTheListWhileItIsWalked) {
  TraceApp app(harness.Descriptor());
  g_idleApp = &app;
  g_calls.clear();
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 1) {
      a.AddIdleFunction(&IdleA);
      a.AddIdleFunction(&IdleB);
      a.AddIdleFunction(&IdleC);
      a.AddIdleFunction(&IdleC);  // at most once
    }
    if (a.frames == 3) a.RequestQuit();
  };
  app.Main({"prog"});
  // Frame 2: A (removes A and B, re-adds B at the end), C, B. Frame 3: C, B.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "C", "B", "C", "B"}));
  EXPECT_EQ(app.IdleFunctionCount(), 0);  // Destroy empties the list
}

TEST_F(CxAppTest, MinimizingStopsFramesButNotMessages) {
  TraceApp app(harness.Descriptor());
  int minimizedAt = -1;
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 2) {
      harness.window.Push(CxMessage::Size, 1);  // minimized
      harness.window.Push(CxMessage::Move, 0, 0, 5, 5);
      harness.window.Push(CxMessage::Size, 0, 0, 800, 600);  // restored
      minimizedAt = a.frames;
    }
    if (a.frames == 3) {
      EXPECT_EQ(harness.window.Pending(), 0) << "messages are processed while minimized";
      a.RequestQuit();
    }
  };
  const uint32_t before = harness.clock.Ticks();
  app.Main({"prog"});
  EXPECT_EQ(app.frames, 3);
  // Two iterations ran minimized (the size and the move) with the 50 ms sleep each.
  EXPECT_GE(harness.clock.Ticks() - before, 2u * 50u);
}

TEST_F(CxAppTest, DeactivationPausesTheRoomAndActivationResumesIt) {
  TraceApp app(harness.Descriptor());
  int updatesWhilePaused = -1;
  app.onFrame = [&](TraceApp& a) {
    TraceRoom* room = CurrentTraceRoom(a);
    if (a.frames == 2) harness.window.Push(CxMessage::Activate, 0, 0);
    if (a.frames == 4) {
      EXPECT_FALSE(a.IsActive());
      EXPECT_EQ(room->GetPauseCount(), 1);
      updatesWhilePaused = room->updates;
    }
    if (a.frames == 6) {
      EXPECT_EQ(room->updates, updatesWhilePaused) << "a paused room gets no update";
      harness.window.Push(CxMessage::Activate, 1, 0);
    }
    if (a.frames == 8) {
      EXPECT_EQ(room->GetPauseCount(), 0);
      EXPECT_GT(room->updates, updatesWhilePaused);
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_NE(std::find(trace.begin(), trace.end(), "pause"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "resume"), trace.end());
}

TEST_F(CxAppTest, AltQAndAltF4RequestQuit) {
  for (int key : {0x10000000 | 'Q', 0x10000000 | 'q', 0x10000000 | 260}) {
    TraceApp app(harness.Descriptor());
    app.onFrame = [&](TraceApp& a) {
      if (a.frames == 1) harness.window.Push(CxMessage::KeyDown, key, 1);
      if (a.frames > 50) a.RequestQuit();
    };
    app.Main({"prog"});
    EXPECT_LT(app.frames, 5) << std::hex << key;
  }
}

TEST_F(CxAppTest, ConstructionReadsTheSeedAndIdentity) {
  harness.WriteOptions("[Engine]\nRandomNumberSeed=1\n");
  TraceApp app(harness.Descriptor("Named"));
  EXPECT_EQ(CxRandom::Next(), 41);
  EXPECT_STREQ(app.GetVersionText().c_str(), "Named v1.02 build 34");
  EXPECT_STREQ(app.GetBuildDate().c_str(), "Jan  1 2026 00:00:00");
  EXPECT_EQ(CxApp::Get(), &app);
}

// What the command line sets is in place before anything reads an option:
// the seed among them. It holds for the run only.
TEST_F(CxAppTest, SettingsGivenAtConstructionComeBeforeTheSeedIsRead) {
  harness.WriteOptions("[Engine]\nRandomNumberSeed=7\n");
  CxAppDescriptor descriptor = harness.Descriptor();
  descriptor.configureOptions = [](CxOptions& options) { options.SetString("Engine", "RandomNumberSeed", "1"); };
  TraceApp app(descriptor);
  EXPECT_EQ(CxRandom::Next(), 41);
  EXPECT_EQ(app.GetInt("Engine", "RandomNumberSeed", 0), 1);
  EXPECT_FALSE(app.IsDirty());  // never written back
}

// Before the display can show errors in its own box, they go to the system's
// message box as well as to the log; afterwards the display's box takes them.
TEST_F(CxAppTest, ErrorsBeforeTheDisplayGoToTheSystemBox) {
  harness.window.FailNextCreate();
  {
    TraceApp app(harness.Descriptor());
    EXPECT_EQ(app.Main({"prog"}), 13);
    ASSERT_EQ(harness.window.SystemErrorBoxes().size(), 1u);
    EXPECT_EQ(harness.window.SystemErrorBoxes()[0].caption, "Unknown Error");
    EXPECT_EQ(harness.window.SystemErrorBoxes()[0].text, "Unable to CreateWindow(TestApp)");
    EXPECT_TRUE(log.Contains("Unknown Error: Unable to CreateWindow(TestApp)"));
  }
  ElkResetErrorCount();
  TraceApp app(harness.Descriptor());
  app.onFrame = [](TraceApp& a) {
    if (a.frames == 3) ElkReportError(13, "later");
    if (a.frames == 5) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(app.boxes, (std::vector<std::string>{"Unknown Error: later"}));
  EXPECT_EQ(harness.window.SystemErrorBoxes().size(), 1u);  // none more
}

TEST_F(CxAppTest, KeyBindsRunTheirCommandAndTheKeyIsHandledAsUsual) {
  harness.WriteOptions("[Engine.Game.KeyBinds]\nf5=hits = (hits or 0) + 1\nQ=quitKey = true\n");
  TraceApp app(harness.Descriptor());
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 1) {
      harness.window.Push(CxMessage::KeyDown, 261, 1);            // F5
      harness.window.Push(CxMessage::Char, 'q', 1);               // lower case finds the bind of Q
      harness.window.Push(CxMessage::Char, 0x10000000 | 'q', 1);  // Alt+Q still quits
    }
    if (a.frames > 20) a.RequestQuit();
  };
  int hits = 0;
  bool quitKey = false;
  app.onFrame = [&, inner = app.onFrame](TraceApp& a) {
    inner(a);
    if (a.GetScriptEngine()) {
      hits = a.GetScriptEngine()->GetInteger("hits", 0);
      quitKey = a.GetScriptEngine()->GetInteger("quitKey and 1 or 0", 0) == 1;
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(hits, 1);
  EXPECT_TRUE(quitKey);
  EXPECT_LT(app.frames, 10);
}

TEST_F(CxAppTest, ScriptsRunFromAMountedZip) {
  ZipWriter zip;
  zip.AddFile("SCRIPTS/Level.lua", "levelSetting = { totalTime = 90 }\n");
  harness.dir.Write("data/levels.zip", zip.Build());
  // autorun.lua in the install folder mounts the archive and runs a script
  // from it, spelling the folder with another case and a backslash.
  harness.dir.Write("data/autorun.lua",
                    "assert(NewFileSystem('<Levels>', elk.app.GetInstallPath() .. 'levels.zip'))\n"
                    "dofile('<Levels>scripts\\\\level.lua')\n");
  harness.WriteOptions("[Startup]\nInstallPath=" + harness.dir.File("data") + "\n");
  TraceApp app(harness.Descriptor());
  int totalTime = 0;
  app.onFrame = [&](TraceApp& a) {
    totalTime = a.GetScriptEngine()->GetInteger("levelSetting.totalTime", 0);
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(totalTime, 90);
}

TEST_F(CxAppTest, TheScreenPresentsTheTreeAndCapturesWithoutTheCursor) {
  harness.WriteOptions("[Engine]\nUseDirectDraw=0\n");
  TraceApp app(harness.Descriptor());
  const std::string shot = harness.dir.File("shot.tga");  // the install folder is the program's
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 2) harness.window.Push(CxMessage::MouseMove, 0, 0, 30, 40);
    if (a.frames == 4) {
      a.GetScriptEngine()->RunString("ScreenCapture('<InstallPath>shot.tga')");
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_FALSE(harness.screen.IsFullScreen());
  EXPECT_GT(harness.screen.PresentCount(), 0);
  // The cursor was drawn at the mouse position in the presented picture...
  EXPECT_EQ(harness.screen.Frame()[static_cast<size_t>(45 * 800 + 31)], 0xFFFFFFFFu);
  // ...but the capture holds the back buffer, which the cursor never stays in.
  CxDrawSurface captured;
  ASSERT_EQ(CxTgaCodec::Load(&captured, shot.c_str(), 0), 0);
  EXPECT_EQ(captured.GetWidth(), 800);
  EXPECT_EQ(captured.GetPixel(31, 45) & 0xFFFFFF, 0u);
}

// Where the platform has colour pointers, the cursor is one: the pointer
// moves with the mouse however busy the main loop is, and the presented
// frames never hold it. A cursor change reaches the pointer at once.
struct PointerCase {
  const char* name;
  const char* options;
  bool platformPointer;
};

class CxAppPointerTest : public CxAppTest, public testing::WithParamInterface<PointerCase> {};

TEST_P(CxAppPointerTest, TheCursorIsThePlatformsColourPointerUnlessTurnedOff) {
  const PointerCase& c = GetParam();
  harness.screen.SetColorCursorsAvailable(true);
  harness.WriteOptions(c.options);
  TraceApp app(harness.Descriptor());
  CxSize first, second;
  CxPoint secondHotSpot;
  uint32_t presentedAtMouse = 0;
  int presentsBeforeChange = 0, presentsAfterChange = 0;
  app.onFrame = [&](TraceApp& a) {
    if (a.frames == 2) harness.window.Push(CxMessage::MouseMove, 0, 0, 30, 40);
    if (a.frames == 4) {
      first = harness.screen.ColorCursorSize();
      presentedAtMouse = harness.screen.Frame()[static_cast<size_t>(45 * 800 + 31)];
      presentsBeforeChange = harness.screen.PresentCount();
      CxCursorManager::SetCursor(1);  // the wait sign, 13 × 24 with its hot spot at (6, 10)
      second = harness.screen.ColorCursorSize();
      secondHotSpot = harness.screen.ColorCursorHotSpot();
    }
    if (a.frames == 5) {
      presentsAfterChange = harness.screen.PresentCount();
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  if (c.platformPointer) {
    EXPECT_EQ(first, (CxSize{11, 20}));  // the arrow
    EXPECT_EQ(second, (CxSize{13, 24}));
    EXPECT_EQ(secondHotSpot, (CxPoint{6, 10}));
    EXPECT_EQ(presentedAtMouse & 0xFFFFFF, 0u);  // not drawn into the frame
    EXPECT_FALSE(CxCursorManager::IsPlatformColorCursor());  // given back at shutdown
  } else {
    EXPECT_EQ(harness.screen.ColorCursorChanges(), 0);
    EXPECT_EQ(presentedAtMouse, 0xFFFFFFFFu);  // drawn by the engine
    // The new picture is presented although nothing else changed.
    EXPECT_GT(presentsAfterChange, presentsBeforeChange);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CxAppPointerTest,
                         testing::Values(PointerCase{"ByDefault", "[Engine]\nUseDirectDraw=0\n", true},
                                         PointerCase{"TurnedOff", "[Engine]\nUseDirectDraw=0\nUseCursorThread=0\n",
                                                     false}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return info.param.name; });

TEST_F(CxAppTest, UseDirectDrawOpensAFullScreenScreen) {
  harness.WriteOptions("[Engine]\nUseDirectDraw=1\n");
  TraceApp app(harness.Descriptor());
  app.onFrame = [&](TraceApp& a) { a.RequestQuit(); };
  app.Main({"prog"});
  EXPECT_TRUE(harness.screen.IsFullScreen());
}
