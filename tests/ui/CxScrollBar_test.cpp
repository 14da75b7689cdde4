/*
 * Checks the picture-based scroll bar, horizontal and vertical: where the thumb sits for a value,
 * dragging the thumb, arrow auto-repeat, paging from the track, a bar without positions, and
 * failing part loads; then a radio group that keeps one button checked. Each bar is built by
 * `Build` with fixed arrow and thumb strips, and the clock moves 10 ms per iteration, so `Wait`
 * times step in tens. Value changes reach the recording panel as notes with code 1, read through
 * `Values(1)`.
 */
#include "ui/CxScrollBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/TestSupport.h"
#include "ui/CxRadioGroup.h"
#include "ui/WidgetStage.h"

namespace {

// A bar from 0 to 10 with 11 positions, 16-pixel arrows and thumb, 200 long,
// at (50, 100) of a panel that records its reports.
class ScrollBarTest : public testing::Test {
protected:
  void SetUp() override {
    // Each iteration moves the manual clock 10 ms, so `Wait(450)` runs 45 iterations.
    stage.SetFrameStep(10);
    panel.Create(0, 0, 400, 300, stage.Root(), 0);
    panel.Show();
  }
  void Build(CxScrollBar& bar, bool vertical) {
    // A horizontal bar is 200×16 and a vertical one 16×200, both at (50, 100) inside the panel.
    bar.Create(50, 100, vertical ? 16 : 200, vertical ? 200 : 16, &panel, 0);
    bar.SetRange(0, 10);
    bar.SetPositions(11);
    // Arrows use five-frame 16×16 strips and the thumb a single frame; each load must return 0.
    ASSERT_EQ(bar.LoadLeftButton(WidgetStage::Strip(5, 16, 16)), 0);
    ASSERT_EQ(bar.LoadRightButton(WidgetStage::Strip(5, 16, 16)), 0);
    ASSERT_EQ(bar.LoadThumb(WidgetStage::Strip(1, 16, 16)), 0);
    bar.Show();
    // Clears the notes so that only reports caused by the test itself are counted.
    panel.notes.clear();
  }

  WidgetStage stage;
  RecordingPanel panel;
};

struct PlaceCase {
  int value;
  int at;  // the thumb's offset along the bar
};

class ThumbPlacement : public ScrollBarTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(ThumbPlacement, FollowsTheValueWithinTheArrows) {
  const PlaceCase& c = GetParam();
  CxScrollBar bar;
  Build(bar, false);
  bar.SetValue(c.value);
  EXPECT_EQ(bar.GetThumb()->GetPosition(), (CxPoint{c.at, 0}));
  CxVerticalScrollBar column;
  Build(column, true);
  column.SetValue(c.value);
  EXPECT_EQ(column.GetThumb()->GetPosition(), (CxPoint{0, c.at}));
}

// Value 0 puts the thumb just past the 16-pixel arrow; the largest offset is 200 − 16 − 1 − 16 =
// 167. Values outside 0 to 10 are clamped, so −4 gives 16 and 99 gives 167.
INSTANTIATE_TEST_SUITE_P(Cases, ThumbPlacement,
                         testing::Values(PlaceCase{0, 16}, PlaceCase{5, 92}, PlaceCase{9, 152},
                                         PlaceCase{10, 167},  // 168 would touch the arrow: 200 − 16 − 1 − 16
                                         PlaceCase{-4, 16}, PlaceCase{99, 167}));

TEST_F(ScrollBarTest, DraggingTheThumbReportsTheNewValue) {
  CxScrollBar bar;
  Build(bar, false);
  bar.SetValue(0);
  // Presses in the middle of the thumb at value 0 (x offset 16 to 31), which starts a drag.
  stage.Move(50 + 16 + 8, 108);
  stage.Down(50 + 16 + 8, 108);
  EXPECT_EQ(bar.GetRepeatMode(), CxScrollBar::kRepeatDrag);
  stage.Move(50 + 93, 130);  // (93 − 16) × 11 / 168 = 5; off the bar, but it holds the mouse
  EXPECT_EQ(bar.GetValue(), 5);
  EXPECT_EQ(bar.GetThumb()->GetPosition().x, 92);
  // Released at offset 190: (190 − 16) × 11 / 168 = 11, clamped to the top value 10.
  stage.Up(50 + 190, 108);
  EXPECT_EQ(bar.GetValue(), 10);
  EXPECT_FALSE(bar.IsCaptured());
  // Only values that changed are reported: 5 during the drag and 10 on release.
  EXPECT_EQ(panel.Values(1), (std::vector<int>{5, 10}));
  ASSERT_FALSE(panel.notes.empty());
  EXPECT_EQ(CxSprite::FromHandle(static_cast<uint32_t>(panel.notes.back().widget)), &bar);
}

TEST_F(ScrollBarTest, AHeldArrowStepsAtOnceThenEvery100MsFromAbout500) {
  CxScrollBar bar;
  Build(bar, false);
  bar.SetValue(0);
  // The middle of the right arrow, which starts at 200 − 16 − 1 = 183.
  const int x = 50 + 200 - 16 - 1 + 8;
  stage.Move(x, 108);
  stage.Down(x, 108);
  EXPECT_EQ(bar.GetValue(), 1);
  // The press steps once at once; nothing more happens in the first 450 ms.
  stage.Wait(450);
  EXPECT_EQ(bar.GetValue(), 1);
  // After about 500 ms the first repeat comes, then one every 100 ms: two more by 750 ms.
  stage.Wait(100);
  EXPECT_EQ(bar.GetValue(), 2);
  stage.Wait(200);
  EXPECT_EQ(bar.GetValue(), 4);
  stage.Up(x, 108);
  // After release, waiting changes nothing.
  stage.Wait(500);
  EXPECT_EQ(bar.GetValue(), 4);
  EXPECT_EQ(panel.Values(1), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ScrollBarTest, PressingTheTrackPagesWhileTheMouseStaysOnIt) {
  CxScrollBar bar;
  Build(bar, false);
  // A page of 3, so each step from the track moves the value by 3.
  bar.SetPage(3);
  bar.SetValue(0);
  // Offset 180 lies right of the thumb at 16, so the value pages up by 3.
  stage.Down(50 + 180, 108);  // right of the thumb
  EXPECT_EQ(bar.GetValue(), 3);
  stage.Move(50 + 150, 108);
  // Repeats go 6, then 9; at 9 the thumb starts at offset 152, past the mouse at 150, so paging
  // stops.
  stage.Wait(900);  // 6, then 9: now the thumb has passed the mouse and paging stops
  EXPECT_EQ(bar.GetValue(), 9);
  stage.Up(50 + 150, 108);
  // Left of the thumb: one page down, from 9 to 6.
  stage.Down(50 + 20, 108);  // left of the thumb
  EXPECT_EQ(bar.GetValue(), 6);
  stage.Up(50 + 20, 108);
  EXPECT_EQ(panel.Values(1), (std::vector<int>{3, 6, 9, 6}));
}

TEST_F(ScrollBarTest, WithoutPositionsTheThumbStaysAndNothingIsReported) {
  CxScrollBar bar;
  Build(bar, false);
  // With zero positions the value is still stored, but the thumb is not moved and no note is sent.
  bar.SetPositions(0);
  const CxPoint before = bar.GetThumb()->GetPosition();
  bar.SetValue(7);
  EXPECT_EQ(bar.GetValue(), 7);
  EXPECT_EQ(bar.GetThumb()->GetPosition(), before);
  EXPECT_TRUE(panel.notes.empty());
}

TEST_F(ScrollBarTest, PartsThatDoNotLoadAreReportedAndTheBarStillWorks) {
  // `true` makes these error reports expected.
  ErrorRecorder errors(true);
  CxScrollBar bar;
  bar.Create(0, 0, 200, 16, &panel, 0);
  bar.SetRange(0, 10);
  bar.SetPositions(11);
  // A 10-pixel arrow size, so the thumb's last offset becomes 200 − 10 − 1 − 16 = 173.
  bar.SetArrowSize(10);
  // Empty surfaces fail with nonzero codes and an error report; a missing image file fails the
  // same way through the image loader.
  EXPECT_EQ(bar.LoadLeftButton(std::unique_ptr<CxDrawSurface>()), 13);
  EXPECT_EQ(bar.LoadThumb(std::unique_ptr<CxDrawSurface>()), 16);
  EXPECT_EQ(bar.LoadImages(stage.harness.dir.File("missing.png").c_str(), nullptr, nullptr), 13);
  ASSERT_GE(errors.Reports().size(), 3u);
  EXPECT_EQ(errors.Reports()[0].text, "Invalid DisplaySurface passed to CxScrollBar::LoadLeftButton()");
  EXPECT_EQ(errors.Reports()[1].text, "Invalid CxDrawSurface passed to CxScrollBar::LoadThumb()");
  EXPECT_EQ(errors.Reports().back().text, "CxImageLoader::Load(" + stage.harness.dir.File("missing.png") + ") failed");
  // A later good thumb still works with the arrows that never loaded.
  ASSERT_EQ(bar.LoadThumb(WidgetStage::Strip(1, 16, 16)), 0);
  bar.SetValue(10);
  EXPECT_EQ(bar.GetThumb()->GetPosition().x, 200 - 10 - 1 - 16);
}

// Three radio buttons side by side in a group, the first checked.
class RadioTest : public testing::Test {
protected:
  void SetUp() override {
    group.Create(0, 0, 300, 40, stage.Root(), 0);
    group.Show();
    for (int i = 0; i < 3; ++i) {
      // Each button takes a five-frame 20×20 strip and joins the group; they sit at x 10, 60 and
      // 110, and `ClickButton` clicks each one's middle.
      buttons[i].SetKind(CxButton::kRadioButton);
      buttons[i].SetSurface(WidgetStage::Strip(5, 20, 20), 5);
      buttons[i].AttachTo(&group);
      buttons[i].Show(10 + 50 * i, 10, 0);
    }
    buttons[0].SetChecked(true);
  }
  void ClickButton(int i) { stage.Click(20 + 50 * i, 20); }
  int CheckedCount() const {
    int checked = 0;
    for (const CxButton& b : buttons) checked += b.IsChecked() ? 1 : 0;
    return checked;
  }

  WidgetStage stage;
  CxRadioGroup group;
  CxButton buttons[3];
};

TEST_F(RadioTest, KeepsExactlyOneChecked) {
  // Clicking the already-checked button 2 again leaves it checked and the count at one.
  for (int i : {1, 2, 2, 0}) {
    ClickButton(i);
    EXPECT_TRUE(buttons[i].IsChecked()) << i;
    EXPECT_EQ(CheckedCount(), 1) << i;
  }
}

TEST_F(RadioTest, ADisabledButtonIsLeftAlone) {
  // Checking from code also unchecks the others.
  buttons[2].SetChecked(true);  // checked from outside: the group still keeps one
  EXPECT_FALSE(buttons[0].IsChecked());
  // A disabled button keeps its checked flag while the group checks another.
  buttons[2].Disable();
  ClickButton(1);
  EXPECT_TRUE(buttons[1].IsChecked());
  EXPECT_EQ(buttons[2].GetButtonState(), CxButton::kStateDisabled);
  // On `Enable` the checked button 2 wins, and the group unchecks button 1.
  buttons[2].Enable();  // it comes back checked, and the group unchecks the other
  EXPECT_TRUE(buttons[2].IsChecked());
  EXPECT_EQ(CheckedCount(), 1);
  // Disabling the group disables each of its buttons.
  group.Disable();
  for (const CxButton& b : buttons) EXPECT_EQ(b.GetButtonState(), CxButton::kStateDisabled);
}

}  // namespace
