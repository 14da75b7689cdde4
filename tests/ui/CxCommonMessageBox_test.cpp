/*
 * Checks the common widgets that draw themselves without picture files: the two-layer bevel, the
 * five-frame push-button strip, the message box's size rule and modal run, the responder that
 * answers in place of a shown box, and a vertical scroll bar that builds its own arrows and thumb.
 * The modal tests set the stage's per-frame hook, which also runs inside the box's modal loop. The
 * hook finds the running box, records what it needs and queues input once, and that input ends the
 * loop that `ElkMessageBox` is waiting on.
 */
#include "ui/CxCommonMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxKeyCodes.h"
#include "ui/CxBevel.h"
#include "ui/CxCommonDrawText.h"
#include "ui/CxCommonPushButton.h"
#include "ui/CxCommonVerticalScrollBar.h"
#include "ui/WidgetStage.h"

namespace {

// Masks off the top byte so that comparisons look only at the 24 colour bits, whatever alpha the
// surface stores.
uint32_t Rgb(CxDrawSurface& s, int x, int y) { return s.GetColor(s.GetPixel(x, y)) & 0xFFFFFFu; }

TEST(CxBevel, OuterThenInnerFrameLitFromTheTopLeft) {
  CxDrawSurface surface;
  surface.Create(10, 8, 32);
  // The rectangle's corners are inclusive, so a 10×8 surface is framed by {0, 0, 9, 7}.
  ElkDrawBevel(&surface, CxRect{0, 0, 9, 7}, kBevelRaised);
  EXPECT_EQ(Rgb(surface, 0, 0), 0xC0C0C0u);  // outer top-left
  EXPECT_EQ(Rgb(surface, 9, 0), 0x000000u);  // the right edge wins the corner
  EXPECT_EQ(Rgb(surface, 0, 7), 0x000000u);
  EXPECT_EQ(Rgb(surface, 1, 1), 0xFFFFFFu);  // inner top-left
  EXPECT_EQ(Rgb(surface, 8, 6), 0x808080u);  // inner bottom-right
  EXPECT_EQ(Rgb(surface, 4, 4), 0xC0C0C0u);  // the face
  // A clip keeps the rest as it was; an unfilled bevel leaves the inside.
  surface.FillRectColor(CxRect{0, 0, 9, 7}, 0xFF123456u);
  CxBevel frame = kBevelSunken;
  frame.filled = false;
  const CxRect clip{0, 0, 4, 7};
  // Only columns 0 to 4 may change: (9, 0) lies outside the clip, and (3, 3) lies inside the
  // bevel, which is not filled.
  ElkDrawBevel(&surface, CxRect{0, 0, 9, 7}, frame, &clip);
  EXPECT_EQ(Rgb(surface, 0, 0), 0x808080u);
  EXPECT_EQ(Rgb(surface, 9, 0), 0x123456u);
  EXPECT_EQ(Rgb(surface, 3, 3), 0x123456u);
}

// Each test gets a fresh stage, with its application, display tree and error recorder.
class CommonTest : public testing::Test {
protected:
  WidgetStage stage;
};

TEST_F(CommonTest, APushButtonRendersOneFramePerState) {
  CxCommonPushButton button;
  button.Create(0, 0, 40, 24, stage.Root(), 7);
  button.SetLabel("Ok");
  CxDrawSurface* strip = button.GetSurface();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetWidth(), 5 * 40);
  // The strip lays the five states side by side, each 40 pixels wide: raised at x 0, sunken at 40,
  // and the others at 80, 120 and 160 as the loop below reads them.
  EXPECT_EQ(button.GetFrameCount(), 5);
  EXPECT_EQ(button.GetSize(), (CxSize{40, 24}));
  EXPECT_EQ(Rgb(*strip, 0, 0), 0xC0C0C0u);       // raised
  EXPECT_EQ(Rgb(*strip, 40, 0), 0x808080u);      // sunken
  // The label: blue when hovered, black when up, grey when disabled, and
  // pressed ones moved 4 pixels right and down.
  int blue = 0;
  // Scans only the inside of each 40×24 cell, leaving out the two-pixel bevel. Wherever the
  // hovered frame (offset 80) is blue, the up frame (offset 0) must be black and the disabled
  // frame (offset 160) grey. The pressed frame (offset 120) must be blue 4 pixels right and down.
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 38; ++x) {
      if (Rgb(*strip, 80 + x, y) != 0x0000FFu) continue;
      ++blue;
      EXPECT_EQ(Rgb(*strip, x, y), 0x000000u);
      EXPECT_EQ(Rgb(*strip, 160 + x, y), 0x808080u);
      EXPECT_EQ(Rgb(*strip, 120 + x + 4, y + 4), 0x0000FFu);
    }
  // Requires more than ten blue pixels, so the checks above cannot pass just because no label was
  // drawn.
  EXPECT_GT(blue, 10);
  // Resizing rebuilds the strip: 5 × 60 = 300 pixels wide.
  button.Resize(CxSize{60, 24});
  EXPECT_EQ(button.GetSurface()->GetWidth(), 5 * 60);
}

// Caption and text widths in pixels, with the box size expected for them.
struct SizeCase {
  int caption, text;
  CxSize size;
};

class BoxSize : public testing::TestWithParam<SizeCase> {};

TEST_P(BoxSize, GrowsWithTheTextUpTo600Wide) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(CxCommonMessageBox::SizeFor(c.caption, c.text), c.size);
}

// The cases pin a 300 minimum width, a 350 caption widening the box, a 600 cap once the text
// reaches 600, and heights that grow past 150 once the text no longer fits on one line.
INSTANTIATE_TEST_SUITE_P(Cases, BoxSize,
                         testing::Values(SizeCase{40, 120, {300, 150}}, SizeCase{350, 10, {350, 150}},
                                         SizeCase{10, 600, {600, 150}}, SizeCase{10, 601, {600, 170}},
                                         SizeCase{10, 1300, {600, 190}}, SizeCase{10, 7799, {600, 390}},
                                         SizeCase{10, 7800, {600, 400}}));

// Finds the running message box among the root's children.
CxCommonMessageBox* RunningBox(CxDisplayObject* root) {
  // Only a box that is running modally counts, so the search returns nothing once `ElkMessageBox`
  // has returned.
  for (CxDisplayObject* child : root->GetChildren())
    if (auto* box = dynamic_cast<CxCommonMessageBox*>(child); box && box->IsRunningModal()) return box;
  return nullptr;
}

TEST_F(CommonTest, AMessageBoxReturnsTheClickedButton) {
  bool clicked = false;
  std::vector<CxPoint> centres;
  CxSize boxSize;
  stage.app.onFrame = [&] {
    CxCommonMessageBox* box = RunningBox(stage.Root());
    // The hook runs on every frame, so `clicked` makes it queue only one click; `QueueClick` puts
    // messages in the queue without pumping, as the hook runs inside the modal loop.
    if (!box || clicked) return;
    clicked = true;
    boxSize = box->GetSize();
    for (auto& button : box->GetButtons()) centres.push_back(button->GetPosition(CxDisplayObject::kCentre));
    // Clicks 10 pixels inside the third button, so the box returns index 2.
    const CxPoint at = box->GetButtons()[2]->LocalToScreen(CxPoint{10, 10});
    stage.QueueClick(at.x, at.y);
  };
  // 160 characters × 8 = 1280 pixels, three 600-wide lines, so the expected height is 190, as in
  // the `SizeFor` table.
  const std::string longText(160, 'w');  // 1280 pixels: wrapped in a 600-wide box
  const int choice = ElkMessageBox("Caption", longText.c_str(), {"One", "Two", "Three"});
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(boxSize, (CxSize{600, 190}));
  // The three button centres sit at a quarter, a half and three quarters of the 600-pixel width.
  EXPECT_EQ(centres, (std::vector<CxPoint>{{150, 150}, {300, 150}, {450, 150}}));
  EXPECT_EQ(RunningBox(stage.Root()), nullptr);
  EXPECT_EQ(stage.Root()->CountChildren(0), 0);  // nothing is left behind
}

TEST_F(CommonTest, AnyKeyEndsAMessageBoxWithTheFirstButton) {
  bool keyed = false;
  uint32_t textFlags = 0;
  stage.app.onFrame = [&] {
    CxCommonMessageBox* box = RunningBox(stage.Root());
    if (!box || keyed) return;
    keyed = true;
    textFlags = box->GetTextItem()->GetTextFlags();
    // A character message pushed straight into the window queue, with no pump, is the key that
    // ends the box.
    stage.harness.window.Push(CxMessage::Char, 'x');
  };
  EXPECT_EQ(ElkMessageBox("Product Version", "Short", "Ok", "Cancel"), 0);
  EXPECT_EQ(textFlags, 0x24u);  // fits: centred, not wrapped
}

TEST_F(CommonTest, AResponderAnswersInsteadOfAPlayer) {
  std::string seen;
  const int frames = stage.app.frames;
  ElkSetMessageBoxResponder([&](const char* caption, const char* text, const std::vector<std::string>& labels) {
    seen = std::string(caption) + "|" + text + "|" + labels.back();
    return 1;
  });
  // The responder receives the caption, the text and the labels, and its return value becomes the
  // result.
  EXPECT_EQ(ElkMessageBox("Unknown Error", "boom", "Continue", "Quit"), 1);
  ElkSetMessageBoxResponder(nullptr);
  EXPECT_EQ(seen, "Unknown Error|boom|Quit");
  // An unchanged frame count shows that no modal loop ran.
  EXPECT_EQ(stage.app.frames, frames);  // no modal loop ran: no box was shown
}

TEST_F(CommonTest, TheCommonScrollBarMakesItsOwnParts) {
  RecordingPanel panel;
  panel.Create(0, 0, 200, 200, stage.Root(), 0);
  panel.Show();
  CxCommonVerticalScrollBar bar;
  bar.Create(10, 10, 16, 150, &panel, 0);
  // A range of 0 to 20 with 21 positions, so each step of the increment arrow adds 1.
  bar.SetRange(0, 20);
  bar.SetPositions(21);
  bar.Show();
  ASSERT_NE(bar.GetThumb(), nullptr);
  EXPECT_EQ(bar.GetThumb()->GetSize(), (CxSize{16, 16}));
  EXPECT_EQ(bar.GetDecrementButton()->GetSize(), (CxSize{16, 16}));
  // The increment arrow ends one pixel before the bar's end: 150 − 16 − 1 = 133.
  EXPECT_EQ(bar.GetIncrementButton()->GetPosition(), (CxPoint{0, 150 - 16 - 1}));
  EXPECT_NE(Rgb(*bar.GetSurface(), 0, 0), Rgb(*bar.GetSurface(), 1, 0));  // checkered track
  // Clicks the middle of the bottom arrow in stage coordinates: the bar's origin (10, 10) plus
  // half of its 16-pixel width, and 8 above its bottom edge.
  stage.Click(10 + 8, 10 + 150 - 8);  // the down arrow
  EXPECT_EQ(bar.GetValue(), 1);
  // The panel records the new value in a note with code 1.
  EXPECT_EQ(panel.Values(1).back(), 1);
}

}  // namespace
