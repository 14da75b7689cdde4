/*
 * Tests COrbCreditsDialog: SplitLines on its own, then dialogs built from a [Credits] options text
 * inside a running CxGameApp. CreditsTest::Run starts an app on an 800 × 600 root; on its third
 * frame it builds the dialog, hands it to the test body and then quits. A body that needs checks
 * on later frames stores them in during, which onFrame calls on every frame, including those of
 * the dialog's modal loop, and RunModal attaches, shows and runs the dialog, then hides and
 * detaches it.
 */
#include "orb/COrbCreditsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "base/CxKeyCodes.h"
#include "core/CxOptions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"
#include "support/AppHarness.h"

namespace {

struct Split {
  std::string text;
  std::vector<std::string> lines;
};

class CreditsSplitTest : public testing::TestWithParam<Split> {};

TEST_P(CreditsSplitTest, MakesTheLines) {
  std::vector<std::string> lines;
  for (const CxString& line : COrbCreditsDialog::SplitLines(GetParam().text)) lines.push_back(line.str());
  EXPECT_EQ(lines, GetParam().lines);
}

// CRLF and LF both end lines, a blank line stays and a final newline adds none; a tab becomes four
// spaces; a line longer than 253 characters is broken after 253, while exactly 253 stays one line.
INSTANTIATE_TEST_SUITE_P(
    Texts, CreditsSplitTest,
    testing::Values(Split{"", {}}, Split{"a\r\nb", {"a", "b"}}, Split{"a\n\nb\n", {"a", "", "b"}},
                    Split{"x\ty", {"x    y"}}, Split{std::string(253, 'w') + "z\n", {std::string(253, 'w'), "z"}},
                    Split{std::string(253, 'w') + "\n", {std::string(253, 'w')}}));

class CreditsApp : public CxGameApp {
public:
  explicit CreditsApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  // Goes straight to the room with no other start-up work.
  void Start() override { GotoRoom("Room"); }
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  int frames = 0;
  std::function<void(CreditsApp&)> onFrame;
};

// Credits shown on an 800 × 600 root in the application's third frame.
class CreditsTest : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("Room", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
  }
  void WritePicture(const std::string& name, int width, int height) {
    CxDrawSurface picture;
    picture.Create(width, height, 32);
    picture.FillRect(nullptr, 0xFF102030u);
    ASSERT_EQ(CxTgaCodec::Save(&picture, harness.dir.File(name).c_str(), 0), 0);
  }
  static std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\n";
    return text;
  }
  // Builds the credits from the "Credits" lines, then runs body with them.
  void Run(const std::string& credits, const std::function<void(CreditsApp&, COrbCreditsDialog&)>& body) {
    CreditsApp app(harness.Descriptor());
    app.onFrame = [&](CreditsApp& a) {
      // Called before the frame check, so during runs on every frame, including the nested frames
      // of DoModal inside body.
      if (during) during(a);
      if (a.frames != 3) return;
      CxOptions options;
      const std::string text = "[Credits]\n" + credits;
      options.LoadFromText(text.data(), text.size());
      COrbCreditsDialog dialog(options);
      body(a, dialog);
      during = nullptr;
      a.RequestQuit();
    };
    app.Main({"prog"});
  }
  static int RunModal(COrbCreditsDialog& dialog) {
    dialog.AttachToRoot();
    dialog.Show(0, 0, 0);
    const int result = dialog.DoModal();
    dialog.Hide();
    dialog.Detach();
    return result;
  }

  // 100 ms frames: the longest run here scrolls for 106.7 s of game time,
  // which at shorter frames takes too long under the sanitizers.
  AppHarness harness{100};
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
  std::function<void(CreditsApp&)> during;
};

// 100 lines make a text sprite centred at x 400 that starts at y 300 and moves up 3 pixels each
// 100 ms frame, so after one second it is at 270.
TEST_F(CreditsTest, AHundredLinesScrollThreePixelsEveryTenthOfASecondUntilGone) {
  harness.dir.Write("credits.txt", Lines(100));
  uint32_t elapsed = 0;
  int yAfterOneSecond = 0, height = 0, startY = 0;
  Run("TextFile=credits.txt\n", [&](CreditsApp&, COrbCreditsDialog& dialog) {
    CxSprite& text = dialog.GetText();
    height = text.GetHeight();
    startY = text.GetPosition().y;
    EXPECT_EQ(text.GetPosition(CxDisplayObject::kTopMiddle).x, 400);
    const uint32_t start = harness.clock.Ticks();
    during = [&](CreditsApp&) {
      // An exact match works because 100 ms frames put every tick count on a multiple of 100.
      if (harness.clock.Ticks() - start == 1000) yAfterOneSecond = text.GetPosition().y;
    };
    EXPECT_EQ(RunModal(dialog), 0);
    elapsed = harness.clock.Ticks() - start;
  });
  // 28 pixels per line plus 100 gives 2900.
  EXPECT_EQ(height, 100 * 28 + 100);
  EXPECT_EQ(startY, 300);
  EXPECT_EQ(yAfterOneSecond, 300 - 10 * 3);
  // The 1067th step would bring the top to 300 − 3201 < −2900: the loop ends there.
  EXPECT_EQ(elapsed, 1067u * 100u);
}

struct Ender {
  const char* name;
  CxMessage::Kind kind;
  int key;
  bool ends;
};

class CreditsInputTest : public CreditsTest, public testing::WithParamInterface<Ender> {};

// The input is pushed two frames after the start and the loop ends on the next frame, 3 frames in
// all; input that does not end the credits leaves them to the test's EndModalLoop at frame 50.
TEST_P(CreditsInputTest, TheseEndTheCredits) {
  harness.dir.Write("credits.txt", Lines(100));
  int frames = 0;
  Run("TextFile=credits.txt\n", [&](CreditsApp& a, COrbCreditsDialog& dialog) {
    const int start = a.frames;
    during = [&](CreditsApp& app) {
      if (app.frames == start + 2) harness.window.Push(GetParam().kind, GetParam().key, 1, 20, 20);
      if (app.frames == start + 50) dialog.EndModalLoop();
    };
    RunModal(dialog);
    frames = a.frames - start;
  });
  EXPECT_EQ(frames, GetParam().ends ? 3 : 50);
}

// kKeyF1 + 3 is F4; Alt-Q, Alt-F4, Enter, Escape, Space and a left click end the credits, a plain
// 'x' does not.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CreditsInputTest,
    testing::Values(Ender{"Enter", CxMessage::KeyDown, kKeyEnter, true},
                    Ender{"Escape", CxMessage::KeyDown, kKeyEscape, true},
                    Ender{"Space", CxMessage::KeyDown, kKeySpace, true},
                    Ender{"AltQ", CxMessage::KeyDown, kKeyAltFlag | 'q', true},
                    Ender{"AltF4", CxMessage::KeyDown, kKeyAltFlag | (kKeyF1 + 3), true},
                    Ender{"Click", CxMessage::LDown, 0, true}, Ender{"OtherKey", CxMessage::KeyDown, 'x', false}),
    [](const testing::TestParamInfo<Ender>& info) { return std::string(info.param.name); });

// Without its text file the dialog has no text surface and does not scroll, and only the click
// pushed at frame 30 ends it, one frame later.
TEST_F(CreditsTest, WithoutItsTextNothingScrollsAndOnlyTheUserEndsIt) {
  bool scrolling = true;
  int frames = 0;
  Run("TextFile=missing.txt\n", [&](CreditsApp& a, COrbCreditsDialog& dialog) {
    scrolling = dialog.IsScrolling();
    EXPECT_EQ(dialog.GetText().GetSurface(), nullptr);
    EXPECT_EQ(dialog.GetSize(), (CxSize{800, 600}));  // a blank screen of the root's size
    const int start = a.frames;
    during = [&](CreditsApp& app) {
      if (app.frames == start + 30) harness.window.Push(CxMessage::LDown, 0, 0, 5, 5);
    };
    RunModal(dialog);
    frames = a.frames - start;
  });
  EXPECT_FALSE(scrolling);
  EXPECT_EQ(frames, 31);
}

// Depth 32 gives a 32-bit text surface; the expected font colour holds the character codes of A, B
// and C as its components; 10 lines at 30 pixels plus 100 make the height, and the bottom-right
// pixel stays 0.
TEST_F(CreditsTest, ColourDepthLogosAndMasksFollowTheOptions) {
  harness.dir.Write("credits.txt", Lines(10));
  WritePicture("logo.tga", 50, 30);
  WritePicture("mask.tga", 800, 40);
  Run("TextFile=credits.txt\nDepth=32\nFontColor=A, B, C\nTextSpacing=6\nLogo1=logo.tga\nLogo2=logo.tga\n"
      "Mask1=mask.tga\nMask1Position=0, 560\nMask2=mask.tga\n",
      [&](CreditsApp&, COrbCreditsDialog& dialog) {
        EXPECT_EQ(dialog.GetFontColor(), 0xFF414243u);
        CxSprite& text = dialog.GetText();
        EXPECT_EQ(text.GetSurface()->GetBitsPerPixel(), 32);
        EXPECT_EQ(text.GetBlitMode(), 3);
        EXPECT_EQ(text.GetHeight(), 10 * 30 + 100);
        EXPECT_EQ(text.GetSurface()->GetPixel(text.GetWidth() - 1, text.GetHeight() - 1), 0u);
        CxSprite& logo1 = dialog.GetLogo(0);
        CxSprite& logo2 = dialog.GetLogo(1);
        EXPECT_EQ(logo1.GetParent(), &text);
        // The logos are children of the text, so they scroll with it, 200 pixels in from the left
        // and right sides on its last row.
        EXPECT_EQ(logo1.GetPosition(CxDisplayObject::kBottomLeft), (CxPoint{200, text.GetHeight() - 1}));
        EXPECT_EQ(logo2.GetPosition(CxDisplayObject::kBottomRight),
                  (CxPoint{text.GetWidth() - 200, text.GetHeight() - 1}));
        CxSprite& mask1 = dialog.GetMask(0);
        // Masks are children of the dialog, not of the text, so they stay put while the text
        // scrolls; Mask2 has no position and sits at the origin.
        EXPECT_EQ(mask1.GetParent(), &dialog);
        EXPECT_EQ(mask1.GetZOrder(), 1u);
        EXPECT_EQ(mask1.GetPosition(), (CxPoint{0, 560}));
        EXPECT_EQ(dialog.GetMask(1).GetPosition(), (CxPoint{0, 0}));
        EXPECT_TRUE(dialog.IsScrolling());
      });
}

}  // namespace
