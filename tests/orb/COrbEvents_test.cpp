// The game layer's sound, subtitle and movie events and the sound cache
// behind them, run through scripts and sequence files of a real application
// on the null platform.

#include "orb/COrbEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/CxClock.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "core/CxLog.h"
#include "ui/CxCommonMessageBox.h"
#include "ui/CxCommonPushButton.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawText.h"
#include "media/CxAudioDevice.h"
#include "media/CxMovie.h"
#include "media/CxSound.h"
#include "media/CxWavInfo.h"
#include "media/CxWave.h"
#include "orb/COrbApp.h"
#include "platform/modules/MovieModule.h"
#include "platform/null/NullAudio.h"
#include "orb/COrbCreditsDialog.h"
#include "script/CxEvent.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"
#include "support/MovieWriter.h"

namespace {

class EventsApp : public COrbApp {
public:
  explicit EventsApp(const CxAppDescriptor& d) : COrbApp(d) {}
  void Start() override {
    COrbApp::Start();
    GotoRoom("Room");
  }
  ErrorBoxChoice ShowErrorBox(const char* caption, const char* text) override {
    if (realErrorBoxes) return COrbApp::ShowErrorBox(caption, text);
    ElkLog("%s: %s", caption, text);
    return kContinue;
  }
  void OnFrame() override {
    COrbApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
    if (frames > 400) RequestQuit();  // a test that goes wrong still ends
  }
  int Lua(const char* name) { return GetScriptEngine()->GetInteger(name, 0); }
  int frames = 0;
  bool realErrorBoxes = false;  // shown and answered by clicks, else only logged
  std::function<void(EventsApp&)> onFrame;
  // Channels run while someone listens; the game layer's rooms always do.
  CxEventListener roomStandIn;
};

// The message box the display is running, if any.
CxCommonMessageBox* RunningBox() {
  CxDisplayObject* root = CxDisplayTree::Root();
  if (!root) return nullptr;
  for (CxDisplayObject* child : root->GetChildren())
    if (auto* box = dynamic_cast<CxCommonMessageBox*>(child); box && box->IsRunningModal()) return box;
  return nullptr;
}

// Half a second of a constant level at the mixer's rate.
std::string HalfSecondWav() {
  const std::vector<int16_t> samples(11025, 5000);
  return CxWavInfo::MakePcmImage(22050, 16, 1, samples.data(), samples.size() * 2);
}

class OrbEventsTest : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("Room", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    ElkSetAudioDevice(&audio);
    harness.dir.Write("x.wav", HalfSecondWav());
  }
  void TearDown() override {
    CxSound::Shutdown();
    ElkSetAudioDevice(nullptr);
  }

  AppHarness harness;
  NullAudio audio;
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

}  // namespace

// The cache keeps a sound PlaySound handed out: it plays on after the call
// and stays for later plays.
TEST_F(OrbEventsTest, ScriptPlaySoundKeepsPlayingFromTheCache) {
  harness.dir.Write("startup.lua", "PlaySound('x.wav')\n");
  EventsApp app(harness.Descriptor());
  int cachedAtFirstFrame = -1;
  bool playingAtFirstFrame = false;
  app.onFrame = [&](EventsApp& a) {
    if (a.frames == 1) {
      cachedAtFirstFrame = a.CachedSoundCount();
      const std::shared_ptr<CxWave> sound = a.GetCachedSound("X.WAV");
      playingAtFirstFrame = sound && sound->IsPlaying();
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(cachedAtFirstFrame, 1);
  EXPECT_TRUE(playingAtFirstFrame);
}

// A flush stops and drops every cached sound, but an event that holds one
// keeps its object: a waiting play counts as done, a queued one is skipped.
struct FlushCase {
  const char* name;
  const char* startup;  // the events posted at start
  int flushAtFrame;
};

class OrbEventsFlushTest : public OrbEventsTest, public testing::WithParamInterface<FlushCase> {};

TEST_P(OrbEventsFlushTest, FlushingTheCacheUnderAnEventFreesNothingInUse) {
  const FlushCase& c = GetParam();
  harness.dir.Write("startup.lua", c.startup);
  EventsApp app(harness.Descriptor());
  int doneAt = -1;
  bool playedAfterFlush = false;
  app.onFrame = [&](EventsApp& a) {
    if (a.frames == c.flushAtFrame) a.GetScriptEngine()->RunString("FlushSoundCache()");
    if (a.frames > c.flushAtFrame && !CxSound::IsQueueEmpty(1)) playedAfterFlush = true;
    if (doneAt < 0 && a.Lua("after") == 1) {
      doneAt = a.frames;
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(app.CachedSoundCount(), 0);
  EXPECT_FALSE(playedAfterFlush);
  // Done soon after the flush, not after the half second the sound lasts.
  EXPECT_GT(doneAt, c.flushAtFrame);
  EXPECT_LT(doneAt, c.flushAtFrame + 10);
  EXPECT_EQ(ElkGetErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrbEventsFlushTest,
    testing::Values(FlushCase{"WhileItPlays",
                              "DoEvent('system.PlaySound(1, x.wav)') DoLuaEvent('after = 1')\n", 3},
                    FlushCase{"WhileItIsQueued",
                              "DoEvent('system.Sleep(100)') DoEvent('system.PlaySound(1, x.wav)') "
                              "DoLuaEvent('after = 1')\n",
                              2}),
    [](const testing::TestParamInfo<FlushCase>& info) { return info.param.name; });

// "PlayMovie" in a sequence: the next line runs once the movie has played,
// the movie shows centred above everything and the cursor hides meanwhile.
TEST_F(OrbEventsTest, AMovieEventInASequenceHoldsTheNextLineForTheMoviesLength) {
  ElkRegisterMovieModule();
  ApngRecipe recipe;
  recipe.width = 40;
  recipe.height = 30;
  recipe.delayMs = 100;
  recipe.colours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  harness.dir.Write("m.apng", WriteApng(recipe));  // what "m.bik" falls back to
  harness.dir.Write("seq.txt",
                    "# a movie, then a line\n"
                    "Event system.PlayMovie(m.bik, -1, -1, 0, 0)\n"
                    "Lua after = 1\n");
  harness.dir.Write("startup.lua", "start = 1 DoSequence('seq.txt')\n");
  EventsApp app(harness.Descriptor());
  uint32_t started = 0, ended = 0;
  int hideCountDuring = 0, hideCountAfter = -1;
  CxPoint movieAt{-1, -1};
  app.onFrame = [&](EventsApp& a) {
    if (!started) started = ElkClock().Ticks();
    for (CxDisplayObject* child : CxDisplayTree::Root()->GetChildren()) {
      auto* movie = dynamic_cast<CxMovie*>(child);
      if (movie && movie->IsPlaying()) {
        movieAt = movie->GetPosition();
        hideCountDuring = CxCursorManager::GetHideCount();
      }
    }
    if (a.Lua("after") == 1 && !ended) {
      ended = ElkClock().Ticks();
      hideCountAfter = CxCursorManager::GetHideCount();
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(ElkGetErrorCount(), 0);
  ASSERT_NE(ended, 0u);
  // Three frames of 100 ms: the last one is due at 200 ms, and the movie
  // ends on the update after it.
  EXPECT_GE(ended - started, 200u);
  EXPECT_LT(ended - started, 400u);
  EXPECT_EQ(movieAt.x, (800 - 40) / 2);
  EXPECT_EQ(movieAt.y, (600 - 30) / 2);
  EXPECT_EQ(hideCountDuring, 1);
  EXPECT_EQ(hideCountAfter, 0);
}

// A ".TXT" file in a sound event is a subtitle: its lines show in turn at
// the bottom and the event waits for the last line's time.
TEST_F(OrbEventsTest, ASubtitleEventShowsItsLinesForTheirTimes) {
  harness.dir.Write("lines.txt", "1000,Hello\n-1,abc\n");
  harness.dir.Write("startup.lua", "DoEvent('system.PlaySound(1, lines.txt)') DoLuaEvent('after = 1')\n");
  EventsApp app(harness.Descriptor());
  uint32_t started = 0, ended = 0;
  std::vector<std::string> shown;
  app.onFrame = [&](EventsApp& a) {
    if (!started) started = ElkClock().Ticks();
    for (CxDisplayObject* child : CxDisplayTree::Root()->GetChildren()) {
      auto* text = dynamic_cast<CxDrawText*>(child);
      if (text && text->IsVisible() && (shown.empty() || shown.back() != text->GetText().str()))
        shown.push_back(text->GetText().str());
    }
    if (a.Lua("after") == 1 && !ended) {
      ended = ElkClock().Ticks();
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(ElkGetErrorCount(), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"Hello", "abc"}));
  ASSERT_NE(ended, 0u);
  EXPECT_GE(ended - started, 1150u);
  EXPECT_LT(ended - started, 1300u);
}

TEST_F(OrbEventsTest, EventTextsWithTooFewArgumentsMakeNoEvent) {
  EventsApp app(harness.Descriptor());
  std::vector<bool> made;
  app.onFrame = [&](EventsApp& a) {
    for (const char* text : {"system.PlayMovie(m.bik, 1, 2, 0)", "system.PlaySound(1)",
                             "system.PlayMovie(m.bik, 1, 2, 0, 0)", "system.StartSound(1, lines.txt)"}) {
      made.push_back(ElkCreateEvent(text, nullptr, nullptr) != nullptr);
    }
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(made, (std::vector<bool>{false, false, true, true}));
  EXPECT_EQ(ElkGetErrorCount(), 2);
}

// A script event whose code opens an error box runs main-loop iterations
// inside its own Begin: its channel waits until that code has returned, so
// the event is not finished (and deleted) under it and the next event waits.
TEST_F(OrbEventsTest, AChannelIsNotSteppedWhileItsEventsCodeRuns) {
  ElkSetMessageBoxResponder(nullptr);  // the real box, answered by a click
  harness.dir.Write("startup.lua",
                    "DoLuaEvent(\"DoEvent('system.PlaySound(1)') inside = 1\")\n"
                    "DoLuaEvent('after = 1')\n");
  EventsApp app(harness.Descriptor());
  app.realErrorBoxes = true;
  int boxes = 0, boxFrames = 0, afterWhileBoxShown = 0, insideWhileBoxShown = 0, doneAt = -1, insideAtEnd = 0;
  CxCommonMessageBox* answered = nullptr;
  app.onFrame = [&](EventsApp& a) {
    if (CxCommonMessageBox* box = RunningBox()) {
      if (box != answered) ++boxes;
      answered = box;
      // Left open a few frames, in which the channel would run on.
      afterWhileBoxShown += a.Lua("after");
      insideWhileBoxShown += a.Lua("inside");
      if (++boxFrames == 5) {
        const CxPoint at = box->GetButtons().front()->LocalToScreen(CxPoint{5, 5});  // "Continue"
        harness.window.PushClick(at.x, at.y);
      }
      return;
    }
    if (doneAt < 0 && a.Lua("after") == 1) {
      doneAt = a.frames;
      insideAtEnd = a.Lua("inside");
      a.RequestQuit();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(insideWhileBoxShown, 0);
  EXPECT_EQ(afterWhileBoxShown, 0);
  EXPECT_EQ(insideAtEnd, 1);
  EXPECT_GT(doneAt, 0);
}

// The credits run main-loop iterations after the run's own loop: a sequence
// still queued then (here a Dynamic line, which reads the variables when it
// runs) finds the variables and the "system" creator alive.
TEST_F(OrbEventsTest, QueuedDynamicLinesMayRunDuringTheCredits) {
  harness.dir.Write("orb.ini", "[Credits]\nScrollTimeInterval=10\n");
  harness.dir.Write("seq.txt",
                    "Event system.Sleep(100)\n"
                    "Dynamic Event system.SetVarRandom(pick, 7, 7)\n"
                    "Dynamic Event system.RunScriptString(during = $pick)\n");
  harness.dir.Write("startup.lua", "DoSequence('seq.txt')\n");
  EventsApp app(harness.Descriptor());
  int creditFrames = 0, during = 0;
  app.onFrame = [&](EventsApp& a) {
    if (auto* credits = dynamic_cast<COrbCreditsDialog*>(CxDisplayTree::Modal())) {
      during = a.Lua("during");
      if (during != 0 || ++creditFrames > 60) credits->EndModalLoop();
      return;
    }
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(during, 7);
  EXPECT_EQ(ElkGetErrorCount(), 0);
}
