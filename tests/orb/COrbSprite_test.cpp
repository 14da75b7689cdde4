/*
 * Exercises COrbSprite, a sprite whose states come from INI-style definition text, on a null
 * platform with a manual clock and a silent mixer. The fixture mounts a temporary folder as
 * "<Sprites>" and fills it with generated TGA strips, a WAV and a three-frame APNG movie. Each
 * test writes a definition, loads it with LoadDefinition, and then drives time with Step, which
 * advances the clock and runs the idle functions. Tests then check frames, positions, states,
 * sounds, event names, commands, sequence files and Lua functions. Parameterised tables group the
 * definition fixtures, sound flags, errors, odd values, commands and sequences.
 */
#include "orb/COrbSprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/CxIdleFunctions.h"
#include "core/CxFileSystem.h"
#include "core/CxOptions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"
#include "media/CxAudioDevice.h"
#include "media/CxSound.h"
#include "media/CxWave.h"
#include "orb/COrbSpriteDefinition.h"
#include "orb/COrbSpriteEvent.h"
#include "orb/OrbSpriteScriptFunctions.h"
#include "platform/modules/MovieModule.h"
#include "platform/null/NullAudio.h"
#include "platform/null/NullClock.h"
#include "script/CxEvent.h"
#include "script/CxLuaEngine.h"
#include "script/CxSequence.h"
#include "support/MovieWriter.h"
#include "support/TestSupport.h"

namespace {

// Step defaults to this, so loop times are multiples of 20 ms; 220 ms, for example, is the
// eleventh step.
constexpr int kFrame = 20;  // ms per main-loop iteration

// The frames of a translucent three-frame animation.
constexpr uint32_t kCandleColours[] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu};

// Cell i of a strip is filled with raw value Cell(i) (opaque at 32 bits).
uint32_t Cell(int i, int bpp) { return (bpp == 32 ? 0xFF000000u : 0u) | static_cast<uint32_t>(0x101010 * (i + 1)); }

// A mono 16-bit 22 050 Hz WAV of ms milliseconds at a constant level.
std::string Wave(int ms) {
  // The frame count uses integer arithmetic: 2000 ms gives 22050 × 2000 / 1000 = 44100 sample
  // frames. At two bytes each, that makes a data chunk of 88200 bytes.
  const uint32_t frames = 22050u * static_cast<uint32_t>(ms) / 1000u;
  std::string bytes;
  // put32 and put16 append the integer's raw bytes, four or two at a time, straight into the
  // growing file image.
  auto put32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
  bytes += "RIFF";
  // The RIFF size counts everything after this field. The WAVE tag (4 bytes), the whole fmt chunk
  // (24) and the data header (8) make 36; adding the samples gives 88236 for 2000 ms.
  put32(36 + frames * 2);
  bytes += "WAVEfmt ";
  put32(16);
  // These are the 16-byte PCM format fields: format 1, one channel, 22050 samples per second, byte
  // rate 22050 × 2 = 44100, block align 2 and 16 bits per sample.
  put16(1), put16(1), put32(22050), put32(44100), put16(2), put16(16);
  bytes += "data";
  put32(frames * 2);
  // Every sample holds 1000, so the sound plays at a constant level rather than silence.
  for (uint32_t i = 0; i < frames; ++i) put16(1000);
  return bytes;
}

// State sprites on the null platform: pictures and sounds in a folder
// mounted for the test, a display tree, a manual clock and the null mixer.
class OrbSpriteTest : public testing::Test {
public:
  // The manual clock and null audio device are installed before CxSound::Setup, which must return
  // 0. A fatal ASSERT failure here ends SetUp early, and gtest then skips the test body.
  void SetUp() override {
    ElkSetClock(&clock);
    ElkSetAudioDevice(&audio);
    ASSERT_EQ(CxSound::Setup(soundOptions), 0);
    CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
    ElkRegisterMovieModule();
    ASSERT_TRUE(ElkNewFileSystem("<Sprites>", dir.Path().c_str()));
    // A 200 × 100 display tree, which sprites join through AttachToRoot.
    CxDisplayTree::SetUp(CxSize{200, 100}, 1);
    // Strips of 1, 3 and 4 frames at 32 bits, plus a 2-frame strip at 24 bits. Tests choose among
    // them by frame count and by whether the pixels carry alpha.
    WriteStrip("still1.tga", 1, 32);
    WriteStrip("still3.tga", 3, 32);
    WriteStrip("still4.tga", 4, 32);
    WriteStrip("keyed.tga", 2, 24);
    // Two seconds outlasts every play and pause in these tests. A sound that is found stopped was
    // therefore stopped by the sprite, not run out.
    dir.Write("blip.wav", Wave(2000));
    ApngRecipe candle;  // the data names it "candle.bik"; the project ships the open format
    candle.width = 32;
    candle.height = 16;
    // One frame per colour, so the movie state has 3 frames of 32 × 16.
    candle.colours.assign(std::begin(kCandleColours), std::end(kCandleColours));
    dir.Write("candle.apng", WriteApng(candle));
  }
  void TearDown() override {
    // SetUp is undone roughly in reverse: the tree and the mount go first, and the sound system
    // shuts down before its device and clock are cleared.
    CxDisplayTree::TearDown();
    ElkRemoveFileSystem("<Sprites>");
    CxImageFilters::Unregister(".tga");
    ElkUnregisterMovieDrivers("*");
    CxSound::Shutdown();
    ElkSetAudioDevice(nullptr);
    ElkSetClock(nullptr);
  }

  // A strip of frames 10 × 10 cells; cell i holds Cell(i, bpp).
  void WriteStrip(const std::string& name, int frames, int bpp) {
    // Cell i covers x = 10 i to 10 i + 9. A 3-frame strip is therefore 30 × 10, and its frame 2 is
    // filled with Cell(2, 32) = 0xFF303030.
    CxDrawSurface strip;
    ASSERT_EQ(strip.Create(10 * frames, 10, bpp), 0);
    for (int i = 0; i < frames; ++i) {
      const CxRect cell = CxRect::FromSize(10 * i, 0, 10, 10);
      strip.FillRect(&cell, Cell(i, bpp));
    }
    std::string bytes;
    // The strip is encoded to bytes in memory and then written into the mounted folder. An ASSERT
    // failure returns from this helper only, and the calling test is marked failed.
    ASSERT_EQ(CxTgaCodec::Encode(&strip, 0, &bytes), 0);
    dir.Write(name, bytes);
  }
  std::string Xni(const std::string& name, const std::string& text) {
    // Writes the definition text into the folder and returns its name, so the call can be passed
    // straight into LoadDefinition.
    dir.Write(name, text);
    return name;
  }
  // One main-loop iteration: the clock moves, then the idle functions run.
  // Animations update at most every 10 ms, so a 20 ms frame updates them
  // in every iteration.
  void Step(uint32_t ms = kFrame) {
    clock.Advance(ms);
    ElkRunIdleFunctions();
  }
  // The raw value the sprite shows at (x, y) of its current frame (a movie
  // frame is decoded first, as drawing does).
  static uint32_t Shown(CxSprite& sprite, int x = 0, int y = 0) {
    CxDrawSurface scratch;
    scratch.Create(64, 64, 32);
    sprite.DrawFrameAt(&scratch, 0, 0, nullptr, -2, -2);
    // The frame rect locates the current frame inside the whole strip surface, so (x, y) are
    // relative to that cell. For frame 2 the expected Cell(2) lies at x 20..29.
    const CxRect& frame = sprite.GetFrameRect();
    // With no surface, the function returns 0xDEAD. That value equals no Cell value and no candle
    // colour, so such a case fails its comparison.
    return sprite.GetSurface() ? sprite.GetSurface()->GetPixel(frame.left + x, frame.top + y) : 0xDEADu;
  }

  // Members are built in declaration order. The folder therefore exists before SetUp writes into
  // it, and the recorder exists before any load reports.
  TempDir dir;
  // Tests that provoke errors call ExpectErrors(true) first. Reports() then lists each report's
  // code and text for inspection.
  ErrorRecorder errors;
  NullClock clock;
  NullAudio audio;
  // Default options, passed unchanged to CxSound::Setup.
  CxOptions soundOptions;
};

// PreLoadList names states 2 and 0, which load with the definition; states 1 and 3 load when first
// selected. State 1 has three frames at 10 per second, 100 ms each, and a sound. State 3 uses the
// 24-bit strip.
const char kFourStates[] =
    "[ElkSprite]\nName=dater\nControlID=7\nPreLoadList=2,0\nNumStates=4\n"
    "[State000]\nFileName=still4.tga\nNumFrames=4\nStateName=idle\n"
    "[State001]\nFileName=still3.tga\nNumFrames=3\nFrameRate=10\nWaveFileName=blip.wav\n"
    "[State002]\nFileName=still1.tga\n"
    "[State003]\nFileName=keyed.tga\nNumFrames=2\n";

// --- the definition fixtures, one table --------------------------------------------

struct FixtureCase {
  const char* name;
  const char* xni;
  int loadResult;
  // behave receives the fixture as well as the sprite, so a row can advance time with Step and
  // read pixels with Shown.
  std::function<void(OrbSpriteTest&, COrbSprite&)> behave;
};

class OrbSpriteFixtures : public OrbSpriteTest, public testing::WithParamInterface<FixtureCase> {};

TEST_P(OrbSpriteFixtures, LoadAndBehave) {
  const FixtureCase& c = GetParam();
  // A non-zero expected load result means the load is meant to report errors, so the recorder is
  // told to accept them.
  errors.ExpectErrors(c.loadResult != 0);
  COrbSprite sprite;
  EXPECT_EQ(sprite.LoadDefinition(Xni("case.xni", c.xni).c_str(), nullptr), c.loadResult);
  c.behave(*this, sprite);
}

// Without NumStates the load returns 13 and keeps no states. Switching or playing afterwards must
// still leave the sprite finished, with no surface.
void NoStatesStaysEmpty(OrbSpriteTest&, COrbSprite& sprite) {
  EXPECT_EQ(sprite.GetStateCount(), 0);
  EXPECT_EQ(sprite.GetSurface(), nullptr);
  sprite.SetState(2);  // nothing to show, nothing to crash on
  sprite.PlayOnce(0);
  EXPECT_TRUE(sprite.IsFinished());
}

void PreLoadListLoadsThoseAndTheRestOnDemand(OrbSpriteTest&, COrbSprite& sprite) {
  EXPECT_EQ(sprite.GetName(), CxString("dater"));
  EXPECT_EQ(sprite.GetUserValue(), 7);
  ASSERT_EQ(sprite.GetStateCount(), 4);
  EXPECT_NE(sprite.GetStateObject(0), nullptr);
  EXPECT_EQ(sprite.GetStateObject(1), nullptr);
  EXPECT_NE(sprite.GetStateObject(2), nullptr);
  EXPECT_EQ(sprite.GetStateObject(3), nullptr);
  EXPECT_EQ(sprite.GetStateObject(0)->m_name, CxString("idle"));
  EXPECT_EQ(sprite.GetState(), 0);
  EXPECT_EQ(sprite.GetFrameCount(), 4);
  EXPECT_EQ(sprite.GetSize(), (CxSize{10, 10}));  // one cell of the strip

  sprite.SetState(1);  // loaded now from the stored definition path
  ASSERT_NE(sprite.GetStateObject(1), nullptr);
  EXPECT_EQ(sprite.GetSurface(), sprite.GetStateObject(1)->m_sprite.GetSurface());
  EXPECT_EQ(sprite.GetFrameCount(), 3);
  // Out-of-range state numbers wrap: -1 selects the last state, 3, and 4 wraps back to 0. State 3
  // shows its 24-bit cell, Cell(0, 24) = 0x101010, with no alpha byte.
  sprite.SetState(-1);
  EXPECT_EQ(sprite.GetState(), 3);
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), Cell(0, 24));
  sprite.SetState(4);
  EXPECT_EQ(sprite.GetState(), 0);
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), Cell(0, 32));
}

void FramesHoldTheirOwnPositions(OrbSpriteTest& test, COrbSprite& sprite) {
  const CSuperState* state = sprite.GetStateObject(0);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->m_actions.size(), 4u);
  for (const ST_ANIM_ACTION& a : state->m_actions) EXPECT_EQ(a.duration, 83);  // 1000 / 12, truncated
  EXPECT_EQ(state->m_actions[1].x, 0);                                         // no Frame001 key: "0, 0, 0"
  EXPECT_EQ(state->m_actions[1].startFrame, 0);
  EXPECT_EQ(state->m_actions[3].x, 5);  // Frame003=5, 7
  EXPECT_EQ(state->m_actions[3].y, 7);
  EXPECT_EQ(state->m_actions[3].startFrame, 3);

  sprite.AttachToRoot();
  // Show places the sprite at (50, 50), but PlayOnce applies action 0 at once, which sets both the
  // position (20, 30) and frame 2.
  sprite.Show(50, 50, 0);
  sprite.PlayOnce(0);
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{20, 30}));  // Frame000=20, 30, 2
  EXPECT_EQ(sprite.GetFrame(), 2);
  for (int t = kFrame; t <= 260; t += kFrame) test.Step();  // the fourth frame is due at 3 × 83 ms
  EXPECT_EQ(sprite.GetPosition(), (CxPoint{5, 7}));
  EXPECT_EQ(sprite.GetFrame(), 3);
  EXPECT_TRUE(sprite.IsPlaying());
  // The fourth action starts at 249 ms and lasts 83 ms, to 332 ms. Five more steps, up to 360 ms,
  // carry the play past its end.
  for (int t = 280; t <= 360; t += kFrame) test.Step();
  EXPECT_TRUE(sprite.IsFinished());
  sprite.Detach();
}

void MovieStatePlaysOnceToItsLastFrame(OrbSpriteTest& test, COrbSprite& sprite) {
  const CSuperState* state = sprite.GetStateObject(0);
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->IsMovie());
  // A movie state takes its blit mode, frame count and size from the movie itself: 3 frames of 32
  // × 16 with source alpha and no colour key.
  EXPECT_EQ(sprite.GetBlitMode(), 3);  // source alpha, without MaskColorPosition
  EXPECT_EQ(sprite.GetColorKey(), -1);
  EXPECT_EQ(sprite.GetFrameCount(), 3);
  EXPECT_EQ(sprite.GetSize(), (CxSize{32, 16}));
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), kCandleColours[0]);

  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  // The event is made by the sprite's own name with one string argument, state 0. Begin starts the
  // play, and the loop records the first step after which IsDone holds.
  std::unique_ptr<CxEvent> once(sprite.CreateEvent("candle", "PlayOnce", {CxString("0")}));
  once->Begin();
  int doneAt = -1;
  for (int t = kFrame; t <= 400 && doneAt < 0; t += kFrame) {
    test.Step();
    if (once->IsDone()) doneAt = t;
  }
  EXPECT_EQ(doneAt, 220);  // frame 2 is due at 200 ms and stays one tick
  EXPECT_EQ(sprite.GetFrame(), 2);
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), kCandleColours[2]);

  sprite.SetState(1);  // a still between two showings of the movie
  EXPECT_EQ(sprite.GetFrameCount(), 1);
  // Returning to the movie state shows frame 0 again, not the frame the play stopped on.
  sprite.SetState(0);
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), kCandleColours[0]);

  COrbSprite borrower;  // shows a frame of its own from the same movie
  borrower.CopyStatesFrom(sprite);
  borrower.SetFrame(1);
  EXPECT_EQ(OrbSpriteTest::Shown(borrower), kCandleColours[1]);
  // Setting the borrower's frame leaves the owner on frame 0. Each sprite keeps its own frame
  // index while they share the state objects.
  EXPECT_EQ(OrbSpriteTest::Shown(sprite), kCandleColours[0]);
  sprite.Detach();
}

// gtest uses each row's name as the test suffix, as in
// Definitions/OrbSpriteFixtures.LoadAndBehave/FramePositions.
INSTANTIATE_TEST_SUITE_P(
    Definitions, OrbSpriteFixtures,
    testing::Values(FixtureCase{"NoNumStates", "[ElkSprite]\nName=nobody\n[State000]\nFileName=still1.tga\n", 13,
                                &NoStatesStaysEmpty},
                    FixtureCase{"FourStatesWithPreLoadList", kFourStates, 0, &PreLoadListLoadsThoseAndTheRestOnDemand},
                    FixtureCase{"FramePositions",
                                "[ElkSprite]\nNumStates=1\n[State000]\nFileName=still4.tga\nNumFrames=4\nXYPerFrame=1\n"
                                "FrameRate=12\nFrame000=20, 30, 2\nFrame002=1, 1, 1\nFrame003=5, 7\n",
                                0, &FramesHoldTheirOwnPositions},
                    FixtureCase{"MovieFirstState32Bit",
                                "[ElkSprite]\nName=candle\nNumStates=2\n[State000]\nFileName=candle.bik\nFrameRate=10\n"
                                "[State001]\nFileName=still1.tga\n",
                                0, &MovieStatePlaysOnceToItsLastFrame}),
    [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

// --- playing ------------------------------------------------------------------------------

TEST_F(OrbSpriteTest, PlayOnceEndsOnTheLastFrameOfItsState) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  sprite.PlayOnce(1);  // three frames at 10 per second
  EXPECT_EQ(sprite.GetState(), 1);
  EXPECT_TRUE(sprite.IsPlaying());
  int lastFrameAt = -1, finishedAt = -1;
  // The loop stops at the first step where the play is finished, with a cap at 400 ms.
  for (int t = kFrame; t <= 400 && finishedAt < 0; t += kFrame) {
    Step();
    if (lastFrameAt < 0 && sprite.GetFrame() == 2) lastFrameAt = t;
    if (sprite.IsFinished()) finishedAt = t;
  }
  EXPECT_EQ(lastFrameAt, 200);
  EXPECT_EQ(finishedAt, 220);  // the end frame stays one tick, then the play stops
  EXPECT_EQ(sprite.GetFrame(), 2);
  EXPECT_EQ(sprite.GetState(), 1);
  EXPECT_EQ(Shown(sprite), Cell(2, 32));

  // PlayInfinite loops state 1's 300 ms cycle of three frames, so IsPlaying stays true until Stop
  // ends it.
  sprite.PlayInfinite(1);
  for (int i = 0; i < 100; ++i) Step();
  EXPECT_TRUE(sprite.IsPlaying());  // still looping after a second
  sprite.Stop();
  EXPECT_TRUE(sprite.IsFinished());
  sprite.Detach();
}

struct SoundCase {
  const char* name;
  const char* flags;  // "ElkSprite" keys
  // playsWithTheState: PlayOnce starts the state's sound. stopsWithStop: Stop also stops that
  // sound.
  bool playsWithTheState;
  bool stopsWithStop;
};

class OrbSpriteSounds : public OrbSpriteTest, public testing::WithParamInterface<SoundCase> {};

TEST_P(OrbSpriteSounds, FollowTheirFlags) {
  const SoundCase& c = GetParam();
  // The flag line goes into [ElkSprite]. An empty flag string leaves a blank line there, which
  // keeps the defaults.
  const std::string xni = std::string("[ElkSprite]\nNumStates=2\n") + c.flags +
                          "\n[State000]\nFileName=still1.tga\n[State001]\nFileName=still3.tga\nNumFrames=3\n"
                          "WaveFileName=blip.wav\n";
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("sound.xni", xni).c_str(), nullptr), 0);
  // This raw pointer stays valid for as long as the sprite holds state 1 and its shared sound.
  CxWave* sound = sprite.GetStateObject(1)->m_sound.get();
  ASSERT_NE(sound, nullptr);
  sprite.PlayOnce(1);
  EXPECT_EQ(sound->IsPlaying(), c.playsWithTheState);
  sound->Play();  // playing either way now
  sprite.Stop();
  EXPECT_EQ(!sound->IsPlaying(), c.stopsWithStop);
}

// By default the sound both starts and stops with the play. AutoStopStateSounds=0 keeps it playing
// through Stop, and ManualStateSounds=1 neither starts nor stops it.
INSTANTIATE_TEST_SUITE_P(Flags, OrbSpriteSounds,
                         testing::Values(SoundCase{"Automatic", "", true, true},
                                         SoundCase{"NoAutoStop", "AutoStopStateSounds=0", true, false},
                                         SoundCase{"Manual", "ManualStateSounds=1", false, false}),
                         [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

TEST_F(OrbSpriteTest, StatesNamingOneSoundShareIt) {
  // blip.wav and BLIP.WAV name one file. Both states of one sprite, and a second sprite loading
  // the same definition, end up with the same sound object.
  const char xni[] =
      "[ElkSprite]\nNumStates=2\n[State000]\nFileName=still1.tga\nWaveFileName=blip.wav\n"
      "[State001]\nFileName=still1.tga\nWaveFileName=BLIP.WAV\n";
  COrbSprite a, b;
  ASSERT_EQ(a.LoadDefinition(Xni("a.xni", xni).c_str(), nullptr), 0);
  // b loads a.xni by its bare name; the previous line has already written that file.
  ASSERT_EQ(b.LoadDefinition("a.xni", nullptr), 0);
  EXPECT_EQ(a.GetStateObject(0)->m_sound, a.GetStateObject(1)->m_sound);
  EXPECT_EQ(a.GetStateObject(0)->m_sound, b.GetStateObject(1)->m_sound);
}

TEST_F(OrbSpriteTest, PausingHoldsThePlayAndItsSound) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  sprite.PlayOnce(1);
  CxWave* sound = sprite.GetStateObject(1)->m_sound.get();
  // Pauses nest: each Pause needs its own Resume before the play and its sound go on.
  sprite.Pause();
  sprite.Pause();
  EXPECT_TRUE(sound->IsPaused());
  // Fifty steps are 1000 ms paused. The frame stays 0, although a running three-frame play would
  // have finished long before.
  for (int i = 0; i < 50; ++i) Step();
  EXPECT_EQ(sprite.GetFrame(), 0);
  sprite.Resume();
  EXPECT_TRUE(sound->IsPaused());  // the second pause still holds
  sprite.Resume();
  EXPECT_FALSE(sound->IsPaused());
  // Twenty-five steps are 500 ms, more than the 220 ms a three-frame play at 10 per second needs
  // to finish.
  for (int i = 0; i < 25; ++i) Step();
  EXPECT_TRUE(sprite.IsFinished());
}

TEST_F(OrbSpriteTest, PicturesOf32BitsUseAlphaOthersTheMaskColour) {
  COrbSprite alpha, keyed;
  ASSERT_EQ(alpha.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  // kFourStates uses 32-bit strips, and these give blit mode 3, the source-alpha mode.
  EXPECT_EQ(alpha.GetBlitMode(), 3);
  // MaskColorPosition=12, 3 reads the pixel at x 12, y 3 of the 24-bit strip. That pixel lies in
  // cell 1, so the key becomes Cell(1, 24) = 0x202020 and the blit mode is 0.
  ASSERT_EQ(keyed.LoadDefinition(Xni("keyed.xni",
                                     "[ElkSprite]\nNumStates=1\nMaskColorPosition=12, 3\n"
                                     "[State000]\nFileName=keyed.tga\n")
                                     .c_str(),
                                 nullptr),
            0);
  EXPECT_EQ(keyed.GetBlitMode(), 0);
  EXPECT_EQ(keyed.GetColorKey(), static_cast<int>(Cell(1, 24)));
}

TEST_F(OrbSpriteTest, AStateAtFrameRateZeroStaysOnItsFrame) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(
                Xni("still.xni", "[ElkSprite]\nNumStates=1\n[State000]\nFileName=still3.tga\nNumFrames=3\n"
                                 "StartFrame=1\nFrameRate=0\n")
                    .c_str(),
                nullptr),
            0);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  sprite.PlayInfinite(0);
  // With FrameRate=0, a second of looping play never leaves StartFrame 1. The ASSERT stops at the
  // first step where the frame changes and prints its time.
  for (int t = kFrame; t <= 1000; t += kFrame) {
    Step();
    ASSERT_EQ(sprite.GetFrame(), 1) << t << " ms";
  }
  sprite.Detach();
}

// --- errors -----------------------------------------------------------------------------

struct ErrorCase {
  const char* name;
  const char* xni;  // nullptr: no file at all
  int code;
  const char* text;
  int states;  // loaded afterwards
};

class OrbSpriteErrors : public OrbSpriteTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(OrbSpriteErrors, AreReportedAndLeaveTheStateEmpty) {
  const ErrorCase& c = GetParam();
  errors.ExpectErrors(true);
  if (c.xni) Xni("bad.xni", c.xni);
  COrbSprite sprite;
  EXPECT_EQ(sprite.LoadDefinition("bad.xni", nullptr), c.code);
  bool seen = false;
  // Any report matching both the code and the exact text counts. Other reports recorded during the
  // same load are ignored.
  for (const auto& r : errors.Reports()) seen = seen || (r.code == c.code && r.text == c.text);
  EXPECT_TRUE(seen) << "no report " << c.code << " \"" << c.text << "\"";
  int loaded = 0;
  // GetStateCount counts slots, so slots left unloaded are skipped by testing each state object
  // against null.
  for (int i = 0; i < sprite.GetStateCount(); ++i) loaded += sprite.GetStateObject(i) ? 1 : 0;
  EXPECT_EQ(loaded, c.states);
}

// MissingPicture loads state 0 but not state 1. MissingSection declares two states but provides
// only [State000]. BillionStates is refused as having no states, so nothing loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbSpriteErrors,
    testing::Values(
        ErrorCase{"MissingDefinition", nullptr, 9, "Could not open bad.xni", 0},
        ErrorCase{"MissingPicture",
                  "[ElkSprite]\nNumStates=2\n[State000]\nFileName=still1.tga\n[State001]\nFileName=gone.tga\n", 2,
                  "Could not load a SuperState", 1},
        ErrorCase{"MissingSection", "[ElkSprite]\nNumStates=2\n[State000]\nFileName=still1.tga\n", 16,
                  "State001 does not exist in this OrbSprite", 1},
        ErrorCase{"BillionStates", "[ElkSprite]\nNumStates=1000000000\n[State000]\nFileName=still1.tga\n", 13,
                  "No states found in bad.xni", 0}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Odd values in a definition are clamped or replaced as stated; each gives
// one log line naming the file, the key and the value, and no error (errors
// count towards ending the run).
struct OddValueCase {
  const char* name;
  const char* xni;
  const char* logged;
  int states;  // loaded afterwards
};

class OrbSpriteOddValues : public OrbSpriteTest, public testing::WithParamInterface<OddValueCase> {};

TEST_P(OrbSpriteOddValues, AreLoggedAndTheSpriteLoads) {
  const OddValueCase& c = GetParam();
  LogCapture log;
  Xni("odd.xni", c.xni);
  COrbSprite sprite;
  EXPECT_EQ(sprite.LoadDefinition("odd.xni", nullptr), 0);
  // Odd values must produce a log line only; an error report would fail this check.
  EXPECT_TRUE(errors.Reports().empty());
  EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
  int loaded = 0;
  for (int i = 0; i < sprite.GetStateCount(); ++i) loaded += sprite.GetStateObject(i) ? 1 : 0;
  EXPECT_EQ(loaded, c.states);
}

// PreLoadList=0, 5 on a one-state sprite keeps state 0 and logs 5 as outside the range 0..0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrbSpriteOddValues,
    testing::Values(
        OddValueCase{"PreLoadBeyondTheStates",
                     "[ElkSprite]\nNumStates=1\nPreLoadList=0, 5\n[State000]\nFileName=still1.tga\n",
                     "odd.xni: [ElkSprite] PreLoadList names state 5, outside 0..0", 1},
        OddValueCase{"NegativeFrameCount",
                     "[ElkSprite]\nNumStates=1\n[State000]\nFileName=still3.tga\nNumFrames=-2\n",
                     "odd.xni: [State000] NumFrames=-2 is below 1; the picture's own count is used", 1},
        OddValueCase{"NegativeStartFrame",
                     "[ElkSprite]\nNumStates=1\n[State000]\nFileName=still3.tga\nStartFrame=-3\n",
                     "odd.xni: [State000] StartFrame=-3 is outside 0..", 1},
        OddValueCase{"NegativeFrameRate",
                     "[ElkSprite]\nNumStates=1\n[State000]\nFileName=still3.tga\nFrameRate=-5\n",
                     "odd.xni: [State000] FrameRate=-5 is no frame rate; 12 is used", 1}),
    [](const testing::TestParamInfo<OddValueCase>& info) { return std::string(info.param.name); });

TEST_F(OrbSpriteTest, AStateThatFailsIsTriedAgainAndShowsNothing) {
  errors.ExpectErrors(true);
  COrbSprite sprite;
  // The load result is ignored here: state 1's picture is missing, so it is reported and its slot
  // stays empty.
  sprite.LoadDefinition(Xni("late.xni",
                            "[ElkSprite]\nNumStates=2\n[State000]\nFileName=still1.tga\n"
                            "[State001]\nFileName=later.tga\n")
                            .c_str(),
                        nullptr);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  // Selecting the failed state keeps its number but gives no surface and no frames. Playing it
  // must not hide the sprite.
  sprite.SetState(1);
  EXPECT_EQ(sprite.GetState(), 1);
  EXPECT_EQ(sprite.GetSurface(), nullptr);  // draws nothing
  EXPECT_EQ(sprite.GetFrameCount(), 0);
  sprite.PlayOnce(1);
  Step();
  EXPECT_TRUE(sprite.IsVisible());

  WriteStrip("later.tga", 1, 32);  // the picture appears: the next switch loads it
  sprite.SetState(1);
  // The switch finds the new file and loads state 1, whose frame 0 shows Cell(0, 32).
  EXPECT_EQ(Shown(sprite), Cell(0, 32));
  sprite.Detach();
}

// --- lifetimes --------------------------------------------------------------------------

TEST_F(OrbSpriteTest, BorrowedStatesOutliveTheirOwner) {
  auto owner = std::make_unique<COrbSprite>();
  ASSERT_EQ(owner->LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  COrbSprite borrower;
  // Copying takes the owner's name, blit mode and state objects; the borrower holds the same
  // pointers as the owner.
  borrower.CopyStatesFrom(*owner);
  EXPECT_EQ(borrower.GetStateCount(), 4);
  EXPECT_NE(borrower.GetStateObject(3), nullptr);  // loaded in the owner first
  EXPECT_EQ(borrower.GetStateObject(1), owner->GetStateObject(1));
  EXPECT_EQ(borrower.GetName(), CxString("dater"));
  EXPECT_EQ(borrower.GetBlitMode(), 3);
  borrower.GetAnimation().SetRelative(true);  // its own copy of the actions
  borrower.SetState(3);
  // After the owner is destroyed the borrower still draws both states, so the shared state objects
  // live on while it holds them.
  owner.reset();
  // The point (5, 5) lies inside cell 0 of the 24-bit strip, which state 3 shows.
  EXPECT_EQ(Shown(borrower, 5, 5), Cell(0, 24));
  borrower.SetState(1);
  EXPECT_EQ(Shown(borrower), Cell(0, 32));
}

TEST_F(OrbSpriteTest, UnloadingTheShownStateKeepsItsPictureUntilTheNextSwitch) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  sprite.SetState(2);
  // The slot empties at once, yet the displayed picture stays until the state is switched.
  sprite.UnLoadState(2);
  EXPECT_EQ(sprite.GetStateObject(2), nullptr);
  EXPECT_EQ(Shown(sprite), Cell(0, 32));
  sprite.SetState(2);  // loaded again
  EXPECT_NE(sprite.GetStateObject(2), nullptr);
}

TEST_F(OrbSpriteTest, EventsOutlivingTheirSpriteFinishWithoutIt) {
  auto sprite = std::make_unique<COrbSprite>();
  ASSERT_EQ(sprite->LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  // Both the sprite's registered name and "this" address it.
  std::unique_ptr<CxEvent> once(sprite->CreateEvent("dater", "PlayOnce", {CxString("1")}));
  std::unique_ptr<CxEvent> command(sprite->CreateEvent("this", "SetState", {CxString("2")}));
  ASSERT_TRUE(once && command);
  once->Begin();
  // Pausing the event pauses the sprite's play, and the event is not yet done.
  once->Pause();
  EXPECT_TRUE(sprite->IsPaused());
  EXPECT_FALSE(once->IsDone());
  // Destroying the sprite finishes the paused event. A command begun afterwards finishes at once,
  // with nothing left to act on.
  sprite.reset();
  EXPECT_TRUE(once->IsDone());
  command->Begin();
  EXPECT_TRUE(command->IsDone());
}

// --- events, commands and scripts ------------------------------------------------------------

TEST_F(OrbSpriteTest, OnlyItsOwnNamesMakeEvents) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  // Loading registers the sprite under its Name, and lookups ignore letter case.
  EXPECT_EQ(ElkFindEventCreator("DATER"), &sprite);
  // Names other than the sprite's own and "this" make no event. Command names match regardless of
  // case, and with no arguments PlayOnce targets state 0.
  EXPECT_EQ(sprite.CreateEvent("host", "PlayOnce", {}), nullptr);
  std::unique_ptr<CxEvent> once(sprite.CreateEvent("Dater", "playonce", {}));
  auto* play = dynamic_cast<COrbSpritePlayOnceEvent*>(once.get());
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->GetStateNumber(), 0);  // no arguments: state 0
  std::unique_ptr<CxEvent> other(sprite.CreateEvent("this", "Paint", {CxString("1"), CxString("2")}));
  auto* command = dynamic_cast<COrbSpriteCommandEvent*>(other.get());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetCommand(), CxString("Paint"));

  // Unloading removes the name registration; AutoRegisterEventName=0 skips registration at load
  // time.
  sprite.UnloadDefinition();
  EXPECT_EQ(ElkFindEventCreator("dater"), nullptr);
  COrbSprite quiet;
  ASSERT_EQ(quiet.LoadDefinition(Xni("quiet.xni",
                                     "[ElkSprite]\nName=quiet\nAutoRegisterEventName=0\nNumStates=1\n"
                                     "[State000]\nFileName=still1.tga\n")
                                     .c_str(),
                                 nullptr),
            0);
  EXPECT_EQ(ElkFindEventCreator("quiet"), nullptr);
}

struct CommandCase {
  const char* name;
  const char* command;
  std::vector<const char*> arguments;
  std::function<void(COrbSprite&)> check;
};

class OrbSpriteCommands : public OrbSpriteTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(OrbSpriteCommands, Act) {
  const CommandCase& c = GetParam();
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  sprite.AttachToRoot();
  sprite.Show(3, 4, 0);
  // OnCommand takes CxString arguments, built here from the row's C strings.
  std::vector<CxString> arguments(c.arguments.begin(), c.arguments.end());
  sprite.OnCommand(c.command, arguments);
  c.check(sprite);
  sprite.Detach();
}

INSTANTIATE_TEST_SUITE_P(
    Table, OrbSpriteCommands,
    testing::Values(
        CommandCase{"Paint",
                    "Paint",
                    {"10", "20"},
                    [](COrbSprite& s) {
                      EXPECT_TRUE(s.IsVisible());
                      EXPECT_EQ(s.GetPosition(), (CxPoint{10, 20}));
                    }},
        CommandCase{"PaintWhereItWas",
                    "paint",
                    {"10"},
                    [](COrbSprite& s) {
                      // With only one argument, Paint keeps the position set by Show(3, 4).
                      EXPECT_EQ(s.GetPosition(), (CxPoint{3, 4}));
                    }},
        CommandCase{"Erase", "ERASE", {}, [](COrbSprite& s) { EXPECT_FALSE(s.IsVisible()); }},
        CommandCase{"SetState", "SetState", {"-1"}, [](COrbSprite& s) { EXPECT_EQ(s.GetState(), 3); }},
        CommandCase{"LoadState", "LoadState", {"3"}, [](COrbSprite& s) { EXPECT_NE(s.GetStateObject(3), nullptr); }},
        CommandCase{"LoadStateOutside", "LoadState", {"9"}, [](COrbSprite& s) { EXPECT_EQ(s.GetStateCount(), 4); }},
        CommandCase{
            "UnLoadState", "UnLoadState", {"2"}, [](COrbSprite& s) { EXPECT_EQ(s.GetStateObject(2), nullptr); }},
        CommandCase{"PlayOnceAndContinue",
                    "PlayOnceAndContinue",
                    {"1", "1"},
                    [](COrbSprite& s) {
                      // The two arguments are the state and a loop count of 1.
                      EXPECT_EQ(s.GetState(), 1);
                      EXPECT_EQ(s.GetAnimation().GetLoopCount(), 1);
                    }},
        CommandCase{"PlayInfinite",
                    "PlayInfinite",
                    {"3"},
                    [](COrbSprite& s) {
                      EXPECT_TRUE(s.IsPlaying());
                      // PlayInfinite takes a state number and sets the loop count to
                      // kInfiniteLoops; with no argument it starts nothing.
                      EXPECT_EQ(s.GetAnimation().GetLoopCount(), COrbSprite::kInfiniteLoops);
                    }},
        CommandCase{"PlayInfiniteOfNothing", "PlayInfinite", {}, [](COrbSprite& s) { EXPECT_FALSE(s.IsPlaying()); }},
        CommandCase{"Kill",
                    "Kill",
                    {},
                    [](COrbSprite& s) {
                      // Kill empties the states, detaches the sprite from the tree, drops its
                      // surface and removes its name registration.
                      EXPECT_EQ(s.GetStateCount(), 0);
                      EXPECT_EQ(s.GetParent(), nullptr);
                      EXPECT_EQ(s.GetSurface(), nullptr);
                      EXPECT_EQ(ElkFindEventCreator("dater"), nullptr);
                    }}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// A sequence file addresses the sprite by name. The play begins in the
// first frame (20 ms) and its animation stops it at 240 ms; the channels,
// which run before the animations here, see it done at 260 ms. The next
// event begins one frame later, or in that same frame with "continue".
struct SequenceCase {
  const char* name;
  const char* sequence;
  int switchedAt;  // ms after the sequence was posted
};

class OrbSpriteSequences : public OrbSpriteTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(OrbSpriteSequences, SwitchStatesOnTime) {
  const SequenceCase& c = GetParam();
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  sprite.AttachToRoot();
  sprite.Show(0, 0, 0);
  dir.Write("walk.seq", c.sequence);
  CxEventListener listening;  // channels run while someone listens
  CxEventSequenceFile sequence;
  ASSERT_EQ(sequence.Load("walk.seq", nullptr), 0);
  ASSERT_EQ(sequence.Count(), 2);
  // A channel is created for this test alone and destroyed at its end; Post queues both of the
  // file's events on it.
  const CxChannelHandle channel = ElkCreateChannel();
  ASSERT_EQ(sequence.Post(channel), 0);
  int playedAt = -1, finishedAt = -1, switchedAt = -1;
  // t = 0 is checked before any step. Each later pass adds 20 ms, until 500 ms or until state 2 is
  // seen.
  for (int t = 0; t <= 500 && switchedAt < 0; t += kFrame) {
    if (t > 0) Step();
    if (playedAt < 0 && sprite.IsPlaying()) playedAt = t;
    if (playedAt >= 0 && finishedAt < 0 && sprite.IsFinished()) finishedAt = t;
    if (sprite.GetState() == 2) switchedAt = t;
  }
  EXPECT_EQ(playedAt, kFrame);
  EXPECT_EQ(finishedAt, 240);
  EXPECT_EQ(sprite.GetState(), 2);
  EXPECT_EQ(switchedAt, c.switchedAt);
  ElkDestroyChannel(channel);
  sprite.Detach();
}

// NextFrame expects the switch at 280 ms; SameFrameWithContinue expects it at 260 ms.
INSTANTIATE_TEST_SUITE_P(Files, OrbSpriteSequences,
                         testing::Values(SequenceCase{"NextFrame",
                                                      "# the dater walks, then sits\nEvent dater.PlayOnce(1)\n"
                                                      "Event dater.SetState(2)\n",
                                                      280},
                                         SequenceCase{"SameFrameWithContinue",
                                                      "continue Event dater.PlayOnce(1)\nEvent dater.SetState(2)\n",
                                                      260}),
                         [](const testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST_F(OrbSpriteTest, ScriptsReachSpritesByNameOrHandle) {
  COrbSprite sprite;
  ASSERT_EQ(sprite.LoadDefinition(Xni("four.xni", kFourStates).c_str(), nullptr), 0);
  LogCapture log;
  CxLuaEngine lua;
  ASSERT_EQ(lua.CreateVM(), 0);
  RegisterOrbSpriteScriptFunctions(lua);
  // Each function accepts a name or a handle, and the order of calls matters. SetSpriteState(h, 3)
  // precedes reading a, PlaySpriteOnce precedes p, StopSprite precedes q, and
  // PlaySpriteInfinite(h, 2) leaves state 2 looping. The unknown name and handle must return nil
  // or 0 without failing the run.
  ASSERT_EQ(lua.RunString("h = FindStateSprite('dater') SetSpriteState(h, 3) a = GetSpriteState('dater') "
                          "n = GetSpriteStateCount(h) PlaySpriteOnce('dater', 1) p = IsSpritePlaying(h) "
                          "StopSprite(h) q = IsSpritePlaying('dater') PlaySpriteInfinite(h, 2) "
                          "missing = FindStateSprite('nobody') SetSpriteState('nobody', 1) StopSprite(98765) "
                          "m = GetSpriteStateCount('nobody')"),
            0);
  EXPECT_EQ(lua.GetInteger("h", 0), static_cast<int>(sprite.GetHandle()));
  EXPECT_EQ(lua.GetInteger("a", -1), 3);
  EXPECT_EQ(lua.GetInteger("n", -1), 4);
  EXPECT_EQ(lua.GetString("tostring(p)", ""), CxString("true"));
  EXPECT_EQ(lua.GetString("tostring(q)", ""), CxString("false"));
  EXPECT_EQ(lua.GetString("tostring(missing)", ""), CxString("nil"));
  EXPECT_EQ(lua.GetInteger("m", -1), 0);
  EXPECT_EQ(sprite.GetState(), 2);
  EXPECT_EQ(sprite.GetAnimation().GetLoopCount(), COrbSprite::kInfiniteLoops);
  // An argument error from any of these calls would appear in the log, and none may appear.
  EXPECT_FALSE(log.Contains("bad argument"));
}

}  // namespace
