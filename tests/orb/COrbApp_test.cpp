/*
 * Tests an application built on COrbApp by running its real main loop through AppHarness and
 * inspecting state from a per-frame callback. TestOrbApp enters the room registered as "Room" on
 * start, writes error boxes to the log, counts frames and then calls onFrame. Each test writes its
 * files (orb.ini, startup.lua, pictures, movies) into the harness directory before constructing
 * the app, sets onFrame to read the script engine, cursor manager or display tree, and calls
 * RequestQuit so Main returns. One parameterised suite calls ElkParseCursorLine directly, without
 * an app.
 */
#include "orb/COrbApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "core/CxLog.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"
#include "media/CxAudioDevice.h"
#include "media/CxMovie.h"
#include "media/CxSound.h"
#include "orb/COrbCreditsDialog.h"
#include "orb/COrbDialog.h"
#include "platform/modules/MovieModule.h"
#include "platform/null/NullAudio.h"
#include "script/CxEvent.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"
#include "support/MovieWriter.h"

namespace {

class TestOrbApp : public COrbApp {
public:
  explicit TestOrbApp(const CxAppDescriptor& d) : COrbApp(d) {}
  // The base start runs first, and then GotoRoom enters the room the fixture registers; tests that
  // read GetCurrentRoom depend on it.
  void Start() override {
    COrbApp::Start();
    GotoRoom("Room");
  }
  // Errors stay in the log: no player is there to answer an error box.
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    ElkLog("%s: %s", caption, text);
    // kContinue lets the run go on after an error, so a test can count errors with
    // ElkGetErrorCount once Main returns.
    return kContinue;
  }
  // The count goes up after the base frame and before onFrame, so onFrame sees 1 on the first
  // frame; frames of nested modal loops (dialogs, movies, credits) are counted too.
  void OnFrame() override {
    COrbApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  int frames = 0;
  std::function<void(TestOrbApp&)> onFrame;
};

class OrbAppTest : public testing::Test {
protected:
  void SetUp() override {
    // The factory gives the room name used in Start a plain CxGameWindow; the optional lets the
    // registrar be built here and live as long as the fixture.
    registration.emplace("Room", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    // Cursor pictures from WriteCursorPicture are TGA files, so orb.ini entries that name them can
    // only load with this filter registered.
    CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  }
  // A 4 × 4, 32-bit picture of one colour; the ASSERT inside this void helper stops only the
  // helper, not the calling test.
  void WriteCursorPicture(const std::string& name) {
    CxDrawSurface picture;
    picture.Create(4, 4, 32);
    picture.FillRect(nullptr, 0xFFFF0000u);
    ASSERT_EQ(CxTgaCodec::Save(&picture, harness.dir.File(name).c_str(), 0), 0);
  }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

}  // namespace

// Hand takes id 10, Broken's missing picture takes no id, and Wait takes 11 and, being the last
// loaded, becomes the current cursor.
TEST_F(OrbAppTest, NamedCursorsTakeIdsFromTenAndTheLastBecomesCurrent) {
  WriteCursorPicture("hand.tga");
  WriteCursorPicture("wait.tga");
  harness.dir.Write("orb.ini", "[Cursors]\nHand=1, 2, hand.tga\nBroken=0, 0, missing.tga\nWait=3, 4, wait.tga\n");
  TestOrbApp app(harness.Descriptor());
  int current = -1, byName = -1, unknown = -1;
  app.onFrame = [&](TestOrbApp& a) {
    current = CxCursorManager::GetCursor();
    // Both lookups run in one chunk; the -1 defaults below show whether the variables were set at
    // all, and the name lookup ignores case ('HAND' finds Hand).
    a.GetScriptEngine()->RunString("h = GetCursorIDFromName('HAND') u = GetCursorIDFromName('nope')");
    byName = a.GetScriptEngine()->GetInteger("h", -1);
    unknown = a.GetScriptEngine()->GetInteger("u", -1);
    // All reads happen on the first frame, so quitting there is enough.
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(current, 11);  // the missing picture is skipped
  EXPECT_EQ(byName, 10);
  EXPECT_EQ(unknown, 0);
}

// SetVarRandom with equal bounds 4 and 4 always gives level 4, so the Lua event's
// Interpolate("L$level") must give "L4" once it runs after the 100 ms sleep.
TEST_F(OrbAppTest, SystemEventsRunOnTheSystemChannelAndSetVariables) {
  harness.dir.Write("startup.lua",
                    "DoEvent('system.SetVarRandom(level, 4, 4)')\n"
                    "DoEvent('system.Sleep(100)')\n"
                    "DoLuaEvent('after = Interpolate(\"L$level\")')\n");
  TestOrbApp app(harness.Descriptor());
  // Channels run while someone listens; the game layer's rooms always do.
  CxEventListener roomStandIn;
  std::string after;
  app.onFrame = [&](TestOrbApp& a) {
    after = a.GetScriptEngine()->GetString("after", "").str();
    // 200 frames bounds the run so a channel that never resumes fails the check instead of
    // hanging.
    if (!after.empty() || a.frames > 200) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(after, "L4");
  // 100 / 16 is 6 in integer division, so more than six frames of 16 ms must pass before the event
  // after the sleep runs.
  EXPECT_GT(app.frames, 100 / 16);  // the sleep held the channel
}

// On frame 2 a script sets timer 1 on the current room; the second chunk passes handles that name
// no sprite or room, and these must be ignored without any "bad argument" log.
TEST_F(OrbAppTest, RoomTimersAndSpritesFromScriptsUseLiveHandlesOnly) {
  harness.dir.Write("startup.lua", "function Tick() ticks = (ticks or 0) + 1 end\n");
  TestOrbApp app(harness.Descriptor());
  int ticks = 0;
  app.onFrame = [&](TestOrbApp& a) {
    CxLuaEngine* lua = a.GetScriptEngine();
    if (a.frames == 2) {
      // The bound names contain "::", which is not a Lua identifier, so they are reached through
      // _G with a string key.
      lua->RunString("room = GetCurRoomPtr() Room_SetTimer = _G['Room::SetTimer'] Room_SetTimer(room, 1, 50)");
      lua->RunString("PaintSprite(123456, 1, 1) EraseSprite(-5) _G['Room::KillTimer'](99999, 1)");  // ignored
    }
    // ticks holds 1 only while the current room still has timer 1; the value from frame 10 is the
    // one checked.
    ticks = static_cast<int>(a.GetCurrentRoom() && a.GetCurrentRoom()->FindTimer(1) ? 1 : 0);
    if (a.frames == 10) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(log.Contains("bad argument"));
}

// hotX, hotY and file are checked only for lines that parse.
struct CursorLineCase {
  const char* text;
  bool parses;
  int hotX, hotY;
  const char* file;
};

class OrbCursorLineTest : public testing::TestWithParam<CursorLineCase> {};

TEST_P(OrbCursorLineTest, HotSpotThenTheFileToTheEnd) {
  const CursorLineCase& c = GetParam();
  // The -7 and "unchanged" start values show what the parser writes; on failure the file must keep
  // its old value.
  int x = -7, y = -7;
  CxString file("unchanged");
  EXPECT_EQ(ElkParseCursorLine(c.text, &x, &y, &file), c.parses);
  if (!c.parses) {
    EXPECT_EQ(file, CxString("unchanged"));
    return;
  }
  EXPECT_EQ(x, c.hotX);
  EXPECT_EQ(y, c.hotY);
  EXPECT_EQ(file, CxString(c.file));
}

// Spaces around the numbers and at the end are trimmed while spaces inside the file name stay; a
// missing or blank file, a non-number, semicolons, a number too large for an int and an empty line
// all fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbCursorLineTest,
    testing::Values(CursorLineCase{"3, 3, common/arrow.tga", true, 3, 3, "common/arrow.tga"},
                    CursorLineCase{"5,0,arrow_handPoint.png", true, 5, 0, "arrow_handPoint.png"},
                    CursorLineCase{" -1 , 2 , my cursor.tga  ", true, -1, 2, "my cursor.tga"},
                    CursorLineCase{"3, 3", false, 0, 0, ""}, CursorLineCase{"3, 3,   ", false, 0, 0, ""},
                    CursorLineCase{"a, 3, x.tga", false, 0, 0, ""}, CursorLineCase{"3; 3; x.tga", false, 0, 0, ""},
                    CursorLineCase{"99999999999, 3, x.tga", false, 0, 0, ""}, CursorLineCase{"", false, 0, 0, ""}));

// The file mixes control bytes, an unclosed section header, a cursor line without commas, a
// missing picture, a Hand line with spaces around its fields, an empty button FileName and an
// unnamed IntroMovies entry; Main must still return 0.
TEST_F(OrbAppTest, GarbageOrbIniStartsWithWhatParsesAndLogsTheRest) {
  WriteCursorPicture("hand.tga");
  harness.dir.Write("orb.ini",
                    "\x01\x02 junk\n[Cursors\n[Cursors]\nBad=3 3 hand.tga\nGone=1, 1, missing.tga\n"
                    "Hand = 4 , 5 , hand.tga\n[Button0]\nFileName=\n[Button1]\nFileName=b.tga\n"
                    "[IntroMovies]\n=x\n");
  TestOrbApp app(harness.Descriptor());
  int current = -1, hand = -1;
  app.onFrame = [&](TestOrbApp& a) {
    current = CxCursorManager::GetCursor();
    // The lower-case name finds the cursor defined as Hand.
    hand = a.GetCursorIdFromName("hand");
    a.RequestQuit();
  };
  EXPECT_EQ(app.Main({"prog"}), 0);
  EXPECT_EQ(hand, 10);  // the lines before it take no id
  EXPECT_EQ(current, 10);
  EXPECT_TRUE(log.Contains("orb.ini: cursor Bad: \"3 3 hand.tga\" is not \"x, y, file\""));
  EXPECT_TRUE(log.Contains("orb.ini: cursor Gone: could not load missing.tga"));
}

// ask.ini's OnDoModal script counts its runs in inside; orb.ini lists Ask and Broken, whose file
// is missing.
TEST_F(OrbAppTest, StartModalDialogRunsTheDialogAfterTheFrameNotInsideTheScript) {
  harness.dir.Write("ask.ini", "[Options]\nName=AskDialog\nSize=100, 100\nOnDoModal=inside = (inside or 0) + 1\n");
  harness.dir.Write("orb.ini", "[Dialogs]\nAsk=ask.ini\nBroken=missing.ini\n");
  TestOrbApp app(harness.Descriptor());
  int dialogs = -1, during = -1, after = -1, runningFrames = 0;
  bool queued = false, byDialogName = false;
  app.onFrame = [&](TestOrbApp& a) {
    CxLuaEngine* lua = a.GetScriptEngine();
    // Looked up every frame because the dialog is used in several branches; it is null if Ask
    // failed to load, which each use checks.
    COrbDialog* ask = a.FindGlobalDialog("ask");
    if (a.frames == 2) {
      dialogs = a.GlobalDialogCount();
      // The dialog is found both by its orb.ini key and by the Name in its own file, ignoring
      // case.
      byDialogName = a.FindGlobalDialog("askdialog") == ask;
      lua->RunString("StartModalDialog('Ask') during = inside or 0");
      during = lua->GetInteger("during", -1);
      queued = ask && a.GetQueuedDialog() == ask;
    } else if (ask && ask->IsRunningModal()) {
      ++runningFrames;
      lua->RunString("EndModalDialog('ASK')");
    } else if (a.frames > 2) {
      after = lua->GetInteger("inside", -1);
      a.RequestQuit();
    }
    // A bound so the test ends even if the dialog never starts or never stops.
    if (a.frames > 100) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(dialogs, 1);  // the one whose file is missing is skipped
  EXPECT_TRUE(byDialogName);
  EXPECT_TRUE(queued);
  EXPECT_EQ(during, 0);  // not run inside the script call
  EXPECT_EQ(runningFrames, 1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(log.Contains("orb.ini: dialog Broken: could not load missing.ini"));
}

struct CreditsCase {
  const char* name;
  const char* options;  // the application's options file
  bool reportError;
  bool shown;
};

class OrbAppCreditsTest : public OrbAppTest, public testing::WithParamInterface<CreditsCase> {};

// onFrame asks to quit on its first frame; the credits then come up as a modal dialog whose loop
// still calls onFrame, which records them and ends them. With SkipCredits, or after a reported
// error, Main returns without showing them.
TEST_P(OrbAppCreditsTest, CreditsEndTheRunUnlessSkippedOrAfterErrors) {
  const CreditsCase& c = GetParam();
  harness.WriteOptions(c.options);
  harness.dir.Write("orb.ini", "[Credits]\nScrollTimeInterval=10\n");
  TestOrbApp app(harness.Descriptor());
  bool shown = false;
  app.onFrame = [&](TestOrbApp& a) {
    if (auto* credits = dynamic_cast<COrbCreditsDialog*>(CxDisplayTree::Modal())) {
      shown = true;
      credits->EndModalLoop();  // without a text file only the player ends them
      return;
    }
    // Reported just before the quit request, so the credits check at the end of the run sees an
    // error.
    if (c.reportError) ElkReportError(13, "a test error");
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, OrbAppCreditsTest,
                         testing::Values(CreditsCase{"ShownByDefault", "", false, true},
                                         CreditsCase{"SkipCredits", "[Startup]\nSkipCredits=1\n", false, false},
                                         CreditsCase{"NotAfterAnError", "", true, false}),
                         [](const testing::TestParamInfo<CreditsCase>& info) { return info.param.name; });

// A missing file is skipped silently by PlayMovie, while PlayMovieMustExist reports exactly one
// error and logs the failed open.
TEST_F(OrbAppTest, PlayMovieSkipsAMissingFileUnlessItMustExist) {
  harness.dir.Write("startup.lua", "PlayMovie('nope.bik') PlayMovieMustExist('nope.bik', 10, 10, false)\n");
  TestOrbApp app(harness.Descriptor());
  app.onFrame = [&](TestOrbApp& a) { a.RequestQuit(); };
  app.Main({"prog"});
  EXPECT_EQ(ElkGetErrorCount(), 1);
  EXPECT_TRUE(log.Contains("Could not open nope.bik"));
}

struct IntroCase {
  const char* name;
  const char* options;
  int played;
};

class OrbAppIntroTest : public OrbAppTest, public testing::WithParamInterface<IntroCase> {};

// Two movies of two frames each are listed around a missing one; any frame with a movie as the
// modal object records its file name, and the first frame without one asks to quit, so a movie
// seen there played before the room's frames.
TEST_P(OrbAppIntroTest, IntroMoviesThatExistPlayInFileOrderBeforeTheFirstRoom) {
  const IntroCase& c = GetParam();
  ElkRegisterMovieModule();
  ApngRecipe recipe;
  recipe.width = 32;
  recipe.height = 24;
  recipe.colours = {0xFFFF0000u, 0xFF00FF00u};
  harness.dir.Write("first.apng", WriteApng(recipe));
  harness.dir.Write("second.apng", WriteApng(recipe));
  harness.dir.Write("orb.ini", "[IntroMovies]\nA=first.apng\nB=missing.apng\nC=second.apng\n");
  harness.WriteOptions(c.options);
  TestOrbApp app(harness.Descriptor());
  std::vector<std::string> seen;
  app.onFrame = [&](TestOrbApp& a) {
    if (auto* movie = dynamic_cast<CxMovie*>(CxDisplayTree::Modal())) {
      CxString name;
      movie->GetFileName(&name);
      // A movie spans many frames, so a name is added only when it differs from the last one
      // recorded.
      if (seen.empty() || seen.back() != name.str()) seen.push_back(name.str());
      return;
    }
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(static_cast<int>(seen.size()), c.played);
  if (c.played == 2) {
    EXPECT_EQ(seen, (std::vector<std::string>{"first.apng", "second.apng"}));
  }
  EXPECT_EQ(ElkGetErrorCount(), 0);  // a missing intro movie is skipped silently
}

INSTANTIATE_TEST_SUITE_P(Cases, OrbAppIntroTest,
                         testing::Values(IntroCase{"Played", "", 2},
                                         IntroCase{"SkipIntroMovies", "[Startup]\nSkipIntroMovies=1\n", 0}),
                         [](const testing::TestParamInfo<IntroCase>& info) { return info.param.name; });

// The script's "after = 1" must not run until PlayMovie has returned, so frames that show the
// movie as modal must still read after as 0.
TEST_F(OrbAppTest, PlayMovieFromAScriptReturnsWhenTheMovieHasEnded) {
  ElkRegisterMovieModule();
  ApngRecipe recipe;
  recipe.width = 32;
  recipe.height = 24;
  recipe.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  harness.dir.Write("clip.apng", WriteApng(recipe));
  TestOrbApp app(harness.Descriptor());
  int framesDuringMovie = 0, afterSeenDuring = 0, after = 0;
  app.onFrame = [&](TestOrbApp& a) {
    CxLuaEngine* lua = a.GetScriptEngine();
    if (dynamic_cast<CxMovie*>(CxDisplayTree::Modal())) {
      ++framesDuringMovie;
      afterSeenDuring += lua->GetInteger("after", 0);
      return;
    }
    // frames keeps counting through the movie's nested frames, so once RunString returns a.frames
    // is already past 2 and the run quits right after reading after.
    if (a.frames == 2) lua->RunString("PlayMovie('clip.apng') after = 1");
    after = lua->GetInteger("after", 0);
    if (a.frames > 2) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_GT(framesDuringMovie, 2);
  EXPECT_EQ(afterSeenDuring, 0);  // the script waited for the end
  EXPECT_EQ(after, 1);
}

// A NullAudio device gives CxSound a device whose master volume can be set; frame 2 deactivates
// the window, frame 5 checks the paused state and reactivates, frame 8 checks that everything came
// back.
TEST_F(OrbAppTest, DeactivationPausesTheRoomSilencesTheSoundAndSlowsTheLoop) {
  NullAudio audio;
  ElkSetAudioDevice(&audio);
  TestOrbApp app(harness.Descriptor());
  int pausedWhileInactive = -1, volumeWhileInactive = -1, volumeBefore = -1, volumeAfter = -1;
  int pausedAfter = -1;
  uint32_t stepWhileInactive = 0, lastTick = 0;
  app.onFrame = [&](TestOrbApp& a) {
    // now from the clock is kept in lastTick at the end of every call, so the difference on frame
    // 5 spans exactly one loop iteration.
    const uint32_t now = ElkClock().Ticks();
    if (a.frames == 2) {
      CxSound::SetMasterVolume(90);
      volumeBefore = CxSound::GetMasterVolume();
      harness.window.Push(CxMessage::Activate, 0);
    }
    if (a.frames == 5) {
      pausedWhileInactive = a.GetCurrentRoom()->GetPauseCount();
      volumeWhileInactive = CxSound::GetMasterVolume();
      stepWhileInactive = now - lastTick;
      harness.window.Push(CxMessage::Activate, 1);
    }
    if (a.frames == 8) {
      pausedAfter = a.GetCurrentRoom()->GetPauseCount();
      volumeAfter = CxSound::GetMasterVolume();
      a.RequestQuit();
    }
    lastTick = now;
  };
  app.Main({"prog"});
  EXPECT_EQ(pausedWhileInactive, 1);
  EXPECT_EQ(volumeWhileInactive, 0);
  EXPECT_GE(stepWhileInactive, 50u);  // each iteration sleeps 50 ms while inactive
  EXPECT_EQ(pausedAfter, 0);
  EXPECT_EQ(volumeBefore, 90);
  EXPECT_EQ(volumeAfter, 90);
  // The device is a local of this test, so it is unset before it is destroyed.
  ElkSetAudioDevice(nullptr);
}
