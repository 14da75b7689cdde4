/*
 * Tests CxButton and CxAnimatedButton by sending mouse events through the display tree's routing.
 * The checks cover button states, frames, the event numbers sent to a listener and which object
 * holds the mouse. Each test gets a fresh tree, a panel covering it and a button placed in the
 * panel. Take empties the recorded events, so every check sees only the events since the last one.
 * The tables fix which events each state change sends and which state enabling returns to.
 */
#include "ui/CxButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "platform/null/NullClock.h"
#include "support/TestSupport.h"
#include "ui/CxAnimatedButton.h"

namespace {

using Events = std::vector<int>;

// A container that records what reaches it from its children.
class Panel : public CxDisplayObject {
public:
  // Keeps the four values of each notification and counts the left presses that reach the panel.
  void OnNotify(int a, int b, int c, int d) override { notifications.push_back({a, b, c, d}); }
  void OnLButtonDown(int, const CxPoint&) override { ++clicks; }
  std::vector<std::vector<int>> notifications;
  int clicks = 0;
};

class Recorder : public CxButtonListener {
public:
  // Records the event, then runs then if it is set, so a test can act on the button inside its own
  // event.
  void OnButtonEvent(CxButton* button, int event) override {
    events.push_back(event);
    if (then) then(button, event);
  }
  Events events;
  std::function<void(CxButton*, int)> then;
};

// A panel on a fresh display tree and a 10 × 10 button with five frames at
// (20, 20) in it; mouse events go through the tree's routing.
class ButtonTest : public testing::Test {
protected:
  // The clock is set before the tree is made. TearDown undoes the steps in reverse order: button,
  // panel, tree, then clock.
  void SetUp() override {
    ElkSetClock(&clock);
    CxDisplayTree::SetUp(CxSize{200, 100}, 1);
    panel.Create(0, 0, 200, 100, CxDisplayTree::Root(), 0);
    panel.Show(0, 0, 0);
    button = MakeButton<CxButton>();
  }
  void TearDown() override {
    button.reset();
    panel.Detach();
    CxDisplayTree::TearDown();
    ElkSetClock(nullptr);
  }
  template <class T>
  std::unique_ptr<T> MakeButton() {
    // A 50 × 10 strip split into 5 frames makes each frame, and so the button, 10 × 10. Shown at
    // (20, 20), the button covers x and y from 20 to 29.
    auto made = std::make_unique<T>();
    auto strip = std::make_unique<CxDrawSurface>();
    EXPECT_EQ(strip->Create(50, 10, 32), 0);
    EXPECT_EQ(made->SetSurface(std::move(strip), 5), 0);
    made->SetListener(&recorder);
    made->AttachTo(&panel);
    made->Show(20, 20, 0);
    return made;
  }
  static void Mouse(CxDisplayTree::MouseEvent event, int x, int y) {
    CxDisplayTree::DispatchMouse(event, 0, CxPoint{x, y});
  }
  static void Click(int x, int y) {
    Mouse(CxDisplayTree::kLDown, x, y);
    Mouse(CxDisplayTree::kLUp, x, y);
  }
  Events Take() {
    Events taken;
    taken.swap(recorder.events);
    return taken;
  }

  NullClock clock;
  Panel panel;
  Recorder recorder;
  std::unique_ptr<CxButton> button;
};

struct StateChange {
  int from, to;
  Events events;
};

class ButtonStateChangeTest : public ButtonTest, public testing::WithParamInterface<StateChange> {};

TEST_P(ButtonStateChangeTest, SendsTheEventsOfTheChange) {
  const StateChange& change = GetParam();
  // Setting the starting state while detached records nothing, so after reattaching only the
  // change under test is seen.
  button->Detach();  // without a parent no event is sent
  button->SetButtonState(change.from);
  EXPECT_TRUE(Take().empty());
  button->AttachTo(&panel);
  EXPECT_EQ(button->SetButtonState(change.to), 0);
  EXPECT_EQ(Take(), change.events);
  EXPECT_EQ(button->GetButtonState(), change.to);
  EXPECT_EQ(button->GetFrame(), change.to);
}

// For instance, 0 to 3 sends 1 then 2, the same pair that a press without hover gives, and 2 to 2
// sends nothing.
INSTANTIATE_TEST_SUITE_P(AllChanges, ButtonStateChangeTest,
                         testing::Values(StateChange{2, 0, {11}}, StateChange{3, 0, {0}}, StateChange{4, 0, {0}},
                                         StateChange{3, 1, {11}}, StateChange{0, 1, {1}}, StateChange{0, 2, {2}},
                                         StateChange{1, 2, {0, 2}}, StateChange{3, 2, {0}}, StateChange{4, 2, {}},
                                         StateChange{1, 3, {2}}, StateChange{0, 3, {1, 2}}, StateChange{2, 3, {1}},
                                         StateChange{4, 3, {}}, StateChange{0, 4, {4}}, StateChange{3, 4, {4}},
                                         StateChange{2, 2, {}}));

TEST_F(ButtonTest, ClickingAPushButtonHoversPressesAndClicks) {
  // Moving in sends 2 and makes the button the tree's modal object. The press then sends 1, and
  // the release over the button sends 0 then 10.
  Mouse(CxDisplayTree::kMove, 25, 25);
  EXPECT_EQ(Take(), (Events{2}));
  EXPECT_TRUE(button->IsModal());
  Mouse(CxDisplayTree::kLDown, 25, 25);
  EXPECT_EQ(button->GetButtonState(), 3);
  EXPECT_EQ(Take(), (Events{1}));
  Mouse(CxDisplayTree::kLUp, 25, 25);
  EXPECT_EQ(button->GetButtonState(), 2);
  EXPECT_EQ(Take(), (Events{0, 10}));
  EXPECT_TRUE(button->IsModal());  // the mouse is still over it
}

TEST_F(ButtonTest, PressingWithoutHoverAlsoTellsTheMouseCame) {
  Mouse(CxDisplayTree::kLDown, 25, 25);
  EXPECT_EQ(Take(), (Events{1, 2}));
  EXPECT_EQ(button->GetButtonState(), 3);
}

TEST_F(ButtonTest, ReleasingOutsideLeavesWithoutAClick) {
  Mouse(CxDisplayTree::kMove, 25, 25);
  Mouse(CxDisplayTree::kLDown, 25, 25);
  Mouse(CxDisplayTree::kMove, 80, 80);  // a pressed button keeps the mouse
  EXPECT_TRUE(button->IsModal());
  Take();
  // Released outside, the press ends with 0 and the hover ends with 11 instead of a click. The
  // button then lets go of the mouse.
  Mouse(CxDisplayTree::kLUp, 80, 80);
  EXPECT_EQ(Take(), (Events{0, 11}));
  EXPECT_EQ(button->GetButtonState(), 0);
  EXPECT_FALSE(button->IsModal());
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}

TEST_F(ButtonTest, TheMouseLeavingEndsTheHover) {
  Mouse(CxDisplayTree::kMove, 25, 25);
  // x = 31 lies past the button's last column, 29.
  Mouse(CxDisplayTree::kMove, 31, 25);
  EXPECT_EQ(Take(), (Events{2, 11}));
  EXPECT_EQ(button->GetButtonState(), 0);
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}

TEST_F(ButtonTest, AButtonHiddenByItsClickLetsGoOfTheMouse) {
  recorder.then = [](CxButton* b, int event) {
    if (event == CxButton::kEventClick) b->Hide();
  };
  Mouse(CxDisplayTree::kMove, 25, 25);
  Click(25, 25);
  // Hiding inside the click event adds 11 after the 10, and the modal hold is released.
  EXPECT_EQ(Take(), (Events{2, 1, 0, 10, 11}));
  EXPECT_EQ(button->GetButtonState(), 0);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}

TEST_F(ButtonTest, AButtonDeletedByItsClickIsLeftAlone) {
  recorder.then = [this](CxButton*, int event) {
    // Destroys the button from inside its own click event. The events stop at 10, and the last
    // move would reach a freed object if the tree still held it.
    if (event == CxButton::kEventClick) button.reset();
  };
  Mouse(CxDisplayTree::kMove, 25, 25);
  Click(25, 25);
  EXPECT_EQ(button, nullptr);
  EXPECT_EQ(Take(), (Events{2, 1, 0, 10}));
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
  Mouse(CxDisplayTree::kMove, 25, 25);  // the tree holds nothing of it
}

TEST_F(ButtonTest, WithoutAListenerTheParentIsToldWithTheButtonsHandle) {
  button->SetListener(nullptr);
  Mouse(CxDisplayTree::kMove, 25, 25);
  ASSERT_EQ(panel.notifications.size(), 1u);
  const std::vector<int>& n = panel.notifications[0];
  EXPECT_EQ(n[0], 0);
  // The second value is the button's handle, which CxSprite::FromHandle maps back to the button.
  EXPECT_EQ(CxSprite::FromHandle(static_cast<uint32_t>(n[1])), button.get());
  EXPECT_EQ(n[2], CxButton::kEventEnter);
  EXPECT_EQ(n[3], 0);
}

TEST_F(ButtonTest, ADisabledPushButtonPassesClicksToItsParent) {
  // Disabling sends 4 and shows frame 4. A press after that reaches the panel instead of the
  // button.
  button->Disable();
  EXPECT_EQ(Take(), (Events{4}));
  EXPECT_EQ(button->GetFrame(), 4);
  Mouse(CxDisplayTree::kMove, 25, 25);
  Mouse(CxDisplayTree::kLDown, 25, 25);
  EXPECT_EQ(panel.clicks, 1);
  EXPECT_EQ(button->GetButtonState(), 4);
  EXPECT_TRUE(Take().empty());
}

struct DisableCase {
  int kind;
  int state;
  int afterEnable;
};

class ButtonDisableTest : public ButtonTest, public testing::WithParamInterface<DisableCase> {};

TEST_P(ButtonDisableTest, EnablingReturnsToTheSavedState) {
  button->SetKind(GetParam().kind);
  button->SetButtonState(GetParam().state);
  button->Disable();
  EXPECT_FALSE(button->IsEnabled());
  EXPECT_EQ(button->GetButtonState(), 4);
  button->Enable();
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_EQ(button->GetButtonState(), GetParam().afterEnable);
}

// A pressed push button returns to 0, a checked check box stays at 1, and a radio button in state
// 0 stays at 0.
INSTANTIATE_TEST_SUITE_P(Kinds, ButtonDisableTest,
                         testing::Values(DisableCase{CxButton::kPushButton, 3, 0},
                                         DisableCase{CxButton::kCheckBox, 1, 1},
                                         DisableCase{CxButton::kRadioButton, 0, 0}));

TEST_F(ButtonTest, ACheckBoxTogglesAndARadioButtonStaysChecked) {
  button->SetKind(CxButton::kCheckBox);
  Mouse(CxDisplayTree::kMove, 25, 25);
  // The first click checks the box, and the second, after the mouse leaves and comes back,
  // unchecks it.
  Click(25, 25);
  EXPECT_TRUE(button->IsChecked());
  EXPECT_EQ(button->GetButtonState(), 3);
  EXPECT_FALSE(button->IsModal());  // a click lets go; the next move takes the mouse again
  Mouse(CxDisplayTree::kMove, 26, 25);
  Mouse(CxDisplayTree::kMove, 90, 90);
  EXPECT_EQ(button->GetButtonState(), 1);  // checked, mouse outside
  Mouse(CxDisplayTree::kMove, 25, 25);
  Click(25, 25);
  EXPECT_FALSE(button->IsChecked());

  button->SetKind(CxButton::kRadioButton);
  Click(25, 25);
  EXPECT_TRUE(button->IsChecked());
  Click(25, 25);
  EXPECT_TRUE(button->IsChecked());  // only SetChecked from outside unchecks it
  button->SetChecked(false);
  EXPECT_FALSE(button->IsChecked());
}

TEST_F(ButtonTest, EachStateShowsItsFrame) {
  // Maps state 2 to frame 0 and state 4 to frame 1, replacing the default frame, which equals the
  // state.
  button->SetStateFrame(2, 0);
  button->SetStateFrame(4, 1);
  Mouse(CxDisplayTree::kMove, 25, 25);
  EXPECT_EQ(button->GetFrame(), 0);
  button->Disable();
  EXPECT_EQ(button->GetFrame(), 1);
  // Errors are expected here, so the refused state 5 is recorded instead of failing the test.
  ErrorRecorder errors(true);
  EXPECT_EQ(button->SetButtonState(5), 16);
  EXPECT_EQ(button->GetButtonState(), 4);
}

TEST_F(ButtonTest, AnAnimatedButtonPlaysTheActionOfItsState) {
  button.reset();
  auto animated = MakeButton<CxAnimatedButton>();
  ST_ANIM_ACTION actions[5];
  // Action i starts at frame 4 − i, so state 1 plays action 1 and shows frame 3.
  for (int i = 0; i < 5; ++i) {
    actions[i].flags = kAnimStartFrame;
    actions[i].startFrame = 4 - i;
  }
  animated->GetAnimation()->AppendActions(actions, 5);
  animated->Hide();
  animated->SetButtonState(1);
  EXPECT_TRUE(animated->IsVisible());  // starting an action shows the object
  EXPECT_EQ(animated->GetAnimation()->GetCurAction(), 1);
  EXPECT_EQ(animated->GetFrame(), 3);
  animated->SetButtonState(0);
  // Back in state 0, hovering moves the button to state 2 and starts action 2.
  Mouse(CxDisplayTree::kMove, 25, 25);
  EXPECT_EQ(animated->GetAnimation()->GetCurAction(), 2);
  EXPECT_TRUE(animated->GetAnimation()->IsPlaying());
}

}  // namespace
