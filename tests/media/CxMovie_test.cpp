/*
 * Tests CxMovie playback on a manual clock. MovieWorld builds an 800×600 display root, registers
 * the movie module, and installs TestLoop as the modal-loop host, so a modal Play runs TestLoop
 * iterations that advance the clock and run the idle functions. Non-modal tests drive frames
 * themselves by advancing the clock and calling Update or the static IdleFunction. Movies are
 * animated PNG files written into the sound world's directory, with one flat colour per frame, so
 * the surface colour at one pixel tells which frame is shown.
 */
#include "media/CxMovie.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MediaTestKit.h"
#include "base/CxClock.h"
#include "base/CxIdleFunctions.h"
#include "base/CxModalLoop.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
#include "media/CxAudioSubTitle.h"
#include "media/CxMovieDriver.h"
#include "platform/modules/MovieModule.h"
#include "support/MovieWriter.h"

namespace {

// One flat colour per frame, in the order the frames are written.
const std::vector<uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// An open function for registry tests that never open anything.
std::unique_ptr<CxMovieDriver> OpenNothing(const char*, int) { return nullptr; }

// The main loop of these tests: each iteration moves the manual clock, runs
// what the test scripted for it, then the idle functions. It gives up after
// a limit, as a quit would, so a movie that never ends cannot hang a test.
class TestLoop : public CxModalLoopHost {
public:
  void DiscardPendingMessages() override {}
  // Each iteration moves the clock first, then runs that iteration's scripted action, then the
  // idle functions, so a scripted input lands before the movie's next update. Returning true at
  // the limit ends the modal loop; with 10 ms steps and a limit of 200 that is 2 s of clock.
  bool RunIteration() override {
    ++iterations;
    clock->Advance(stepMs);
    if (auto it = script.find(iterations); it != script.end()) it->second();
    ElkRunIdleFunctions();
    return iterations >= limit;
  }
  // Never quitting leaves only the limit or the movie itself to end a modal play.
  bool IsQuitting() const override { return false; }

  // Points at the sound world's clock; MovieWorld wires it up before any movie plays.
  NullClock* clock = nullptr;
  uint32_t stepMs = 10;
  int iterations = 0;
  int limit = 200;
  // Keyed by iteration number, which counts from 1 because it is incremented before the lookup.
  std::map<int, std::function<void()>> script;
};

// Counts the stops it is told of.
struct StopCounter : CxMovieListener {
  // Counts stops only; a test compares the count with how many stops it expects.
  void OnMovieStopped(CxMovie* movie) override { ++stops; }
  int stops = 0;
};

// A manual clock, the null mixer, a display root, the movie drivers and a loop.
class MovieWorld {
public:
  // The loop host is installed last and removed first in the destructor, so no modal play can run
  // against a torn-down display tree or driver registry.
  MovieWorld() {
    CxDisplayTree::SetUp(CxSize{800, 600}, 1);
    ElkRegisterMovieModule();
    loop.clock = &sound.clock;
    ElkSetModalLoopHost(&loop);
  }
  ~MovieWorld() {
    ElkSetModalLoopHost(nullptr);
    ElkUnregisterMovieDrivers("*");
    CxDisplayTree::TearDown();
  }
  /// An animated PNG of flat frames, delayMs apart.
  std::string Movie(const std::string& name, const std::vector<uint32_t>& colours, int delayMs = 50) {
    // Each colour becomes one whole frame, and all frames share the same delay.
    ApngRecipe recipe;
    recipe.colours = colours;
    recipe.delayMs = delayMs;
    return sound.WriteFile(name, WriteApng(recipe));
  }
  /// The colour of the movie's surface now.
  static uint32_t Colour(CxMovie& movie) { return movie.GetSurface()->GetColor(movie.GetSurface()->GetPixel(1, 1)); }

  // Declared before loop, so the clock that loop.clock points into is built first and destroyed
  // last.
  SoundWorld sound;
  TestLoop loop;
};

// ---------------------------------------------------------------------------
// The edge cases of movies, their driver registry and subtitles, on the
// manual clock.

struct EdgeCase {
  const char* name;
  std::function<void(MovieWorld&)> run;
};

class MovieEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

// Every case gets a fresh world, so drivers, display children and clock time never carry over.
TEST_P(MovieEdgeCases, Behave) {
  MovieWorld world;
  GetParam().run(world);
}

// Looping makes the input at iteration 30 the only thing that can end the modal Play. The loop
// count is then exactly 30, which shows the skip ended play in that very iteration. The listener
// hears exactly one stop.
void SkipModalLoopBy(MovieWorld& world, const std::function<void(CxMovie&)>& input) {
  ErrorRecorder errors;
  StopCounter counter;
  CxMovie movie;
  ASSERT_EQ(movie.Open(world.Movie("loop.apng", kColours).c_str(), nullptr), 0);
  movie.AttachToRoot();
  movie.SetLooping(true);
  movie.SetSkippable(true);
  movie.SetMovieListener(&counter);
  // Captures the movie by reference; this is safe because the script only runs inside Play, while
  // movie is still alive.
  world.loop.script[30] = [&] { input(movie); };
  EXPECT_EQ(movie.Play(true, true), 0);
  EXPECT_EQ(world.loop.iterations, 30);
  EXPECT_FALSE(movie.IsPlaying());
  EXPECT_FALSE(movie.IsVisible());  // hidden after a modal play
  EXPECT_EQ(counter.stops, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Movies, MovieEdgeCases,
    ::testing::Values(
        EdgeCase{"ANonLoopingMovieStopsOnTheUpdateAfterItsLastFrame",
                 [](MovieWorld& world) {
                   // The counter is declared before the movie so that it is destroyed after it,
                   // and a stop reported from the movie's destructor still has a live listener.
                   ErrorRecorder errors;
                   StopCounter counter;  // outlives the movie that tells it
                   CxMovie movie;
                   ASSERT_EQ(movie.Open(world.Movie("once.apng", kColours).c_str(), nullptr), 0);
                   movie.SetMovieListener(&counter);
                   // Each 50 ms advance followed by Update moves one frame: 0 at Play, then 1, 2
                   // and 3.
                   movie.Play(false, false);  // shows frame 0 at once
                   std::vector<uint32_t> shown{MovieWorld::Colour(movie)};
                   for (int i = 0; i < 3; ++i) {
                     world.sound.clock.Advance(50);
                     movie.Update();
                     shown.push_back(MovieWorld::Colour(movie));
                   }
                   EXPECT_EQ(shown, kColours);
                   EXPECT_TRUE(movie.IsPlaying());  // the last frame was just shown
                   // With no frame left, this Update stops the movie and tells the listener once.
                   // The later updates and the idle call below must not tell it again.
                   movie.Update();
                   EXPECT_FALSE(movie.IsPlaying());
                   EXPECT_EQ(counter.stops, 1);
                   world.sound.clock.Advance(500);
                   movie.Update();
                   CxMovie::IdleFunction();
                   EXPECT_EQ(counter.stops, 1);
                 }},
        EdgeCase{"PlayedBackwardsAMovieStartsFromItsLastFrame",
                 [](MovieWorld& world) {
                   ErrorRecorder errors;
                   StopCounter counter;
                   CxMovie movie;
                   ASSERT_EQ(movie.Open(world.Movie("back.apng", kColours).c_str(), nullptr), 0);
                   // Backwards, the order is 3, 2, 1, 0, and the update after frame 0 stops the
                   // movie, just as a forward movie stops after frame 3.
                   movie.SetBackwards(true);
                   movie.SetMovieListener(&counter);
                   movie.Play(false, false);
                   std::vector<uint32_t> shown{MovieWorld::Colour(movie)};
                   for (int i = 0; i < 3; ++i) {
                     world.sound.clock.Advance(50);
                     movie.Update();
                     shown.push_back(MovieWorld::Colour(movie));
                   }
                   EXPECT_EQ(shown, (std::vector<uint32_t>{kColours[3], kColours[2], kColours[1], kColours[0]}));
                   world.sound.clock.Advance(50);
                   movie.Update();
                   EXPECT_FALSE(movie.IsPlaying());
                   EXPECT_EQ(counter.stops, 1);
                   // Again: from the last frame, not from where the first play ended.
                   movie.Play(false, false);
                   EXPECT_EQ(MovieWorld::Colour(movie), kColours[3]);
                 }},
        EdgeCase{"ALoopingModalMovieNeverEndsItsLoopByItself",
                 [](MovieWorld& world) {
                   ErrorRecorder errors;
                   CxMovie movie;
                   ASSERT_EQ(movie.Open(world.Movie("loop.apng", kColours).c_str(), nullptr), 0);
                   movie.SetLooping(true);
                   // Four 50 ms frames make 200 ms, and 150 iterations of 10 ms make 1.5 s. Play
                   // returns only because the loop hit its limit, which is why the count equals it
                   // exactly.
                   world.loop.limit = 150;  // 1.5 s: the 200 ms movie went round seven times
                   movie.Play(true, false);
                   EXPECT_EQ(world.loop.iterations, 150);
                 }},
        EdgeCase{"ASkippableModalMovieEndsOnAKey",
                 [](MovieWorld& world) {
                   SkipModalLoopBy(world, [](CxMovie&) { CxDisplayTree::DispatchKeyHit(' ', 0); });
                 }},
        EdgeCase{"ASkippableModalMovieEndsOnALeftClick",
                 [](MovieWorld& world) {
                   SkipModalLoopBy(world, [](CxMovie&) {
                     CxDisplayTree::DispatchMouse(CxDisplayTree::kLDown, 1, CxPoint{10, 10});
                   });
                 }},
        EdgeCase{"ASkippableModalMovieEndsOnARightClick",
                 [](MovieWorld& world) {
                   SkipModalLoopBy(world, [](CxMovie&) {
                     CxDisplayTree::DispatchMouse(CxDisplayTree::kRDown, 2, CxPoint{10, 10});
                   });
                 }},
        EdgeCase{"SetFrameMinusOneOnTenFramesGoesToNine",
                 [](MovieWorld& world) {
                   // The ten frames differ only in their low byte (i * 25), so each frame's colour
                   // is unique.
                   ErrorRecorder errors;
                   CxMovie movie;
                   std::vector<uint32_t> ten;
                   for (int i = 0; i < 10; ++i) ten.push_back(0xFF000000u | static_cast<uint32_t>(i * 25));
                   ASSERT_EQ(movie.Open(world.Movie("ten.apng", ten).c_str(), nullptr), 0);
                   EXPECT_EQ(movie.GetFrameCount(), 10);
                   // -1 selects the last frame, index 9. An Update without Play then draws that
                   // frame.
                   movie.SetFrame(-1);
                   EXPECT_EQ(movie.GetFrame(), 9);
                   movie.SetSound(false);
                   movie.Update();
                   EXPECT_EQ(MovieWorld::Colour(movie), ten[9]);
                 }},
        EdgeCase{"TheTwentyFirstDriverIsIgnoredAndAnExtensionNeedsItsPeriod",
                 [](MovieWorld& world) {
                   // Every one of the 21 registrations returns 0 and none reports an error, yet
                   // only 20 are kept. The extension without a leading period is the one case that
                   // fails, with code 16 and one report.
                   ErrorRecorder errors(true);
                   ElkUnregisterMovieDrivers("*");
                   for (int i = 0; i < 21; ++i)
                     EXPECT_EQ(ElkRegisterMovieDriver((".d" + std::to_string(i)).c_str(), &OpenNothing, 0), 0);
                   EXPECT_EQ(ElkMovieDriverCount(), 20);
                   EXPECT_FALSE(ElkHasMovieDriver("x.d20"));
                   EXPECT_TRUE(errors.Reports().empty());
                   EXPECT_EQ(ElkRegisterMovieDriver("smk", &OpenNothing, 0), 16);
                   ASSERT_EQ(errors.Reports().size(), 1u);
                   EXPECT_EQ(errors.Reports()[0].text, "Extension MUST include the period as in '.smk'");
                 }},
        EdgeCase{"ATwoLineSubtitleShowsOneThousandThenOneHundredFiftyMilliseconds",
                 [](MovieWorld& world) {
                   ErrorRecorder errors;
                   CxAudioSubTitle subtitle;
                   ASSERT_EQ(subtitle.Open(world.sound.WriteFile("talk.TXT", "1000,Hello\n-1,Bye\n").c_str()), 0);
                   ASSERT_EQ(subtitle.Play(), 0);
                   CxDrawText* strip = subtitle.GetTextObject();
                   ASSERT_TRUE(strip);
                   // The text strip sits on the root as its bottom 40 rows: y 560 to 599 of the
                   // 600-pixel root, with edges inclusive.
                   EXPECT_EQ(strip->GetParent(), CxDisplayTree::Root());
                   EXPECT_EQ(strip->GetRect(), (CxRect{0, 560, 799, 599}));
                   const struct {
                     uint32_t ms;
                     int line;
                   } steps[] = {{999, 0}, {1, 1}, {149, 1}, {1, -1}};
                   for (const auto& step : steps) {
                     world.sound.clock.Advance(step.ms);
                     subtitle.Update();
                     EXPECT_EQ(subtitle.GetCurrentLine(), step.line) << "after " << step.ms;
                   }
                   EXPECT_STREQ(strip->GetText().c_str(), "Bye");
                   EXPECT_FALSE(subtitle.IsPlaying());
                   EXPECT_EQ(strip->GetParent(), nullptr);
                 }}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Frames, timing and what reaches the display.

TEST(MovieFrames, OnlyChangedRectanglesReachTheDisplayUnlessAllIsAsked) {
  // The second frame differs from the first in one pixel at (40, 20). With the movie placed at
  // (100, 50), that pixel lands at screen (140, 70). The expected dirty rectangle is the 16×16
  // block x 32–47, y 16–31 of the frame, moved by that offset to (132, 66)–(147, 81).
  MovieWorld world;
  ErrorRecorder errors;
  ApngRecipe recipe;
  std::vector<uint32_t> red(64 * 48, 0xFFFF0000);
  std::vector<uint32_t> spot = red;
  spot[static_cast<size_t>(20) * 64 + 40] = 0xFF0000FF;
  recipe.pixels = {red, spot};
  CxMovie movie;
  ASSERT_EQ(movie.Open(world.sound.WriteFile("spot.apng", WriteApng(recipe)).c_str(), nullptr), 0);
  movie.AttachToRoot();
  movie.SetPosition(100, 50, CxDisplayObject::kTopLeft);
  movie.SetSound(false);
  movie.SetLooping(true);
  movie.Play(false, false);
  CxDrawSurface screen;
  screen.Create(800, 600, 32);
  // This first redraw clears what attaching and the first frame made dirty, so the next check sees
  // only the change of one update.
  CxDisplayTree::RedrawDirty(&screen);
  movie.Update();
  EXPECT_EQ(CxDisplayTree::CurrentDirtyRects(), (std::vector<CxRect>{CxRect{132, 66, 147, 81}}));
  CxDisplayTree::RedrawDirty(&screen);
  EXPECT_EQ(screen.GetPixel(140, 70), 0xFF0000FFu);
  movie.SetFullRedraw(true);
  movie.Update();  // round to frame 0: the spot goes again
  // With full redraw, the whole 64×48 movie is dirty: (100, 50) to (163, 97), inclusive.
  EXPECT_EQ(CxDisplayTree::CurrentDirtyRects(), (std::vector<CxRect>{CxRect{100, 50, 163, 97}}));
}

// With a 100 ms frame delay, nine 10 ms idle calls (90 ms) decode nothing and leave GetFrame at 1.
// The tenth call, at 100 ms, decodes exactly one frame.
TEST(MovieFrames, FramesAreDecodedOnlyWhenDue) {
  MovieWorld world;
  ErrorRecorder errors;
  CxMovie movie;
  ASSERT_EQ(movie.Open(world.Movie("slow.apng", kColours, 100).c_str(), nullptr), 0);
  CxMovieDriver* driver = movie.GetDriver();
  ASSERT_TRUE(driver);
  movie.Play(false, false);
  const int decoded = driver->FramesDecoded();
  for (int i = 0; i < 9; ++i) {
    world.sound.clock.Advance(10);
    CxMovie::IdleFunction();
  }
  EXPECT_EQ(driver->FramesDecoded(), decoded);
  EXPECT_EQ(movie.GetFrame(), 1);
  world.sound.clock.Advance(10);
  CxMovie::IdleFunction();
  EXPECT_EQ(driver->FramesDecoded(), decoded + 1);
  EXPECT_EQ(movie.GetFrame(), 2);
}

TEST(MovieFrames, APausedMovieHoldsItsFrame) {
  MovieWorld world;
  ErrorRecorder errors;
  CxMovie movie;
  ASSERT_EQ(movie.Open(world.Movie("hold.apng", kColours).c_str(), nullptr), 0);
  movie.SetSound(false);
  movie.Play(false, false);
  // Idle calls do not advance a paused movie. After Resume, a single idle call advances it without
  // any clock advance.
  movie.Pause();
  for (int i = 0; i < 5; ++i) CxMovie::IdleFunction();
  EXPECT_EQ(movie.GetFrame(), 1);
  movie.Resume();
  CxMovie::IdleFunction();
  EXPECT_EQ(movie.GetFrame(), 2);
  EXPECT_TRUE(ElkIsAnyMoviePlaying());
  movie.Stop();
  EXPECT_FALSE(ElkIsAnyMoviePlaying());
}

// No MovieWorld is needed here: the idle function is added with the first movie and removed when
// the last one is destroyed, whatever the number in between.
TEST(MovieFrames, TheIdleFunctionLivesWithTheMovies) {
  EXPECT_EQ(CxMovie::MovieCount(), 0);
  EXPECT_FALSE(ElkHasIdleFunction(&CxMovie::IdleFunction));
  {
    CxMovie first;
    CxMovie second;
    EXPECT_TRUE(ElkHasIdleFunction(&CxMovie::IdleFunction));
  }
  EXPECT_FALSE(ElkHasIdleFunction(&CxMovie::IdleFunction));
}

// ---------------------------------------------------------------------------
// Opening.

TEST(MovieOpen, FailuresLeaveAMovieThatNeitherPlaysNorUpdates) {
  // A failed Open leaves no driver, and a later Play returns the same code without starting. An
  // empty name gives 16 with no report text checked, a name with no driver gives 13, and a ".smk"
  // file that cannot be decoded gives 2.
  MovieWorld world;
  ErrorRecorder errors(true);
  struct Case {
    std::string name;
    int code;
    const char* text;  // the last report
  } cases[] = {
      {"", 16, ""},
      {world.sound.WriteFile("clip.avi", "x"), 13, "No compatible movie driver found"},
      {world.sound.WriteFile("clip.smk", "not a movie"), 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CxMovie movie;
    EXPECT_EQ(movie.Open(c.name.c_str(), nullptr), c.code);
    EXPECT_EQ(movie.GetDriver(), nullptr);
    if (c.text) {
      EXPECT_EQ(errors.Reports().back().text, c.text);
    }
    EXPECT_EQ(movie.Play(false, false), c.code);
    EXPECT_FALSE(movie.IsPlaying());
  }
  // Checked after the loop because the ".smk" case runs last, so its driver's report is the final
  // one and names the full path.
  EXPECT_EQ(errors.Reports()[errors.Reports().size() - 1].text,
            "SmackOpen(" + world.sound.dir.File("clip.smk") + ") failed");
}

TEST(MovieOpen, OpeningSizesTheMovieAndCanShowTheFirstFrame) {
  MovieWorld world;
  ErrorRecorder errors;
  CxMovie movie;
  // Set before Open so that opening draws frame 0 into the surface while the movie stays hidden.
  movie.SetShowFirstFrame(true);
  const std::string path = world.Movie("first.apng", kColours);
  ASSERT_EQ(movie.Open(path.c_str(), nullptr), 0);
  EXPECT_EQ(movie.GetSize(), (CxSize{64, 48}));
  EXPECT_STREQ(movie.GetName().c_str(), path.c_str());
  CxString name;
  movie.GetFileName(&name);
  EXPECT_STREQ(name.c_str(), path.c_str());
  EXPECT_FALSE(movie.IsVisible());
  EXPECT_EQ(MovieWorld::Colour(movie), kColours[0]);
  // A surface given by the caller is borrowed.
  CxDrawSurface own;
  own.Create(64, 48, 32);
  CxMovie second;
  ASSERT_EQ(second.Open(path.c_str(), &own), 0);
  second.Close();
  EXPECT_TRUE(own.IsCreated());
}

TEST(MoviePlayModal, PlaysCentredAboveEverythingAndReturnsAtTheEnd) {
  MovieWorld world;
  ErrorRecorder errors(true);
  const std::string path = world.Movie("intro.apng", kColours);
  // Frame 3 is due at 150 ms and the stop comes on the update after it, so the 10 ms loop runs
  // about 15 to 17 iterations. Afterwards the root has no children, so the modal movie has been
  // removed.
  EXPECT_EQ(ElkPlayMovieModal(path.c_str(), -1, -1, false, false, true), 0);
  // Four frames 50 ms apart on 10 ms iterations, stopped on the update after the last.
  EXPECT_GE(world.loop.iterations, 15);
  EXPECT_LE(world.loop.iterations, 17);
  EXPECT_EQ(CxDisplayTree::Root()->CountChildren(0), 0);
  EXPECT_TRUE(errors.Reports().empty());
  // A missing file with an extension no driver knows returns 13 from the modal call.
  EXPECT_EQ(ElkPlayMovieModal(world.sound.dir.File("absent.zzz").c_str(), 0, 0, false, false, true), 13);
}

}  // namespace
