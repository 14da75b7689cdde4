/*
 * Tests how the display application shows errors and version text in message boxes, and how it
 * handles rooms and mouse input before and after a screen exists. BoxApp drives each run. Every
 * frame it looks for a modal message box under the display tree root and records its caption,
 * text, button labels and cursor hide count once. It then answers the box by pushing a click on
 * the button with the wanted label through the harness window, or a key press if no label matches.
 * Test actions sit in onFrame, which runs only on frames with no box open.
 */
#include "app/CxDisplayApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxScreenPort.h"
#include "support/AppHarness.h"
#include "ui/CxCommonDrawText.h"
#include "ui/CxCommonMessageBox.h"
#include "ui/CxCommonPushButton.h"

namespace {

// The message box the display is running, if any.
CxCommonMessageBox* RunningBox() {
  // With no root there is no tree yet, so no box can be running.
  CxDisplayObject* root = CxDisplayTree::Root();
  if (!root) return nullptr;
  // Only direct children of the root are searched, so a box placed deeper in the tree is not
  // found.
  for (CxDisplayObject* child : root->GetChildren())
    if (auto* box = dynamic_cast<CxCommonMessageBox*>(child); box && box->IsRunningModal()) return box;
  return nullptr;
}

// One record per box answered. hideCount is read while the box is up, so it can be compared with
// the count before the error.
struct SeenBox {
  std::string caption, text;
  std::vector<std::string> labels;
  int hideCount = 0;
};

// A game application that records its run and answers message boxes by
// clicking the button of the given label, like a player would.
class BoxApp : public CxGameApp {
public:
  explicit BoxApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  void Stop() override {
    steps.push_back("Stop");
    CxGameApp::Stop();
  }
  void Shutdown() override {
    steps.push_back("Shutdown");
    CxGameApp::Shutdown();
  }
  void Destroy() override {
    steps.push_back("Destroy");
    CxGameApp::Destroy();
  }
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (frames > 300) RequestQuit();  // a test that goes wrong still ends
    CxCommonMessageBox* box = RunningBox();
    // Forgetting the box once it closes lets a later box, even one at the same address, be
    // recorded and answered again.
    if (!box) answered = nullptr;
    if (box) {
      // A box stays open for several frames until the pushed click is processed, so it is recorded
      // and clicked only once.
      if (box == answered) return;
      answered = box;
      SeenBox seen;
      seen.hideCount = CxCursorManager::GetHideCount();
      // The first draw-text child becomes the caption and each later one overwrites the text, so
      // the text holds the last one.
      for (CxDisplayObject* child : box->GetChildren())
        if (auto* text = dynamic_cast<CxCommonDrawText*>(child))
          (seen.caption.empty() ? seen.caption : seen.text) = text->GetText().str();
      for (auto& button : box->GetButtons()) seen.labels.push_back(button->GetLabel().str());
      boxes.push_back(seen);
      Answer(*box);
      // Returning here keeps onFrame from running while a box is up, so scripted actions wait
      // until the box is gone.
      return;
    }
    if (onFrame) onFrame();
  }
  void Answer(CxCommonMessageBox& box) {
    for (auto& button : box.GetButtons()) {
      if (button->GetLabel().str() != answer) continue;
      // A point 5 pixels inside the button's corner is turned into screen coordinates so the
      // pushed click lands on that button.
      const CxPoint at = button->LocalToScreen(CxPoint{5, 5});
      window->PushClick(at.x, at.y);
      return;
    }
    window->Push(CxMessage::Char, ' ');  // no such button: any key closes the box
  }

  // Must be set before Main, because Answer uses it without a check.
  NullWindow* window = nullptr;
  std::string answer;
  std::vector<SeenBox> boxes;
  std::vector<std::string> steps;
  std::function<void()> onFrame;
  int frames = 0;
  // Only compared by address, never dereferenced, so a closed box left here does no harm.
  CxCommonMessageBox* answered = nullptr;
};

class DisplayAppTest : public testing::Test {
protected:
  void SetUp() override {
    registration.emplace("Plain", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    ElkSetMessageBoxResponder(nullptr);  // the real boxes, answered by clicks
  }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

TEST_F(DisplayAppTest, QuitInTheErrorBoxEndsTheRunButShutdownAndDestroyStillRun) {
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  app.answer = "Quit";
  app.onFrame = [&] {
    if (app.frames == 3) ElkReportError(9, "Could not find file %s", "level.lua");
  };
  EXPECT_EQ(app.Main({"prog"}), 0);
  ASSERT_EQ(app.boxes.size(), 1u);
  // For this format string the caption is the text before the placeholder, while the box text is
  // the fully formatted message.
  EXPECT_EQ(app.boxes[0].caption, "Could not find file");
  EXPECT_EQ(app.boxes[0].text, "Could not find file level.lua");
  EXPECT_EQ(app.boxes[0].labels, (std::vector<std::string>{"Continue", "Quit"}));
  EXPECT_EQ(app.steps, (std::vector<std::string>{"Shutdown", "Destroy"}));  // Stop was skipped
  EXPECT_TRUE(log.Contains("DisplayAppError"));
  // Quit ends the run within a few frames of the error reported at frame 3, well before the
  // 300-frame limit.
  EXPECT_LT(app.frames, 20);
}

TEST_F(DisplayAppTest, ContinueGoesBackToTheReportingCode) {
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  app.answer = "Continue";
  int reported = -1;
  int hideCountBefore = 0;
  app.onFrame = [&] {
    if (app.frames == 3) {
      hideCountBefore = CxCursorManager::GetHideCount();
      // The report returns to this code only after the box is answered, and it returns the code it
      // was given.
      reported = ElkReportError(13, "first");
    }
    if (app.frames == 6) app.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(reported, 13);
  ASSERT_EQ(app.boxes.size(), 1u);
  EXPECT_EQ(app.boxes[0].hideCount, hideCountBefore - 1);  // the cursor is shown over the box
  EXPECT_EQ(app.steps, (std::vector<std::string>{"Stop", "Shutdown", "Destroy"}));
}

TEST_F(DisplayAppTest, AnErrorWhileStartingUpIsShownToo) {
  // No room at all: Initialize reports it before the first frame made the screen.
  registration.reset();
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  app.answer = "Continue";
  // Main's result is not checked here, only that the start-up error reached a box.
  app.Main({"prog"});
  ASSERT_EQ(app.boxes.size(), 1u);
  EXPECT_EQ(app.boxes[0].text, "No rooms have been registered.  Game will now terminate");
}

TEST_F(DisplayAppTest, AltVShowsTheProductVersion) {
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  app.answer = "Ok";
  app.onFrame = [&] {
    // The 0x10000000 bit together with 'v' is the Alt+V the test is named for.
    if (app.frames == 2) harness.window.Push(CxMessage::Char, 0x10000000 | 'v');
    if (app.frames == 10) app.RequestQuit();
  };
  app.Main({"prog"});
  ASSERT_EQ(app.boxes.size(), 1u);
  EXPECT_EQ(app.boxes[0].caption, "Product Version");
  // The box text is the version line, then the build date on a second line.
  EXPECT_EQ(app.boxes[0].text, "TestApp v1.02 build 34\nJan  1 2026 00:00:00");
  EXPECT_EQ(app.boxes[0].labels, (std::vector<std::string>{"Ok"}));
}

}  // namespace

namespace {

// Puts itself at the root of the display tree when loaded, as rooms built
// from definition files do.
class TreeRoom : public CxGameWindow {
public:
  // Sizing the room and attaching it to the root when it loads puts it in the tree even when no
  // screen exists yet.
  int OnRoomLoad() override {
    SetSize(800, 600);
    AttachToRoot();
    Show(0, 0, kTopLeft);
    return 0;
  }
};

TEST_F(DisplayAppTest, ARoomEnteredBeforeTheFirstActivationIsShownOnceItComes) {
  // Where the focus arrives only after the first frames, the room is
  // entered before there is a screen; it must still be in the tree.
  registration.reset();
  CxGameRoomRegistrar treeRoom("Plain", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<TreeRoom>(); });
  // The window no longer activates when shown, so the app runs without a screen until ActivateApp
  // is pushed at frame 3.
  harness.window.SetActivateOnShow(false);
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  CxGameWindow* roomBeforeActivation = nullptr;
  bool inTreeBeforeActivation = false, inTreeAfter = false, screenAfter = false;
  app.onFrame = [&] {
    if (app.frames == 1) app.GotoRoom("Plain");
    if (app.frames == 3) {
      roomBeforeActivation = app.GetCurrentRoom();
      inTreeBeforeActivation = roomBeforeActivation && CxDisplayTree::Root() &&
                               roomBeforeActivation->GetParent() == CxDisplayTree::Root();
      // At this point the room is already in the tree, but there is still no screen.
      EXPECT_EQ(app.GetScreen(), nullptr);
      harness.window.Push(CxMessage::ActivateApp, 1);
    }
    if (app.frames == 6) {
      inTreeAfter = app.GetCurrentRoom() && app.GetCurrentRoom()->GetParent() == CxDisplayTree::Root();
      screenAfter = app.GetScreen() != nullptr;
      app.RequestQuit();
    }
  };
  app.Main({"prog"});
  ASSERT_NE(roomBeforeActivation, nullptr);
  EXPECT_TRUE(inTreeBeforeActivation);
  EXPECT_TRUE(inTreeAfter);
  EXPECT_TRUE(screenAfter);
  EXPECT_GT(harness.screen.PresentCount(), 0);
}

}  // namespace

namespace {

// A screen port that shows an 800×600 buffer scaled over a 1024×768
// window, as the SDL screen does in full screen.
class ScaledScreen : public CxScreenPort {
public:
  // Open always succeeds and Present draws nothing; only the window-to-buffer mapping matters for
  // this test.
  bool Open(int width, int height, int depth, bool fullScreen) override { return true; }
  void Close() override {}
  void Present(CxDrawSurface& back, const CxRect* rects, int count) override {}
  // Integer scaling from 1024×768 to 800×600, for example (512, 384) gives (512*800/1024,
  // 384*600/768) = (400, 300).
  CxPoint WindowToBuffer(const CxPoint& p) override { return CxPoint{p.x * 800 / 1024, p.y * 600 / 768}; }
};

class MouseRoom : public TreeRoom {
public:
  void OnMouseMove(int flags, const CxPoint& point) override {
    moves.push_back(point);
    TreeRoom::OnMouseMove(flags, point);
  }
  // Static because the registrar's factory creates the room, so the test cannot hold it; it is
  // cleared before each run.
  static inline std::vector<CxPoint> moves;
};

TEST_F(DisplayAppTest, AMouseOverAScaledFullScreenReachesTheTreeScaledOnce) {
  registration.reset();
  CxGameRoomRegistrar mouseRoom("Plain",
                                []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<MouseRoom>(); });
  MouseRoom::moves.clear();
  ScaledScreen scaled;
  ElkSetScreenPort(&scaled);
  harness.WriteOptions("[Engine]\nUseDirectDraw=1\n");
  BoxApp app(harness.Descriptor());
  app.window = &harness.window;
  app.onFrame = [&] {
    if (app.frames == 1) app.GotoRoom("Plain");
    if (app.frames == 3) {
      // The desktop takes the window to its own size.
      harness.window.SetClientRect(CxRect::FromSize(0, 0, 1024, 768));
      harness.window.Push(CxMessage::Size, 0, 0, 1024, 768);
      harness.window.Push(CxMessage::MouseMove, 0, 0, 512, 384);
    }
    if (app.frames == 8) app.RequestQuit();
  };
  app.Main({"prog"});
  // Put the harness's own port back so later code presents to it again.
  ElkSetScreenPort(&harness.screen);
  ASSERT_FALSE(MouseRoom::moves.empty());
  // Scaling once gives (400, 300); scaling twice would give (312, 234), which is why the exact
  // values are checked.
  EXPECT_EQ(MouseRoom::moves.back().x, 400);
  EXPECT_EQ(MouseRoom::moves.back().y, 300);
}

}  // namespace
