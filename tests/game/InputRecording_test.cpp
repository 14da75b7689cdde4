/*
 * Checks the replay text of InputRecording in three ways: a recording built in code is written
 * with Format, read back with Parse and written again to the very same text; hand-written files
 * with comments, CR-LF endings, relative ticks and runs are read; and bad files are refused with
 * the line number and a reason. Parse must restore every part Format writes, including message
 * fields, file lists, wrapped ticks and 64-bit frame hashes. A failed Parse keeps nothing: no
 * iterations and a zero seed.
 */
#include "game/InputRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxKeyCodes.h"

namespace {

// Builds a message from its fields; files stays empty, so only the drop message below carries
// paths.
CxMessage Message(CxMessage::Kind kind, int a = 0, int b = 0, int x = 0, int y = 0, uint32_t buttons = 0) {
  CxMessage m;
  m.kind = kind;
  m.a = a;
  m.b = b;
  m.x = x;
  m.y = y;
  m.buttons = buttons;
  return m;
}

// Compares every field, the file list included, naming the iteration on failure.
void ExpectSameMessage(const CxMessage& expected, const CxMessage& actual, long iteration) {
  EXPECT_EQ(actual.kind, expected.kind) << iteration;
  EXPECT_EQ(actual.a, expected.a) << iteration;
  EXPECT_EQ(actual.b, expected.b) << iteration;
  EXPECT_EQ(actual.x, expected.x) << iteration;
  EXPECT_EQ(actual.y, expected.y) << iteration;
  EXPECT_EQ(actual.buttons, expected.buttons) << iteration;
  EXPECT_EQ(actual.files, expected.files) << iteration;
}

}  // namespace

TEST(InputRecording, WritesAndReadsBackEveryPart) {
  InputRecording recording;
  // Above the largest signed 32-bit value, so the seed has to be written and read as unsigned.
  recording.seed = 4000000000u;
  recording.startTick = 0xFFFFFFF0u;  // the ticks wrap during the run
  recording.startWall = 1700000000;
  recording.frameLimit = 90;
  // Values hold spaces, a percent sign, angle brackets and a tab, which must be escaped so each
  // setting stays one token.
  recording.settings = {{"Engine.Window/Rect", "0, 0, 799, 599"}, {"Options/Path", "50% of <AppData>\tx"}};

  CxMessage drop = Message(CxMessage::DropFiles);
  // A space and a percent sign in paths; the checks below expect them written as %20 and %25.
  drop.files = {"/tmp/a file.txt", "100%/b"};
  const std::vector<std::pair<long, CxMessage>> messages = {
      {1, Message(CxMessage::ActivateApp, 1)},
      {4, Message(CxMessage::LDown, 0, 0, -5, 599, 1)},
      {5, Message(CxMessage::KeyDown, kKeyAltFlag | 'Q', 1)},
      {6, Message(CxMessage::Char, 0x7FFFFFF, 0)},  // a code without a name is written as a number
      {9, drop},
      {10, Message(CxMessage::Wheel, -3, 0, 10, 20, 0xFFFFFFFFu)},
  };
  // Iterations 1 to 19 step 16 ticks and 20 to 40 step 3; from 0xFFFFFFF0 the first step wraps to
  // 0, 19 steps of 16 end at 0x120, then 21 steps of 3 end at 0x15F.
  uint32_t tick = recording.startTick;
  size_t next = 0;
  for (long n = 1; n <= 40; ++n) {
    tick += n < 20 ? 16 : 3;
    // Attaches the next listed message when its iteration comes up; the list is in iteration
    // order, so one index walks it.
    const CxMessage* message = next < messages.size() && messages[next].first == n ? &messages[next++].second : nullptr;
    // Quiet iterations are added with no message and carry only their tick.
    recording.AddIteration(tick, message);
  }
  // Three checkpoints: an empty expected room at iteration 0, a room name with a space plus a full
  // 64-bit hash, and one that checks no room.
  recording.checkpoints = {{0, true, "", false, 0}, {15, true, "Main Menu", true, 0x0123456789ABCDEFull}, {40, false, "", true, 7}};
  recording.endIteration = 40;

  const std::string text = recording.Format();
  // Quiet stretches collapse; names stand for key codes; escapes keep tokens whole.
  EXPECT_NE(text.find("\nr "), std::string::npos) << text;
  // The Alt flag joined with 'Q' is written as the key name ALT_Q.
  EXPECT_NE(text.find("KeyDown key=ALT_Q b=1"), std::string::npos) << text;
  EXPECT_NE(text.find("file=/tmp/a%20file.txt file=100%25/b"), std::string::npos) << text;
  // The hash is written as 16 lowercase hex digits, keeping its leading zero.
  EXPECT_NE(text.find("room=Main%20Menu frame=0123456789abcdef"), std::string::npos) << text;

  InputRecording read;
  std::string error;
  ASSERT_TRUE(read.Parse(text, &error)) << error << "\n" << text;
  // Writing what was read gives the same text, so Format has one output for each recording.
  EXPECT_EQ(read.Format(), text);
  EXPECT_EQ(read.seed, recording.seed);
  EXPECT_EQ(read.startTick, recording.startTick);
  EXPECT_EQ(read.startWall, recording.startWall);
  EXPECT_EQ(read.frameLimit, 90);
  EXPECT_EQ(read.settings, recording.settings);
  EXPECT_EQ(read.endIteration, 40);
  ASSERT_EQ(read.IterationCount(), 40);
  next = 0;
  for (long n = 1; n <= 40; ++n) {
    EXPECT_EQ(read.TickAt(n), recording.TickAt(n)) << n;
    const CxMessage* message = read.MessageAt(n);
    if (next < messages.size() && messages[next].first == n) {
      ASSERT_NE(message, nullptr) << n;
      ExpectSameMessage(messages[next++].second, *message, n);
    } else {
      EXPECT_EQ(message, nullptr) << n;
    }
  }
  ASSERT_EQ(read.checkpoints.size(), 3u);
  EXPECT_TRUE(read.checkpoints[0].checkRoom);
  EXPECT_EQ(read.checkpoints[0].room, "");
  EXPECT_EQ(read.checkpoints[1].room, "Main Menu");
  EXPECT_EQ(read.checkpoints[1].frameHash, 0x0123456789ABCDEFull);
  EXPECT_FALSE(read.checkpoints[2].checkRoom);
  EXPECT_EQ(read.checkpoints[2].frameHash, 7u);
}

TEST(InputRecording, HandWrittenFilesUseRelativeTicksAndRuns) {
  InputRecording read;
  std::string error;
  // A leading comment, CR-LF endings, a blank line, extra spaces and a lowercase key name are all
  // accepted.
  ASSERT_TRUE(read.Parse("# two clicks\r\n"
                         "heartline-replay 1\r\n"
                         "start 1000\n"
                         "r 3 16\n"
                         "i +10 LDown x=5 y=6 buttons=1\n"
                         "\n"
                         "  i   +20   LUp x=5 y=6  \n"
                         "i 2000 KeyDown key=f5\n"
                         "check 6 frame=ff\n"
                         "check 2 room=-\n",
                         &error))
      << error;
  ASSERT_EQ(read.IterationCount(), 6);
  // start 1000, then r 3 16 gives three iterations 16 ticks apart (1016, 1032, 1048); +10 and +20
  // add to the previous tick (1058, 1078); 2000 is absolute.
  const uint32_t ticks[] = {1016, 1032, 1048, 1058, 1078, 2000};
  for (long n = 1; n <= 6; ++n) EXPECT_EQ(read.TickAt(n), ticks[n - 1]) << n;
  ASSERT_NE(read.MessageAt(4), nullptr);
  EXPECT_EQ(read.MessageAt(4)->kind, CxMessage::LDown);
  int f5 = 0;
  // Key names match regardless of case: "f5" in the text reads as the code of "F5".
  ASSERT_TRUE(ElkKeyCodeFromName("F5", &f5));
  EXPECT_EQ(read.MessageAt(6)->a, f5);
  // Checkpoints are kept in iteration order.
  ASSERT_EQ(read.checkpoints.size(), 2u);
  EXPECT_EQ(read.checkpoints[0].iteration, 2);
  // With no end line, endIteration stays -1.
  EXPECT_EQ(read.endIteration, -1);
}

TEST(InputRecording, RefusesBadFilesWithTheLineAndReason) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Errors are matched as prefixes and line numbers count comment lines too; seeds of -1 and
  // 4294967296 lie outside 0 to 4294967295, run counts of 0 and 20000001 are refused, and a
  // 17-digit frame hash is too long.
  const Case cases[] = {
      {"", "line 1: not a replay file"},
      {"heartline-replay\n", "line 1: not a replay file"},
      {"# c\nheartline-replay 2\n", "line 2: replay version 2 is not supported (this program reads 1)"},
      {"heartline-replay 1\nseed -1\n", "line 2: \"seed\" needs"},
      {"heartline-replay 1\nseed 4294967296\n", "line 2: \"seed\" needs"},
      {"heartline-replay 1\nstart x\n", "line 2: \"start\" needs"},
      {"heartline-replay 1\nframes 12x\n", "line 2: \"frames\" needs"},
      {"heartline-replay 1\nset NoSlash=1\n", "line 2: \"set\" expects Section/Key=Value"},
      {"heartline-replay 1\nset /Key=1\n", "line 2: \"set\" expects Section/Key=Value"},
      {"heartline-replay 1\nset A/K=%zz\n", "line 2: bad %-escape"},
      {"heartline-replay 1\ni\n", "line 2: \"i\" needs the iteration's tick"},
      {"heartline-replay 1\ni ++5\n", "line 2: \"i\" needs the iteration's tick"},
      {"heartline-replay 1\ni 5 Jump\n", "line 2: unknown message kind \"Jump\""},
      {"heartline-replay 1\ni 5 LDown x\n", "line 2: expected field=value"},
      {"heartline-replay 1\ni 5 LDown z=1\n", "line 2: unknown message field \"z\""},
      {"heartline-replay 1\ni 5 LDown x=99999999999\n", "line 2: \"x=99999999999\" needs a 32-bit number"},
      {"heartline-replay 1\ni 5 KeyDown key=NOPE\n", "line 2: unknown key name \"NOPE\""},
      {"heartline-replay 1\ni 5 DropFiles file=%4\n", "line 2: bad %-escape"},
      {"heartline-replay 1\nr 0 16\n", "line 2: \"r\" needs"},
      {"heartline-replay 1\nr 20000001 16\n", "line 2: \"r\" needs"},
      {"heartline-replay 1\ncheck 3\n", "line 2: \"check\" needs"},
      {"heartline-replay 1\ncheck 3 score=5\n", "line 2: unknown check \"score=5\""},
      {"heartline-replay 1\ncheck 3 frame=12345678901234567\n", "line 2: frame= needs up to 16 hex digits"},
      {"heartline-replay 1\nr 2 16\nend 3\n", "line 3: \"end 3\" but 2 iterations were given"},
      {"heartline-replay 1\nend 0\ni 5\n", "line 3: iterations after \"end\""},
      {"heartline-replay 1\nbogus 1\n", "line 2: unknown line \"bogus\""},
  };
  for (const Case& c : cases) {
    InputRecording read;
    // Set before parsing, so the zero seed checked below shows a failed Parse resets even fields
    // that were already set.
    read.seed = 99;
    std::string error;
    EXPECT_FALSE(read.Parse(c.text, &error)) << c.text;
    // rfind at position 0 is a prefix test: it gives 0 only when the error starts with the
    // expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor: " << c.text;
    EXPECT_EQ(read.IterationCount(), 0) << c.text;  // nothing half-read is kept
    EXPECT_EQ(read.seed, 0u) << c.text;
  }
}
