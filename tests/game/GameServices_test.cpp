// What the game's application and shared dialogs offer rooms: glitter, the
// pointer commands, the status text's shared font and the yes/no dialogs.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "core/CxFileSystem.h"
#include "game/CBaseWindow.h"
#include "game/CCursorMoveAlongSplineEvent.h"
#include "game/CGlitterSprite.h"
#include "game/CHeartlineApp.h"
#include "game/CLocalizedDialog.h"
#include "game/CStatusText.h"
#include "game/GameFixtures.h"
#include "graphics/CxImageFilters.h"
#include "media/CxAudioDevice.h"
#include "orb/COrbDialogDefinition.h"
#include "platform/null/NullAudio.h"
#include "support/AppHarness.h"

namespace {

// A game room with nothing in it: no status text of its own lives while a
// case counts them.
std::unique_ptr<CxGameWindow> NewQuietRoom() { return std::make_unique<CBaseWindow>(); }
// The registrar object is built before any test runs, so the name QuietRoom is known when a
// startup script or GotoRoom asks for it. Its room, a bare CBaseWindow, holds no status text of
// its own, which the font-counting case relies on.
CxGameRoomRegistrar s_quietRoom("QuietRoom", &NewQuietRoom);

// Three strips (2, 3 and 1 frames of 8 × 8) and an fx_files.ini naming
// those in sections.
std::string WriteGlitter(const TempDir& dir, const std::vector<int>& sections) {
  // Each strip is 8 pixels high and its width is 8 times its frame count. So star (16 wide) has 2
  // frames, spark (24) has 3, and dot (8) has 1.
  dir.Write("fx/star.tga", Tga32(16, 8, 0xffffff00u));
  dir.Write("fx/spark.png", Png32(24, 8, 0xffffffffu));
  dir.Write("fx/dot.tga", Tga32(8, 8, 0xffff00ffu));
  // Index 3 reuses the star strip. This lets a case write a [Glitter3] section while leaving a gap
  // at Glitter2.
  const char* names[] = {"fx/star.tga", "fx/spark.png", "fx/dot.tga", "fx/star.tga"};
  const int frames[] = {2, 3, 1, 2};
  std::string ini;
  // Each listed index s becomes a section [Glitter s]. For example, {0, 1, 3} writes Glitter0,
  // Glitter1 and Glitter3, and nothing for Glitter2.
  for (int s : sections)
    ini += "[Glitter" + std::to_string(s) + "]\nName=" + names[s] + "\nFrames=" + std::to_string(frames[s]) + "\n";
  // Every call overwrites the same COMMON/fx_files.ini under dir and returns its path. So each
  // loop pass in a case loads only the sections it just wrote.
  return dir.Write("COMMON/fx_files.ini", ini);
}

class Glitter : public testing::Test {
protected:
  // The engine codecs must be registered so the .tga and .png strips can be read when the
  // definitions load.
  void SetUp() override { CxImageFilters::RegisterEngineCodecs(); }
  // Unregistering with "*" removes every filter registered in SetUp, so later tests start without
  // them.
  void TearDown() override { CxImageFilters::Unregister("*"); }
  TempDir dir;
  // Members are built in declaration order, so dir already exists when its path is passed here.
  // Moving here above dir would hand it an unbuilt folder.
  CurrentFolder here{dir.Path()};  // the file's names are relative to it
  // This is the parent sprite every burst in this fixture attaches its particles to.
  CxSprite room;
};

}  // namespace

TEST_F(Glitter, DefinitionsStopAtTheFirstMissingSection) {
  struct Case {
    std::vector<int> sections;
    int definitions;
  };
  // Counting stops at the first missing index. {0, 1, 3} gives 2 because Glitter2 is absent, {0,
  // 1, 2} gives 3, and {1, 2} gives 0 because Glitter0 is absent.
  for (const Case& c : {Case{{0, 1, 3}, 2}, Case{{0, 1, 2}, 3}, Case{{1, 2}, 0}}) {
    CGlitterSystem glitter;
    glitter.LoadDefinitions(WriteGlitter(dir, c.sections).c_str());
    EXPECT_EQ(glitter.DefinitionCount(), c.definitions) << c.sections.size();
  }
  CGlitterSystem none;
  // A definitions file that does not exist leaves the system empty rather than failing.
  none.LoadDefinitions(dir.File("absent/fx_files.ini").c_str());
  EXPECT_EQ(none.DefinitionCount(), 0);
}

TEST_F(Glitter, BurstsMakeTheParticlesOfTheirDefinition) {
  struct Case {
    std::vector<int> sections;  // of fx_files.ini
    int d, n;
    int particles;
    int ofDefinition;  // whose picture they share
  };
  // d and n are Burst's first two arguments. Per the table, d 1 with n 3 expects 15 (five per n),
  // while d 7 with three definitions expects 64 particles all drawn from definition 0.
  const Case cases[] = {
      {{0, 1, 2}, 1, 3, 15, 1}, {{0, 1, 2}, 0, 1, 5, 0}, {{0, 1, 2}, 7, 1, 64, 0},
      {{0, 1, 2}, 2, 1, 64, 2}, {{0, 1}, 2, 1, 0, -1},  // no definition 2: nothing, never past the list
      {{0, 1, 2}, 1, 0, 0, -1}, {{}, 1, 3, 0, -1},      // n 0; no definitions
  };
  for (const Case& c : cases) {
    CGlitterSystem glitter;
    glitter.LoadDefinitions(WriteGlitter(dir, c.sections).c_str());
    glitter.Burst(c.d, c.n, 400, 300, &room);
    // The ASSERT ends the case before the loop on a count mismatch. Where particles is 0 the loop
    // body never runs, so Definition is never called with -1.
    ASSERT_EQ(glitter.LiveCount(), c.particles) << c.d << "," << c.n;
    for (const auto& particle : glitter.Live()) {
      // Particles share their definition's surface. The check compares surface handles, not
      // pixels.
      EXPECT_EQ(particle->GetSurface(), glitter.Definition(c.ofDefinition).GetSurface());
      EXPECT_EQ(particle->GetParent(), &room);
      EXPECT_GE(particle->life, 500);
      EXPECT_LE(particle->life, 1500);
      // Every particle gets the same downward pull of 198, however its other values are drawn.
      EXPECT_EQ(particle->acceleration.y, 198.0f);
    }
  }
}

TEST_F(Glitter, AParticleDiesLeavingTheScreenOrEndingItsLoop) {
  struct Case {
    const char* name;
    float x, y;
    int countdown;
    bool lives;
  };
  // The cases imply a screen 800 wide: x 801 is outside and y -1 is above the top. A countdown of
  // 0 marks the end of a one-frame strip's only loop.
  const Case cases[] = {
      {"inside", 400, 300, 500, true},
      {"right of the screen", 801, 300, 500, false},
      {"above the screen", 400, -1, 500, false},
      {"its one loop ends", 400, 300, 0, false},
  };
  for (const Case& c : cases) {
    CGlitterSystem glitter;
    glitter.LoadDefinitions(WriteGlitter(dir, {0, 1, 2}).c_str());
    glitter.Burst(2, 1, 400, 300, &room);  // one-frame "dot"
    glitter.Update(1000);                  // the first update only notes the time
    // Zero velocity and acceleration keep each particle where the case put it during the 10 ms
    // step. A life of 1000 cannot run out in that step, so only position or the countdown decides.
    for (const auto& p : glitter.Live()) {
      p->position = CxVec3{c.x, c.y, 0};
      p->velocity = CxVec3{};
      p->acceleration = CxVec3{};
      p->frameCountdown = c.countdown;
      p->life = 1000;
    }
    glitter.Update(1010);
    // All 64 particles get the same values, so they either all live or all die.
    EXPECT_EQ(glitter.LiveCount(), c.lives ? 64 : 0) << c.name;
  }
}

TEST(CursorSpline, SamplesThePolylineEvenlyEndingOnTheLastPoint) {
  struct Case {
    std::vector<CxPoint> points;
    int n;
    bool made;
    std::vector<CxPoint> samples;
  };
  // The first polyline is 200 long (100 right, then 100 down), so 5 samples fall every 50. Three
  // samples on the segment to (10, 20) put the middle one at (5, 10). One sample is just the last
  // point, and a single point or n 0 is refused with nothing written.
  const Case cases[] = {
      {{{0, 0}, {100, 0}, {100, 100}}, 5, true, {{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}}},
      {{{0, 0}, {10, 20}}, 3, true, {{0, 0}, {5, 10}, {10, 20}}},
      {{{0, 0}, {10, 20}}, 1, true, {{10, 20}}},
      {{{0, 0}}, 5, false, {}},
      {{{0, 0}, {10, 20}}, 0, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<CxPoint> samples;
    EXPECT_EQ(SampleOrder2Spline(c.points, c.n, &samples), c.made) << c.n;
    // The sizes must match before the element loop indexes both vectors.
    ASSERT_EQ(samples.size(), c.samples.size()) << c.n;
    for (size_t i = 0; i < samples.size(); ++i) {
      EXPECT_EQ(samples[i].x, c.samples[i].x) << c.n << " #" << i;
      EXPECT_EQ(samples[i].y, c.samples[i].y) << c.n << " #" << i;
    }
  }
}

TEST(CursorSpline, AnEventMovesThePointerOneSampleEvery80Ms) {
  AppHarness harness;
  harness.clock.SetFrameStep(1);  // every millisecond is a frame: each move shows its own time
  // The arguments are the sample count 5, then 400, then the same three-point path as the first
  // spline case. The expected 80 ms gaps equal 400 divided by the 5 samples.
  harness.dir.Write("startup.lua", "DoEvent('system.CursorSpline(5, 400, 0, 0, 100, 0, 100, 100)')\n");
  uint32_t start = 0;
  bool odd = true, named = false;
  ASSERT_EQ(RunGameFrames(harness,
                          [&](CHeartlineApp& app, int frame) {
                            // Events are built inside frame 1, once the game is running, so
                            // CreateEvent goes through the application's own event table.
                            if (frame == 1) {
                              // Seven arguments (odd) are the base's; any case of the name is ours.
                              std::vector<CxString> seven = {"5", "400", "0", "0", "100", "0", "100"};
                              std::unique_ptr<CxEvent> base = app.CreateEvent("system", "CursorSpline", seven);
                              odd = dynamic_cast<CCursorMoveAlongSplineEvent*>(base.get()) != nullptr;
                              // These are six arguments, an even count, with a lower-case name.
                              // The test expects the spline event class anyway, so the name match
                              // ignores case.
                              std::vector<CxString> eight = {"2", "10", "0", "0", "1", "1"};
                              std::unique_ptr<CxEvent> ours = app.CreateEvent("system", "cursorspline", eight);
                              named = dynamic_cast<CCursorMoveAlongSplineEvent*>(ours.get()) != nullptr;
                            }
                            // 600 one-millisecond frames outlast the last warp, which is due 320
                            // ms after the first.
                            return frame < 600;
                          }),
            0);
  EXPECT_FALSE(odd);
  EXPECT_TRUE(named);
  const auto& warps = harness.window.Warps();
  ASSERT_EQ(warps.size(), 5u);
  // Ticks are compared relative to the first warp, so time spent on start-up does not matter.
  start = warps[0].tick;
  const int expected[][3] = {{0, 0, 0}, {50, 0, 80}, {100, 0, 160}, {100, 50, 240}, {100, 100, 320}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(warps[i].x, expected[i][0]) << i;
    EXPECT_EQ(warps[i].y, expected[i][1]) << i;
    EXPECT_EQ(static_cast<int>(warps[i].tick - start), expected[i][2]) << i;
  }
}

// A single SetCursorPos event gives exactly one warp, to the given coordinates.
TEST(CursorCommand, SetCursorPosMovesThePointer) {
  AppHarness harness;
  harness.dir.Write("startup.lua", "DoEvent('system.SetCursorPos(12, 34)')\n");
  ASSERT_EQ(RunGameFrames(harness, [](CHeartlineApp&, int frame) { return frame < 5; }), 0);
  ASSERT_EQ(harness.window.Warps().size(), 1u);
  EXPECT_EQ(harness.window.Warps()[0].x, 12);
  EXPECT_EQ(harness.window.Warps()[0].y, 34);
}

// 7.9's behaviour as one table, each case run in a game.
TEST(GameDialogs, TextsAndAnswers) {
  // data writes files before the game starts. inGame runs inside frame 2 and may fill feed with
  // messages for the dialog's own frames.
  struct Case {
    const char* name;
    std::function<void(AppHarness& harness)> data;
    std::function<void(AppHarness& harness, std::vector<CxMessage>& feed)> inGame;
  };
  const Case cases[] = {
      {"a dialog file without the three keys gets the defaults",
       [](AppHarness& h) { h.dir.Write("COMMON/Q.ini", YesNoDialogIni(h.dir, "COMMON")); },
       [](AppHarness&, std::vector<CxMessage>&) {
         // The defaults place the text at 85, 112 through 331, 167, both corners inclusive. That
         // gives a width of 247 and a height of 56.
         CYesNoDialog dialog;
         ASSERT_EQ(dialog.LoadDefinition("COMMON/Q.ini"), 0);
         CStatusText& text = dialog.GetMessageText();
         EXPECT_EQ(text.GetParent(), &dialog);
         EXPECT_EQ(text.GetPosition().x, 85);
         EXPECT_EQ(text.GetPosition().y, 112);
         EXPECT_EQ(text.GetWidth(), 331 - 85 + 1);
         EXPECT_EQ(text.GetHeight(), 167 - 112 + 1);
         EXPECT_EQ(text.GetTextColor(), 0xfff8e8c8u);
         EXPECT_EQ(text.GetPointSize(), 20);
         // The expected blit mode is 3.
         EXPECT_EQ(text.GetBlitMode(), 3);
       }},
      {"the three keys place, colour and size the text",
       [](AppHarness& h) {
         // TextArea gives inclusive corners: 10 to 109 is 100 wide and 20 to 69 is 50 high.
         // TextColor 1, 2, 3 becomes 0xff010203, with an opaque alpha added.
         h.dir.Write("COMMON/Q.ini", YesNoDialogIni(h.dir, "COMMON", 50, 250,
                                                    "TextArea=10, 20, 109, 69\nTextColor=1, 2, 3\nTextSize=14\n"));
       },
       [](AppHarness&, std::vector<CxMessage>&) {
         CYesNoDialog dialog;
         ASSERT_EQ(dialog.LoadDefinition("COMMON/Q.ini"), 0);
         CStatusText& text = dialog.GetMessageText();
         EXPECT_EQ(text.GetPosition().x, 10);
         EXPECT_EQ(text.GetPosition().y, 20);
         EXPECT_EQ(text.GetWidth(), 100);
         EXPECT_EQ(text.GetHeight(), 50);
         EXPECT_EQ(text.GetTextColor(), 0xff010203u);
         EXPECT_EQ(text.GetPointSize(), 14);
       }},
      {"no key answers a yes/no dialog; its Yes button does",
       [](AppHarness& h) { h.dir.Write("COMMON/Q.ini", YesNoDialogIni(h.dir, "COMMON")); },
       [](AppHarness& h, std::vector<CxMessage>& feed) {
         CYesNoDialog dialog;
         ASSERT_EQ(dialog.LoadDefinition("COMMON/Q.ini"), 0);
         // The keys n, N, Esc (27) and y go in first, then a click at 80, 215 on Yes. Only the
         // click may answer. Pending 0 shows every message was consumed, keys included.
         for (int key : {int{'n'}, int{'N'}, 27, int{'y'}}) feed.push_back(KeyMessage(key));
         for (const CxMessage& m : ClickMessages(80, 215)) feed.push_back(m);  // "Yes"
         dialog.DoModal();
         EXPECT_TRUE(dialog.GetAnswer());
         EXPECT_EQ(h.window.Pending(), 0);  // every key was taken, and swallowed
       }},
      {"a button named \"yes\" answers true",
       [](AppHarness& h) { h.dir.Write("COMMON/Q.ini", YesNoDialogIni(h.dir, "COMMON", 50, 250, "", "yes")); },
       [](AppHarness&, std::vector<CxMessage>& feed) {
         CYesNoDialog dialog;
         ASSERT_EQ(dialog.LoadDefinition("COMMON/Q.ini"), 0);
         // A lower-case button name still counts as the Yes answer.
         feed = ClickMessages(80, 215);
         dialog.DoModal();
         EXPECT_TRUE(dialog.GetAnswer());
       }},
      {"the default keys answer: Esc is no",
       [](AppHarness& h) { h.dir.Write("COMMON/Q.ini", YesNoDialogIni(h.dir, "COMMON")); },
       [](AppHarness&, std::vector<CxMessage>& feed) {
         CYesNoDialog dialog;
         ASSERT_EQ(dialog.LoadDefinition("COMMON/Q.ini"), 0);
         // Only after SetDefaultKeys do y and Esc answer. The same dialog runs twice, and feed is
         // replaced between the runs because the frame callback clears it after each delivery.
         dialog.SetDefaultKeys();
         feed = {KeyMessage('y')};
         dialog.DoModal();
         EXPECT_TRUE(dialog.GetAnswer());
         feed = {KeyMessage(27)};
         dialog.DoModal();
         EXPECT_FALSE(dialog.GetAnswer());
       }},
      {"the last status text frees the font and the next loads it",
       [](AppHarness& h) { h.dir.Write("startup.lua", "GotoRoom('QuietRoom')\n"); },
       [](AppHarness&, std::vector<CxMessage>&) {
         // Font counts are compared with the count at entry, so fonts held elsewhere in the game
         // do not matter.
         const int fontsBefore = ElkFontCount();
         CxFontHandle first = kNoFontHandle;
         {
           // The first live status text loads the shared font. The second one reuses it, so the
           // count rises by one only.
           CStatusText a;
           first = CStatusText::SharedFont();
           ASSERT_NE(first, kNoFontHandle);
           CStatusText b;
           EXPECT_EQ(CStatusText::SharedFont(), first);
           EXPECT_EQ(ElkFontCount(), fontsBefore + 1);
         }
         // Leaving the block destroys both texts. The last destructor releases the font and resets
         // the handle.
         EXPECT_EQ(CStatusText::SharedFont(), kNoFontHandle);
         EXPECT_EQ(ElkFontCount(), fontsBefore);
         CStatusText again;
         EXPECT_NE(CStatusText::SharedFont(), kNoFontHandle);
         EXPECT_EQ(ElkFontCount(), fontsBefore + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    // The status font must exist before any dialog or status text is built.
    ASSERT_TRUE(WriteStatusFont(harness.dir));
    c.data(harness);
    // The dialogs run their own frames inside frame 2: their input is
    // given there (what was queued before a dialog opens never reaches it).
    std::vector<CxMessage> feed;
    bool inside = false;
    EXPECT_EQ(RunGameFrames(harness,
                            [&](CHeartlineApp&, int frame) {
                              // While inGame is running, the dialog's nested frames re-enter this
                              // callback. Each one pushes whatever feed holds, clears it, and
                              // keeps the loop going.
                              if (inside) {
                                for (const CxMessage& m : feed) harness.window.Push(m);
                                feed.clear();
                                return true;
                              }
                              if (frame < 2) return true;
                              // inside is set before inGame and cleared after, so only frames run
                              // from within the case receive feed.
                              inside = true;
                              c.inGame(harness, feed);
                              inside = false;
                              // Returning false after the case ends the game at frame 2.
                              return false;
                            }),
              0);
  }
}

// The glitter flies in the current room; the room takes its glitter along
// when it unloads, and a burst made just before quitting is cleaned up at
// shutdown (this test is part of the sanitizer runs).
TEST(GlitterInAGame, ARoomsGlitterGoesWithItAndABurstBeforeQuittingIsClean) {
  AppHarness harness;
  // Writing fx_files.ini into the data folder lets the game load it; the three sections give 3
  // definitions.
  WriteGlitter(harness.dir, {0, 1, 2});
  harness.dir.Write("startup.lua", "GotoRoom('MainMenu')\n");
  int liveAfterBurst = -1, liveAfterLeaving = -1, definitions = -1;
  const void* burstRoom = nullptr;
  ASSERT_EQ(RunGameFrames(harness,
                          [&](CHeartlineApp& app, int frame) {
                            if (frame == 5) {
                              definitions = app.GetGlitter().DefinitionCount();
                              // Definition 7 with n 1 yields 64 particles, the same as in the
                              // burst table.
                              app.GlitterBurst(7, 1, 400, 300);
                              liveAfterBurst = app.GetGlitter().LiveCount();
                              // Live()[0] is read only when there is a particle, which keeps the
                              // index in range.
                              burstRoom =
                                  app.GetGlitter().LiveCount() ? app.GetGlitter().Live()[0]->GetParent() : nullptr;
                              app.GotoRoom("QuietRoom");
                            }
                            if (frame == 10) {
                              liveAfterLeaving = app.GetGlitter().LiveCount();
                              // This burst is left alive when the callback returns false, so
                              // shutdown has to release it.
                              app.GlitterBurst(1, 3, 100, 100);  // in the new room, just before quitting
                              return false;
                            }
                            return true;
                          }),
            0);
  EXPECT_EQ(definitions, 3);
  EXPECT_EQ(liveAfterBurst, 64);
  EXPECT_NE(burstRoom, nullptr);
  EXPECT_EQ(liveAfterLeaving, 0);
}

TEST(GameMusic, PlaysAFileThatExistsAndStops) {
  AppHarness harness;
  NullAudio audio;
  ElkSetAudioDevice(&audio);
  harness.dir.Write("m.wav", PcmWav(22050 * 4));
  harness.dir.Write("startup.lua", "");
  std::vector<bool> playing;
  EXPECT_EQ(RunGameFrames(harness,
                          [&](CHeartlineApp& app, int frame) {
                            // A missing file does not start music; frame 3 reads false.
                            if (frame == 2) app.PlayMusic("missing.wav");
                            if (frame == 3) playing.push_back(app.IsMusicPlaying());
                            if (frame == 4) app.PlayMusic("m.wav");
                            if (frame == 5) {
                              playing.push_back(app.IsMusicPlaying());
                              // Asking for a missing file leaves the current music running, so
                              // frame 6 still reads true.
                              app.PlayMusic("missing.wav");  // the music playing goes on
                            }
                            if (frame == 6) {
                              playing.push_back(app.IsMusicPlaying());
                              app.StopMusic();
                            }
                            if (frame == 7) playing.push_back(app.IsMusicPlaying());
                            return frame < 7;
                          }),
            0);
  ElkSetAudioDevice(nullptr);
  // The four readings come from frames 3, 5, 6 and 7, in that order.
  EXPECT_EQ(playing, (std::vector<bool>{false, true, true, false}));
}
