/*
 * Tests for COrbSpriteDefinition. Parse reads the [ElkSprite] section into the record that Sprite
 * returns, and ReadState fills one state from its numbered State section. FramePosition resolves
 * per-frame FrameNNN keys, and TakeProblems hands over a message for each value that was clamped
 * or refused. Fields given as optionals stay empty when their key is absent.
 */
#include "orb/COrbSpriteDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is passed with its size, so no terminator is needed.
void Parse(COrbSpriteDefinition& definition, const std::string& text) { definition.Parse(text.data(), text.size()); }

// If the state cannot be read, the expectation fails but the test goes on with a
// default-constructed state.
ST_ORB_STATE_DEF StateOf(COrbSpriteDefinition& definition, int number) {
  ST_ORB_STATE_DEF state;
  EXPECT_TRUE(definition.ReadState(number, &state));
  return state;
}

}  // namespace

// Optional fields are empty, the two auto flags default to true and the frame rate to 12. State 1
// is neither declared nor present, so ReadState returns false for it.
TEST(OrbSpriteDefinition, MissingKeysTakeTheirDefaults) {
  COrbSpriteDefinition d;
  Parse(d, "[ElkSprite]\nNumStates=1\n[State000]\nFileName=a.png\n");
  const ST_ORB_SPRITE_DEF& s = d.Sprite();
  EXPECT_FALSE(s.name);
  EXPECT_FALSE(s.controlId);
  EXPECT_TRUE(s.autoRegisterEventName);
  EXPECT_TRUE(s.autoStopStateSounds);
  EXPECT_FALSE(s.manualStateSounds);
  EXPECT_FALSE(s.position);
  EXPECT_TRUE(s.preLoadList.empty());
  EXPECT_FALSE(s.maskColorPosition);
  EXPECT_FALSE(s.maskOnly);
  EXPECT_EQ(s.numStates, 1);
  EXPECT_EQ(s.movieDriverFlags, 0);

  const ST_ORB_STATE_DEF state = StateOf(d, 0);
  EXPECT_EQ(state.section, CxString("State000"));
  EXPECT_EQ(state.fileName, CxString("a.png"));
  EXPECT_FALSE(state.numFrames);
  EXPECT_EQ(state.startFrame, 0);
  EXPECT_FLOAT_EQ(state.frameRate, 12.0f);
  EXPECT_TRUE(state.waveFileName.IsEmpty());
  EXPECT_FALSE(state.xyPerFrame);
  EXPECT_EQ(state.duration, 0);
  EXPECT_FALSE(state.position);
  EXPECT_TRUE(d.TakeProblems().empty());

  ST_ORB_STATE_DEF absent;
  EXPECT_FALSE(d.ReadState(1, &absent));
}

// The section is written "state001" yet state 1 is read, so section names ignore case. The C++
// literal puts two backslashes in the text, and they come out as one.
TEST(OrbSpriteDefinition, EveryKeyIsReadAsWritten) {
  COrbSpriteDefinition d;
  Parse(d,
        "[ElkSprite]\nName=host\nControlID=2\nAutoRegisterEventName=0\nAutoStopStateSounds=0\nManualStateSounds=1\n"
        "Position=30,40\nPreLoadList=2, 0\nMaskColorPosition=3, 4\nMaskOnly=1\nNumStates=3\nMovieDriverFlags=2\n"
        "[state001]\nFileName=GamePhase\\\\host_walk.bik\nStateName=walk\nNumFrames=8\nStartFrame=2\nFrameRate=7.5\n"
        "WaveFileName=Sfx/step.wav\nDuration=400\nPosition=5,6\n");
  const ST_ORB_SPRITE_DEF& s = d.Sprite();
  EXPECT_EQ(*s.name, CxString("host"));
  EXPECT_EQ(*s.controlId, 2);
  EXPECT_FALSE(s.autoRegisterEventName);
  EXPECT_FALSE(s.autoStopStateSounds);
  EXPECT_TRUE(s.manualStateSounds);
  EXPECT_EQ(*s.position, (CxPoint{30, 40}));
  EXPECT_EQ(s.preLoadList, (std::vector<int>{2, 0}));
  EXPECT_EQ(*s.maskColorPosition, (CxPoint{3, 4}));
  EXPECT_TRUE(*s.maskOnly);
  EXPECT_EQ(s.movieDriverFlags, 2);

  const ST_ORB_STATE_DEF state = StateOf(d, 1);
  EXPECT_EQ(state.fileName, CxString("GamePhase\\host_walk.bik"));  // the doubled backslash is one
  EXPECT_EQ(state.stateName, CxString("walk"));
  EXPECT_EQ(*state.numFrames, 8);
  EXPECT_EQ(state.startFrame, 2);
  EXPECT_FLOAT_EQ(state.frameRate, 7.5f);
  EXPECT_EQ(state.waveFileName, CxString("Sfx/step.wav"));
  EXPECT_EQ(state.duration, 400);
  EXPECT_EQ(*state.position, (CxPoint{5, 6}));
  EXPECT_TRUE(d.TakeProblems().empty());
}

// Frame keys use three-digit numbers and ignore case. Each gives x, y and an optional frame
// number; x and y default to 0 and the frame number to the key's own number.
TEST(OrbSpriteDefinition, FrameKeysGivePositionsAndFrames) {
  COrbSpriteDefinition d;
  Parse(d,
        "[ElkSprite]\nNumStates=1\n[State000]\nXYPerFrame=1\nNumFrames=6\n"
        "Frame000=1, 2, 9\nFrame003=5, 7\nframe004=8\nFrame3=70, 70\nFrame0005=60, 60\nFrame000=99, 99, 99\n"
        "Frame001=-4, 3, -1\n");
  const ST_ORB_STATE_DEF state = StateOf(d, 0);
  struct Expect {
    int number, x, y, frame;
  };
  const Expect cases[] = {
      {0, 1, 2, 9},    // all three numbers; the first of two equal keys wins
      {1, -4, 3, -1},  // negative values are kept for the animation to wrap
      {2, 0, 0, 0},    // no key: "0, 0, 0"
      {3, 5, 7, 3},    // no frame number: the key's own ("Frame3" is not this key)
      {4, 8, 0, 4},    // one number; keys ignore case
      {5, 0, 0, 0},    // "Frame0005" is not the key for frame 5
  };
  for (const Expect& e : cases) {
    const ST_ORB_FRAME_POS p = state.FramePosition(e.number);
    EXPECT_EQ(p.x, e.x) << "frame " << e.number;
    EXPECT_EQ(p.y, e.y) << "frame " << e.number;
    EXPECT_EQ(p.frame, e.frame) << "frame " << e.number;
  }
}

// Values no sprite could use are clamped or refused, and each is named.
struct AbsurdCase {
  const char* name;
  const char* text;
  int numStates;  // of the sprite record
  int numFrames;  // of State000; −1: absent (the picture's own count)
  int startFrame;
  float frameRate;
  int duration;
  std::vector<int> preLoadList;
  int problems;
};

class OrbSpriteDefinitionAbsurd : public testing::TestWithParam<AbsurdCase> {};

// Besides the values, the problem count must match and every problem must carry text.
TEST_P(OrbSpriteDefinitionAbsurd, IsClampedOrRefusedWithAProblem) {
  const AbsurdCase& c = GetParam();
  COrbSpriteDefinition d;
  Parse(d, c.text);
  EXPECT_EQ(d.Sprite().numStates, c.numStates);
  EXPECT_EQ(d.Sprite().preLoadList, c.preLoadList);
  ST_ORB_STATE_DEF state;
  ASSERT_TRUE(d.ReadState(0, &state));
  EXPECT_EQ(state.numFrames.value_or(-1), c.numFrames);
  EXPECT_EQ(state.startFrame, c.startFrame);
  EXPECT_FLOAT_EQ(state.frameRate, c.frameRate);
  EXPECT_EQ(state.duration, c.duration);
  const std::vector<CxString> problems = d.TakeProblems();
  EXPECT_EQ(static_cast<int>(problems.size()), c.problems);
  for (const CxString& p : problems) EXPECT_FALSE(p.IsEmpty());
}

// Reading the cases: a billion states is refused, leaving 0 with a problem, while a negative count
// quietly means none. A negative or empty frame count leaves the count absent. 99999999 frames
// clamps to 32767, and positioned frames are capped at 1000. Frame rate 0 is kept, but negative,
// nan and inf fall back to 12. In "2, 0, 3, -1, x, ," the entries 3, -1 and x each give a problem,
// while the empty entries give none.
INSTANTIATE_TEST_SUITE_P(
    Values, OrbSpriteDefinitionAbsurd,
    testing::Values(
        AbsurdCase{
            "BillionStatesRefused", "[ElkSprite]\nNumStates=1000000000\n[State000]\n", 0, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{"NegativeStatesAreNone", "[ElkSprite]\nNumStates=-3\n[State000]\n", 0, -1, 0, 12.0f, 0, {}, 0},
        AbsurdCase{
            "NegativeFrameCount", "[ElkSprite]\nNumStates=1\n[State000]\nNumFrames=-5\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{"EmptyFrameCountReadsZero",
                   "[ElkSprite]\nNumStates=1\n[State000]\nNumFrames=\n",
                   1,
                   -1,
                   0,
                   12.0f,
                   0,
                   {},
                   1},
        AbsurdCase{"HugeFrameCount",
                   "[ElkSprite]\nNumStates=1\n[State000]\nNumFrames=99999999\n",
                   1,
                   32767,
                   0,
                   12.0f,
                   0,
                   {},
                   1},
        AbsurdCase{"TooManyPositionedFrames",
                   "[ElkSprite]\nNumStates=1\n[State000]\nXYPerFrame=1\nNumFrames=5000\n",
                   1,
                   1000,
                   0,
                   12.0f,
                   0,
                   {},
                   1},
        AbsurdCase{
            "NegativeStartFrame", "[ElkSprite]\nNumStates=1\n[State000]\nStartFrame=-3\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{"ZeroFrameRateIsStill", "[ElkSprite]\nNumStates=1\n[State000]\nFrameRate=0\n", 1, -1, 0, 0.0f, 0, {}, 0},
        AbsurdCase{
            "NegativeFrameRate", "[ElkSprite]\nNumStates=1\n[State000]\nFrameRate=-5\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{
            "NotANumberFrameRate", "[ElkSprite]\nNumStates=1\n[State000]\nFrameRate=nan\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{
            "InfiniteFrameRate", "[ElkSprite]\nNumStates=1\n[State000]\nFrameRate=inf\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{
            "NegativeDuration", "[ElkSprite]\nNumStates=1\n[State000]\nDuration=-4\n", 1, -1, 0, 12.0f, 0, {}, 1},
        AbsurdCase{"PreLoadBeyondTheStates",
                   "[ElkSprite]\nNumStates=3\nPreLoadList=2, 0, 3, -1, x, ,\n[State000]\n",
                   3,
                   -1,
                   0,
                   12.0f,
                   0,
                   {2, 0},
                   3},
        AbsurdCase{"PositionOffAnyScreen",
                   "[ElkSprite]\nNumStates=1\nPosition=2147483647,5\n[State000]\n",
                   1,
                   -1,
                   0,
                   12.0f,
                   0,
                   {},
                   1}),
    [](const testing::TestParamInfo<AbsurdCase>& info) { return std::string(info.param.name); });

// Each coordinate beyond kMaxCoordinate is clamped to it with its sign kept, including
// -2147483648, and each clamp adds one problem, so two here.
TEST(OrbSpriteDefinition, FarPositionsAreClamped) {
  COrbSpriteDefinition d;
  Parse(d, "[ElkSprite]\nNumStates=1\nPosition=2147483647,5\n[State000]\nXYPerFrame=1\nFrame000=-2147483648, 9\n");
  EXPECT_EQ(*d.Sprite().position, (CxPoint{COrbSpriteDefinition::kMaxCoordinate, 5}));
  const ST_ORB_STATE_DEF state = StateOf(d, 0);
  EXPECT_EQ(state.FramePosition(0).x, -COrbSpriteDefinition::kMaxCoordinate);
  EXPECT_EQ(d.TakeProblems().size(), 2u);
}
