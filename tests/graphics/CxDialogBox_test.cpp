/*
 * Runs a CxGameApp on a test harness window and checks CxDialogBox's modal loop from inside the
 * application's own frame hook. DialogApp counts frames and calls a test-supplied hook on each
 * one. BeneathRoom covers the screen and counts the clicks that reach it. Dialog runs a modal loop
 * that its button ends. Each test schedules clicks, quits, errors or deletions by frame number,
 * and the frame counter keeps advancing while DoModal is nested inside OnFrame. The tests check
 * results, which object got the input, how focus is restored, and that the tree's modal slot is
 * empty afterwards.
 */
#include "graphics/CxDialogBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "base/CxModalLoop.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "support/AppHarness.h"
#include "ui/CxButton.h"

namespace {

// The room under the dialog: the whole screen, counting the clicks it gets.
class BeneathRoom : public CxGameWindow {
public:
  // On the first update where the root exists and the room still has no parent, creates the full
  // 800 × 600 window under the root and shows it. Later updates skip this because GetParent is
  // then set.
  void RoomUpdate() override {
    CxGameWindow::RoomUpdate();
    // The tree exists once the window was first activated.
    if (!GetParent() && CxDisplayTree::Root()) {
      Create(0, 0, 800, 600, CxDisplayTree::Root(), 0);
      Show(0, 0, 0);
    }
  }
  // The counter is static inline so the test can read it without a handle to the room the factory
  // creates. SetUp resets it for each test.
  void OnLButtonDown(int, const CxPoint&) override { ++clicks; }
  static inline int clicks = 0;
};

class DialogApp : public CxGameApp {
public:
  explicit DialogApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  // Enters the room registered as "Beneath", so the registration made in SetUp must exist before
  // Main runs.
  void Start() override { GotoRoom("Beneath"); }
  // Runs the base frame first and then bumps the counter before the hook, so the hook sees frames
  // numbered from 1. A DoModal called from the hook keeps this counter moving, which the tests
  // measure as frames spent inside the loop.
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  int frames = 0;
  std::function<void(DialogApp&)> onFrame;
};

// A 100 × 60 dialog at (300, 200) holding a 20 × 20 button at (10, 10)
// whose click ends the loop and leaves the button's id behind.
class Dialog : public CxDialogBox, public CxButtonListener {
public:
  // Builds a 100 × 60, 32-bit dialog with its button attached as a child. The strip surface is
  // moved into the button, and user value 7 is what a click later copies into clicked. The
  // listener is this object, so the button's events arrive at OnButtonEvent.
  Dialog() {
    CreateSurface(100, 60, 32);
    auto strip = std::make_unique<CxDrawSurface>();
    strip->Create(100, 20, 32);
    button.SetSurface(std::move(strip), 5);
    button.SetUserValue(7);
    button.SetListener(this);
    button.AttachTo(this);
    button.Show(10, 10, 0);
  }
  // Only the click event counts: it stores the button's user value and ends the loop, which makes
  // DoModal return. Any other event is ignored.
  void OnButtonEvent(CxButton* b, int event) override {
    if (event == CxButton::kEventClick) {
      clicked = b->GetUserValue();
      EndModalLoop();
    }
  }
  // Counts presses the dialog itself receives, including presses outside its area while it is
  // modal.
  void OnLButtonDown(int, const CxPoint&) override { ++ownClicks; }
  // Hides and detaches after DoModal returns, so the tree no longer holds the dialog when the
  // caller checks focus or the modal slot. Returns DoModal's value.
  int Run() {
    AttachToRoot();
    Show(300, 200, 0);
    const int result = DoModal();
    Hide();
    Detach();
    return result;
  }
  CxButton button;
  // Stays -1 until a button click sets it.
  int clicked = -1;
  int ownClicks = 0;
};

class DialogBoxTest : public testing::Test {
protected:
  void SetUp() override {
    // The registrar is held in an optional and emplaced here, so the registration lasts as long as
    // the fixture and is made before any application starts.
    registration.emplace("Beneath", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<BeneathRoom>(); });
    BeneathRoom::clicks = 0;
  }
  // Queues a left click at a window point.
  void ClickAt(int x, int y) { harness.window.PushClick(x, y); }

  AppHarness harness{10};
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

// Frame 2 queues one click, which the room handles, and one raw press that is still pending when
// the dialog opens at frame 5. Frame 8 is reached inside DoModal. There, (50, 50) lies outside the
// dialog and goes to the modal dialog. (320, 220) is offset (20, 20) inside the dialog at (300,
// 200), which falls in the button's 20 × 20 area at (10, 10).
TEST_F(DialogBoxTest, RunsUntilAButtonEndsItWhileTheRoomBeneathGetsNoClicks) {
  DialogApp app(harness.Descriptor());
  int result = -1, framesInside = 0, clickedBeforeRun = 0;
  Dialog dialog;
  app.onFrame = [&](DialogApp& a) {
    if (a.frames == 2) {
      ClickAt(50, 50);  // before the dialog: reaches the room
      harness.window.Push(CxMessage::LDown, 0, 0, 60, 60);  // still queued when the dialog opens
    }
    if (a.frames == 5) {
      clickedBeforeRun = BeneathRoom::clicks;
      const int start = a.frames;
      // Nested inside the frame-5 hook, so frames 6 onward run within this call, and the quit
      // requested afterwards ends the application.
      result = dialog.Run();
      framesInside = a.frames - start;
      a.RequestQuit();
    }
    if (a.frames == 8) {
      ClickAt(50, 50);     // outside the dialog
      ClickAt(320, 220);   // on its button
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dialog.clicked, 7);
  EXPECT_EQ(clickedBeforeRun, 1);
  EXPECT_EQ(BeneathRoom::clicks, 1);  // neither the queued click nor the one outside reached it
  EXPECT_EQ(dialog.ownClicks, 1);     // the click outside went to the dialog
  EXPECT_GE(framesInside, 8);         // the application's frames kept running
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}

// With the modal host cleared, DoModal returns 13 at once and reports that code, yet the dialog's
// own error stays 0. The saved host is restored at the end so later tests get the application's
// host back.
TEST_F(DialogBoxTest, WithoutAnApplicationReturnsAtOnceWithAnError) {
  CxModalLoopHost* saved = ElkModalLoopHost();
  ElkSetModalLoopHost(nullptr);
  ErrorRecorder errors(true);
  CxDialogBox dialog;
  EXPECT_EQ(dialog.DoModal(), 13);
  EXPECT_TRUE(errors.Saw(13));
  EXPECT_EQ(dialog.GetError(), 0);  // it may run once an application does
  ElkSetModalLoopHost(saved);
}

// Although the options allow 10 errors, the loop ends after the third error reported from inside
// it. The error reported just before Run is not counted, so errorsInside ends at 3 and Run returns
// 0.
TEST_F(DialogBoxTest, ThreeErrorsEndTheLoop) {
  ErrorRecorder errors(true);
  harness.WriteOptions("[Engine]\nMaxErrorCount=10\n");
  DialogApp tolerant(harness.Descriptor());
  int result = -1, errorsInside = 0;
  Dialog dialog;
  bool inside = false;
  tolerant.onFrame = [&](DialogApp& a) {
    // While inside is set, each frame the loop drives reports one numbered error and returns, so
    // the frame-2 branch cannot run again.
    if (inside) {
      ElkReportError(13, "failure %d", ++errorsInside);
      return;
    }
    if (a.frames == 2) {
      ElkReportError(13, "before the dialog");  // earlier errors do not count against it
      inside = true;
      result = dialog.Run();
      inside = false;
      a.RequestQuit();
    }
  };
  tolerant.Main({"prog"});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(errorsInside, 3);
}

// Says whether RequestQuit comes before Run, and whether the test expects the quit to end the
// loop.
struct QuitCase {
  bool before;       // requested before the loop starts
  bool endsTheLoop;
};

class DialogQuitTest : public DialogBoxTest, public testing::WithParamInterface<QuitCase> {};

// A quit requested before Run does not end the loop, which then runs until EndModalLoop at frame
// 20, so 20 − 2 = 18 frames pass. A quit requested at frame 5 ends it after 5 − 2 = 3 frames.
TEST_P(DialogQuitTest, OnlyAQuitDuringTheLoopEndsIt) {
  DialogApp app(harness.Descriptor());
  Dialog dialog;
  int framesInside = 0;
  app.onFrame = [&](DialogApp& a) {
    if (a.frames == 2) {
      if (GetParam().before) a.RequestQuit();
      const int start = a.frames;
      dialog.Run();
      framesInside = a.frames - start;
      a.RequestQuit();
    }
    if (a.frames == 5 && !GetParam().before) a.RequestQuit();
    if (a.frames == 20) dialog.EndModalLoop();
  };
  app.Main({"prog"});
  EXPECT_EQ(framesInside, GetParam().endsTheLoop ? 3 : 18);
}

INSTANTIATE_TEST_SUITE_P(Requests, DialogQuitTest, testing::Values(QuitCase{true, false}, QuitCase{false, true}));

// A Quit message pushed on the platform window at frame 4 ends DoModal and leaves the application
// quitting. After Run returns, at most one more frame runs, instead of frames continuing until the
// quit at frame 50.
TEST_F(DialogBoxTest, ThePlatformsQuitMessageEndsTheLoopAndTheApplication) {
  DialogApp app(harness.Descriptor());
  Dialog dialog;
  int framesAfter = 0;
  bool returned = false;
  app.onFrame = [&](DialogApp& a) {
    if (returned) ++framesAfter;
    if (a.frames == 2) {
      dialog.Run();
      returned = true;
    }
    if (a.frames == 4) harness.window.Push(CxMessage::Quit);
    if (a.frames == 50) a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_TRUE(returned);
  EXPECT_TRUE(app.IsQuitting());
  EXPECT_LE(framesAfter, 1);
}

// During the first run the focus is the dialog, and it goes back to keeper afterwards. During the
// second run the object that held focus before is deleted, and the loop must then leave no focus
// rather than the freed pointer. focusAfterSecond starts as &keeper so that an unchanged value
// also fails.
TEST_F(DialogBoxTest, TheFocusGoesBackAndADeletedOneIsNotRevived) {
  DialogApp app(harness.Descriptor());
  Dialog dialog;
  CxDisplayObject keeper;
  auto* doomed = new CxDisplayObject;
  CxDisplayObject* focusInside = nullptr;
  CxDisplayObject* focusAfterFirst = nullptr;
  CxDisplayObject* focusAfterSecond = &keeper;
  int run = 0;
  app.onFrame = [&](DialogApp& a) {
    if (run == 0 && a.frames == 2) {
      keeper.AttachToRoot();
      keeper.SetFocus();
      run = 1;
      dialog.Run();
      focusAfterFirst = CxDisplayTree::Focus();
      doomed->AttachToRoot();
      doomed->SetFocus();
      run = 2;
      dialog.Run();
      focusAfterSecond = CxDisplayTree::Focus();
      run = 3;
      keeper.Detach();
      a.RequestQuit();
      return;
    }
    // Once both runs are over, the hook does nothing on the frames left before the quit takes
    // effect, so focusInside keeps the value recorded inside the loop.
    if (run == 3) return;
    focusInside = CxDisplayTree::Focus();
    if (run == 1) dialog.EndModalLoop();
    if (run == 2) {
      delete doomed;
      doomed = nullptr;
      dialog.EndModalLoop();
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(focusInside, &dialog);
  EXPECT_EQ(focusAfterFirst, &keeper);
  EXPECT_EQ(focusAfterSecond, nullptr);
}

// The hook deletes the dialog at frame 4 while its DoModal from frame 2 is still on the stack. The
// loop must then return 0 and leave the modal slot empty.
TEST_F(DialogBoxTest, ADialogDeletedInsideItsLoopEndsIt) {
  DialogApp app(harness.Descriptor());
  auto* dialog = new Dialog;
  int result = -1;
  app.onFrame = [&](DialogApp& a) {
    if (a.frames == 2) {
      dialog->AttachToRoot();
      dialog->Show(300, 200, 0);
      result = dialog->DoModal();  // nothing of the dialog may be touched afterwards
      a.RequestQuit();
    } else if (a.frames == 4) {
      delete dialog;
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CxDisplayTree::Modal(), nullptr);
}

}  // namespace
