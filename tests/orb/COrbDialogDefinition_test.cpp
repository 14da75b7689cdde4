/*
 * Tests for the dialog definition reader. Parse runs ElkParseDialogDefinition over a string and
 * returns the filled record. The tests check the defaults for absent keys, that every key is read,
 * that lists stop at their first gap and that scripts are cut to length. They also check that
 * malformed numbers are read leniently, and that the button reader shared with rooms applies the
 * room-only keys only when asked for kRoom.
 */
#include "orb/COrbDialogDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CxOptions.h"

namespace {

// The text goes in with its size, so no terminator is needed. The record starts
// default-constructed, so any key the text omits keeps its constructor value.
COrbDialogDefinition Parse(const std::string& text) {
  COrbDialogDefinition d;
  ElkParseDialogDefinition(text.data(), text.size(), &d);
  return d;
}

// Only one button section is given, so every Options field here shows its default: size 100×100,
// idle time 30000 with 3 idle counts, and no position or timeouts. The button with no Name takes
// its section name, with 5 frames and a position of (-1000, -1000).
TEST(OrbDialogDefinition, MissingKeysTakeTheirDefaults) {
  const COrbDialogDefinition d = Parse("[Button0]\nFileName=b.tga\n");
  EXPECT_TRUE(d.name.IsEmpty());
  EXPECT_TRUE(d.background.IsEmpty());
  EXPECT_EQ(d.transparentPixel, (CxPoint{-1, -1}));
  EXPECT_EQ(d.size, (CxPoint{100, 100}));
  EXPECT_EQ(d.position, (CxPoint{-1, -1}));
  EXPECT_FALSE(d.centered);
  EXPECT_EQ(d.idleTime, 30000);
  EXPECT_EQ(d.maxIdleCount, 3);
  EXPECT_TRUE(d.timeOutScripts.empty());
  ASSERT_EQ(d.buttons.size(), 1u);
  const COrbButtonDefinition& b = d.buttons[0];
  EXPECT_STREQ(b.name.c_str(), "Button0");
  EXPECT_EQ(b.numFrames, 5);
  EXPECT_EQ(b.controlId, 0);
  EXPECT_EQ(b.cursor, -1);
  EXPECT_EQ(b.position, (CxPoint{-1000, -1000}));
  EXPECT_EQ(b.rolloverPause, 0);
  EXPECT_EQ(b.rolloverChannel, -1);
}

// The 40-digit Name is cut to 31 characters. OnTimeOut2's empty value still counts, but the absent
// OnTimeOut3 ends the list, so OnTimeOut4 is never read. For buttons, Button2's empty FileName
// ends the list, so Button3 is dropped and only two buttons remain.
TEST(OrbDialogDefinition, ReadsEveryKeyAndEndsListsAtTheirFirstGap) {
  const COrbDialogDefinition d = Parse(
      "[Options]\nName=0123456789012345678901234567890123456789\nBackground=bg.tga\nTransparentPixel=3, 4\n"
      "Position=10, 20\nCentered=1\nOnDoModal=m()\nOnTimeOut1=a()\nOnTimeOut2=\nOnTimeOut4=d()\nIdleTime=1000\n"
      "MaxIdleCount=2\nOnLoad=l()\nMovieDriverFlags=6\n"
      "[Button0]\nFileName=yes.tga\nNumFrames=3\nControlID=7\nCursor=11\nName=Yes\nPosition=5, 6\nOnClick=c()\n"
      "OnMouseEnter=e()\nOnMouseLeave=x()\nRolloverFile=r.wav\nRolloverPause=300\nRolloverChannel=2\n"
      "[Button1]\nFileName=no.tga\n[Button2]\nFileName=\n[Button3]\nFileName=never.tga\n");
  EXPECT_STREQ(d.name.c_str(), "0123456789012345678901234567890");  // 31 characters
  EXPECT_STREQ(d.background.c_str(), "bg.tga");
  EXPECT_EQ(d.transparentPixel, (CxPoint{3, 4}));
  EXPECT_EQ(d.position, (CxPoint{10, 20}));
  EXPECT_TRUE(d.centered);
  EXPECT_EQ(d.movieDriverFlags, 6);
  EXPECT_STREQ(d.onDoModal.c_str(), "m()");
  ASSERT_EQ(d.timeOutScripts.size(), 2u);  // an empty one counts; the missing third ends the list
  EXPECT_STREQ(d.timeOutScripts[0].c_str(), "a()");
  EXPECT_EQ(d.idleTime, 1000);
  EXPECT_EQ(d.maxIdleCount, 2);
  EXPECT_STREQ(d.onLoad.c_str(), "l()");
  ASSERT_EQ(d.buttons.size(), 2u);
  const COrbButtonDefinition& b = d.buttons[0];
  EXPECT_STREQ(b.fileName.c_str(), "yes.tga");
  EXPECT_EQ(b.numFrames, 3);
  EXPECT_EQ(b.controlId, 7);
  EXPECT_EQ(b.cursor, 11);
  EXPECT_STREQ(b.name.c_str(), "Yes");
  EXPECT_EQ(b.position, (CxPoint{5, 6}));
  EXPECT_STREQ(b.onClick.c_str(), "c()");
  EXPECT_STREQ(b.onMouseEnter.c_str(), "e()");
  EXPECT_STREQ(b.onMouseLeave.c_str(), "x()");
  EXPECT_STREQ(b.rolloverFile.c_str(), "r.wav");
  EXPECT_EQ(b.rolloverPause, 300);
  EXPECT_EQ(b.rolloverChannel, 2);
  // Button1 has no Name key, so it is named after its section.
  EXPECT_STREQ(d.buttons[1].name.c_str(), "Button1");
}

TEST(OrbDialogDefinition, ScriptsAreCutTo255Characters) {
  // 400 characters go in and 255 come out.
  const COrbDialogDefinition d = Parse("[Options]\nOnLoad=" + std::string(400, 'x') + "\n");
  EXPECT_EQ(d.onLoad.Length(), 255);
}

// A leading number before junk is kept ("12abc" gives 12). No digits at all, or an empty value,
// gives 0. A pair with one number gives (7, 0), and an overflowing value saturates at 2147483647.
TEST(OrbDialogDefinition, MalformedNumbersReadLikeTheOptionsStore) {
  const COrbDialogDefinition d = Parse(
      "[Options]\nIdleTime=12abc\nSize=abc\nMaxIdleCount=\n"
      "[Button0]\nFileName=b.tga\nNumFrames=x\nPosition=7\nRolloverPause=99999999999\n");
  EXPECT_EQ(d.idleTime, 12);
  EXPECT_EQ(d.size, (CxPoint{0, 0}));
  EXPECT_EQ(d.maxIdleCount, 0);
  ASSERT_EQ(d.buttons.size(), 1u);
  EXPECT_EQ(d.buttons[0].numFrames, 0);  // the picture then keeps one frame
  EXPECT_EQ(d.buttons[0].position, (CxPoint{7, 0}));
  EXPECT_EQ(d.buttons[0].rolloverPause, 2147483647);
}

// Rooms and dialogs read their buttons with one reader; only a room's own
// keys differ.
TEST(OrbDialogDefinition, ButtonsSkipTheKeysOnlyRoomsHave) {
  // One section carries both NumFrames=0 and the room-only keys MaskOnly and StateMap, so the two
  // key sets can be compared on the same options.
  const char text[] = "[Button0]\nFileName=b.tga\nNumFrames=0\nMaskOnly=1\nStateMap=4, 3\nName=Ok\n";
  CxOptions options;
  // sizeof counts the array's terminating zero, so 1 is taken off to pass only the text.
  options.LoadFromText(text, sizeof text - 1);
  const COrbButtonDefinition room = ElkReadButtonDefinitions(options, COrbButtonKeys::kRoom).at(0);
  const COrbButtonDefinition dialog = ElkReadButtonDefinitions(options, COrbButtonKeys::kDialog).at(0);
  // With kRoom, NumFrames=0 reads as 1. StateMap "4, 3" overwrites the first two entries of the
  // identity map, giving 4, 3, 2, 3, 4.
  EXPECT_EQ(room.numFrames, 1);
  EXPECT_TRUE(room.maskOnly);
  EXPECT_EQ(std::vector<int>(room.stateMap, room.stateMap + 5), (std::vector<int>{4, 3, 2, 3, 4}));
  // With kDialog, the same section keeps NumFrames 0, ignores MaskOnly and leaves the state map as
  // the identity 0 to 4.
  EXPECT_EQ(dialog.numFrames, 0);
  EXPECT_FALSE(dialog.maskOnly);
  EXPECT_EQ(std::vector<int>(dialog.stateMap, dialog.stateMap + 5), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(room.name, dialog.name);
  EXPECT_EQ(room.fileName, dialog.fileName);
}

}  // namespace
