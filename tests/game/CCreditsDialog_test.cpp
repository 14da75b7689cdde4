// The game's credits: the text file's lines, the rise of the text on the
// manual clock and the keys and click that close the dialog at once.

#include "game/CCreditsDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxClock.h"
#include "base/CxKeyCodes.h"
#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "game/InputRecording.h"
#include "support/AppHarness.h"

namespace {

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class CreditsLines : public testing::TestWithParam<SplitCase> {};

const std::string kLong = std::string(250, 'a') + "\xc3\xa9\xc3\xa9xyz";  // é straddles byte 254

const SplitCase kSplitCases[] = {
    {"line feeds end lines", "Ann\nBo\n", {"Ann", "Bo"}},
    {"carriage returns are dropped", "Ann\r\nBo", {"Ann", "Bo"}},
    {"a tab is four spaces", "\tAnn", {"    Ann"}},
    {"empty lines stay", "Ann\n\nBo\n", {"Ann", "", "Bo"}},
    {"a long line is cut whole characters short of 254 bytes", kLong, {std::string(250, 'a') + "\xc3\xa9\xc3\xa9"}},
    {"no text, no lines", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CreditsLines, testing::ValuesIn(kSplitCases));

TEST_P(CreditsLines, Split) {
  std::vector<std::string> got;
  for (const CxString& line : CCreditsDialog::SplitLines(GetParam().text)) got.push_back(line.c_str());
  EXPECT_EQ(got, GetParam().lines);
}

void WriteCredits(const TempDir& dir, int lines) {
  dir.Write("CREDITS/creditsBg.tga", Tga32(460, 462, 0xfffff3ecu));
  std::string text;
  for (int i = 0; i < lines; ++i) text += "Line " + std::to_string(i + 1) + "\n";
  dir.Write("CREDITS/credits.txt", text);
}

}  // namespace

TEST(CreditsDialog, TenLinesCloseAtThe175thStep17AndAHalfSecondsAfterOpening) {
  AppHarness harness;
  WriteCredits(harness.dir, 10);
  int steps = -1, height = -1, startY = -1;
  uint32_t took = 0;
  bool inside = false;
  ASSERT_EQ(RunGameFrames(harness,
                          [&](CHeartlineApp&, int frame) {
                            if (inside || frame < 2) return true;  // the dialog's own frames
                            inside = true;
                            CCreditsDialog credits;
                            height = credits.GetText().GetHeight();
                            startY = credits.GetText().GetPosition().y;
                            const uint32_t opened = ElkClock().Ticks();
                            credits.DoModal();
                            took = ElkClock().Ticks() - opened;
                            steps = credits.GetSteps();
                            return false;
                          }),
            0);
  EXPECT_EQ(height, 280);
  EXPECT_EQ(startY, CCreditsDialog::kWindowHeight);  // its top at the window's bottom edge
  EXPECT_EQ(steps, 175);
  EXPECT_GE(took, 17500u);
  EXPECT_LT(took, 17500u + 16u);  // the first frame of 16 ms at or after it
}

TEST(CreditsDialog, TheKeysAndAClickCloseItAtOnce) {
  const std::vector<std::vector<CxMessage>> inputs = {
      {KeyMessage(kKeyEnter)},         {KeyMessage(kKeyEscape)},        {KeyMessage(kKeySpace)},
      {KeyMessage(kKeyAltFlag | 'Q')}, {KeyMessage(kKeyAltFlag | 'q')}, {KeyMessage(kKeyAltFlag | (kKeyF1 + 3))},
      ClickMessages(400, 300)};
  for (const std::vector<CxMessage>& input : inputs) {
    SCOPED_TRACE(FormatInputMessage(input.back()));
    AppHarness harness;
    WriteCredits(harness.dir, 10);
    int steps = -1;
    bool inside = false, fed = false;
    ASSERT_EQ(RunGameFrames(harness,
                            [&](CHeartlineApp&, int frame) {
                              if (inside) {
                                // The dialog's first frame: what came before it opened is dropped.
                                if (!fed)
                                  for (const CxMessage& m : input) harness.window.Push(m);
                                fed = true;
                                return true;
                              }
                              if (frame < 2) return true;
                              inside = true;
                              CCreditsDialog credits;
                              credits.DoModal();
                              steps = credits.GetSteps();
                              inside = false;
                              return false;
                            }),
              0);
    EXPECT_TRUE(fed);
    EXPECT_LE(steps, 1);
  }
}

// The credits of "orb.ini" roll as the game closes: their font loads (the
// game's font loaders stay until the engine has shut down) and, with a text,
// they end by themselves.
TEST(CreditsDialog, TheClosingCreditsLoadTheirFontAndEndByThemselves) {
  AppHarness harness;
  harness.dir.Write("CREDITS/credits.txt", "Thanks\nBye\n");
  harness.dir.Write("orb.ini",
                    "[Credits]\nFont=COMMON/Eurostile Bold.ttf\nFontPointSize=18\nTextFile=CREDITS/credits.txt\n");
  EXPECT_EQ(RunGameFrames(
                harness, [](CHeartlineApp&, int frame) { return frame < 3; }, "[Engine]\nUseDirectDraw=0\n"),
            0);
  const std::string log = harness.dir.Read("dating.log");
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}
