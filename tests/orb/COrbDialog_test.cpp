/*
 * Tests for COrbDialog, run inside a real COrbApp on a test harness. TestOrbApp enters a
 * registered room and calls a per-frame hook. RunWithDialog writes dialog.ini, loads it in the
 * third frame and runs a test body there. DoModal inside that body runs further frames, in which
 * the fixture's `during` hook clicks, inspects or ends the loop. The tests cover the modal result
 * and clicked id, idle timeouts, missing pictures and files, how buttons are built, and script
 * commands routed by the dialog's name through events.
 */
#include "orb/COrbDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxImageFilters.h"
#include "graphics/CxTgaCodec.h"
#include "orb/COrbApp.h"
#include "orb/COrbButton.h"
#include "orb/COrbDialogDefinition.h"
#include "script/CxEvent.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"

namespace {

// Start enters the "Room" that the fixture registered. OnFrame counts frames after the base frame
// work, then calls onFrame, which also fires for frames run inside a modal loop.
class TestOrbApp : public COrbApp {
public:
  explicit TestOrbApp(const CxAppDescriptor& d) : COrbApp(d) {}
  void Start() override {
    COrbApp::Start();
    GotoRoom("Room");
  }
  void OnFrame() override {
    COrbApp::OnFrame();
    ++frames;
    if (onFrame) onFrame(*this);
  }
  CxLuaEngine& Lua() { return *GetScriptEngine(); }
  // The global's name is pasted into Lua code that sets _set to 1 or 0. A nil or false global
  // therefore reads as not set, and the argument must be a valid Lua expression.
  bool IsSet(const char* global) {
    Lua().RunString((std::string("_set = ") + global + " and 1 or 0").c_str());
    return Lua().GetInteger("_set", 0) == 1;
  }
  int frames = 0;
  std::function<void(TestOrbApp&)> onFrame;
};

class OrbDialogTest : public testing::Test {
protected:
  // The room factory is registered before any app exists, and .tga files load through CxTgaCodec.
  // The pictures written are a 200×100 background, a 32-bit strip of five 40-pixel frames, and a
  // 16-bit strip of three.
  void SetUp() override {
    registration.emplace("Room", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
    CxImageFilters::Register(".tga", &CxTgaCodec::Load, nullptr);
    WritePicture("bg.tga", 200, 100, 32);
    WritePicture("button.tga", 5 * 40, 20, 32);
    WritePicture("three.tga", 3 * 40, 20, 16);
  }
  // The picture is one solid colour. The ASSERT returns only from this helper, so a failed save
  // fails the test while SetUp carries on.
  void WritePicture(const std::string& name, int width, int height, int bpp) {
    CxDrawSurface picture;
    picture.Create(width, height, bpp);
    picture.FillRect(nullptr, picture.MakeColor(0xFF336699u));
    ASSERT_EQ(CxTgaCodec::Save(&picture, harness.dir.File(name).c_str(), 0), 0);
  }
  // Runs body in the application's third frame with a dialog loaded from
  // text (written as "dialog.ini"), then quits.
  void RunWithDialog(const std::string& text, const std::function<void(TestOrbApp&, COrbDialog&)>& body) {
    harness.dir.Write("dialog.ini", text);
    TestOrbApp app(harness.Descriptor());
    // Every frame except the third goes to `during`, including the later frames run inside
    // DoModal. The third frame builds the dialog on the stack, keeps LoadDefinition's result, runs
    // the body and then asks to quit.
    app.onFrame = [&](TestOrbApp& a) {
      if (a.frames != 3) {
        if (during) during(a);
        return;
      }
      COrbDialog dialog;
      loadResult = dialog.LoadDefinition("dialog.ini");
      body(a, dialog);
      a.RequestQuit();
    };
    // Main returns after the quit request, by which time the dialog has been destroyed along with
    // the third frame's lambda.
    app.Main({"prog"});
  }
  void ClickAt(int x, int y) { harness.window.PushClick(x, y); }

  AppHarness harness{10};
  // Held in an optional so the registrar is built in SetUp and destroyed with the fixture.
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
  CxEventListener roomStandIn;  // channels run while someone listens
  std::function<void(TestOrbApp&)> during;
  // Stays -1 until a dialog has been loaded.
  int loadResult = -1;
};

// A centred dialog named Confirm whose two buttons both post an event ending Confirm's modal loop.
// OnLoad and OnDoModal set Lua globals, so the tests can tell that each script ran.
constexpr const char* kConfirm =
    "[Options]\nName=Confirm\nBackground=bg.tga\nCentered=1\nOnLoad=loaded = true\nOnDoModal=opened = true\n"
    "[Button0]\nFileName=button.tga\nName=Yes\nControlID=1\nPosition=10, 10\n"
    "OnClick=DoEvent('Confirm.EndModal()')\n"
    "[Button1]\nFileName=button.tga\nName=No\nControlID=2\nPosition=100, 10\n"
    "OnClick=DoEvent('Confirm.EndModal()')\n";

TEST_F(OrbDialogTest, DoModalEndsOnAClickAndTellsWhichButton) {
  int result = -1, clicked = -1;
  bool loaded = false, opened = false, shownWhileRunning = false, shownAfter = true;
  int frameAtStart = 0;
  RunWithDialog(kConfirm, [&](TestOrbApp& a, COrbDialog& dialog) {
    loaded = a.IsSet("loaded");
    frameAtStart = a.frames;
    // Centred on the 800 × 600 root: the dialog spans (300, 250)–(499, 349).
    during = [&](TestOrbApp& app) {
      // Two frames into the modal loop the dialog is shown. The click at (410, 270) is (110, 20)
      // relative to the dialog's corner at (300, 250). That falls inside "No", placed at (100,
      // 10), so the loop ends with its ControlID 2 as the clicked id.
      if (app.frames == frameAtStart + 2) {
        shownWhileRunning = dialog.IsShown();
        ClickAt(10, 10);    // outside: nothing happens
        ClickAt(410, 270);  // "No"
      }
    };
    result = dialog.DoModal();
    during = nullptr;
    opened = a.IsSet("opened");
    clicked = dialog.GetClickedId();
    // Once DoModal has returned, the dialog has been taken off its parent.
    shownAfter = dialog.GetParent() != nullptr;
  });
  EXPECT_EQ(loadResult, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(clicked, 2);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_FALSE(shownAfter);
}

// With IdleTime 1000, OnTimeOut1 to 3 run at 1000, 2000 and 3000 ms. MaxIdleCount 3 keeps
// OnTimeOut4 from running even though the loop lasts 5000 ms.
TEST_F(OrbDialogTest, IdleTimeOutsRunEveryIdleTimeUpToTheirMaximum) {
  std::vector<uint32_t> ranAt;
  uint32_t start = 0;
  RunWithDialog(
      "[Options]\nName=Idle\nIdleTime=1000\nMaxIdleCount=3\n"
      "OnTimeOut1=n = 1\nOnTimeOut2=n = 2\nOnTimeOut3=n = 3\nOnTimeOut4=n = 4\n",
      [&](TestOrbApp& a, COrbDialog& dialog) {
        start = harness.clock.Ticks();
        int seen = 0;
        // Records the tick offset each time n changes, and ends the modal loop after 5 seconds.
        during = [&](TestOrbApp& app) {
          const int n = app.Lua().GetInteger("n", 0);
          if (n != seen) {
            seen = n;
            ranAt.push_back(harness.clock.Ticks() - start);
          }
          if (harness.clock.Ticks() - start >= 5000) dialog.EndModalLoop();
        };
        dialog.DoModal();
        during = nullptr;
      });
  // The hook runs before the frame that notices, within one 10 ms iteration.
  ASSERT_EQ(ranAt.size(), 3u);
  EXPECT_NEAR(ranAt[0], 1000, 10);
  EXPECT_NEAR(ranAt[1], 2000, 20);
  EXPECT_NEAR(ranAt[2], 3000, 30);
}

// A button whose picture is missing is still created and carries a nonzero error. Loading still
// returns 0, and DoModal runs until EndModalLoop is called three frames later.
TEST_F(OrbDialogTest, AMissingButtonPictureIsReportedAndTheDialogStillOpens) {
  int result = -1, frames = 0;
  RunWithDialog("[Options]\nName=Lost\n[Button0]\nFileName=missing.tga\n[Button1]\nFileName=button.tga\n",
                [&](TestOrbApp& a, COrbDialog& dialog) {
                  const int start = a.frames;
                  during = [&](TestOrbApp& app) {
                    if (app.frames == start + 3) dialog.EndModalLoop();
                  };
                  result = dialog.DoModal();
                  frames = a.frames - start;
                  during = nullptr;
                  EXPECT_EQ(dialog.GetButtons().size(), 2u);
                  // The lower-case name finds Button0, which took its section name, so button
                  // lookup ignores case.
                  EXPECT_NE(dialog.FindButton("button0")->GetError(), 0);
                });
  EXPECT_EQ(loadResult, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(frames, 3);
  EXPECT_GT(ElkGetErrorCount(), 0);  // shown to the player through the application's error handler
}

struct Broken {
  const char* name;
  const char* file;  // written as dialog.ini unless empty
};

class OrbDialogBrokenTest : public OrbDialogTest, public testing::WithParamInterface<Broken> {};

// A missing file or a missing background makes LoadDefinition return nonzero. DoModal then returns
// that same code without running a frame, and the code is the last one reported.
TEST_P(OrbDialogBrokenTest, DoesNotOpenWithAnError) {
  int result = -1, framesBefore = 0, framesAfter = 0;
  const std::string text = GetParam().file;
  harness.dir.Write("dialog.ini", text);
  TestOrbApp app(harness.Descriptor());
  app.onFrame = [&](TestOrbApp& a) {
    if (a.frames != 3) return;
    COrbDialog dialog;
    // An empty parameter still writes an empty dialog.ini, but a file that does not exist is
    // loaded instead.
    loadResult = dialog.LoadDefinition(text.empty() ? "nowhere.ini" : "dialog.ini");
    framesBefore = a.frames;
    result = dialog.DoModal();
    framesAfter = a.frames;
    a.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_NE(loadResult, 0);
  EXPECT_EQ(result, loadResult);
  EXPECT_EQ(framesAfter, framesBefore);  // returned at once
  EXPECT_EQ(ElkGetLastErrorCode(), loadResult);  // reported where it arose
}

INSTANTIATE_TEST_SUITE_P(Files, OrbDialogBrokenTest,
                         testing::Values(Broken{"MissingFile", ""},
                                         Broken{"MissingBackground", "[Options]\nBackground=gone.tga\n"}),
                         [](const testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

// A width of -1 takes the application's 800. Buttons are listed newest first and found by name
// ignoring case. ControlID becomes the user value and Cursor the cursor id. The 16-bit strip gets
// a colour key while the 32-bit one gets blit mode 3.
TEST_F(OrbDialogTest, ButtonsTakeTheirPicturesPlacesAndKeys) {
  RunWithDialog(
      "[Options]\nName=Parts\nSize=-1, 50\nPosition=7, 8\n"
      "[Button0]\nFileName=three.tga\nNumFrames=3\nName=First\nControlID=4\nCursor=12\nPosition=1, 2\n"
      "[Button1]\nFileName=button.tga\nName=Second\n",
      [&](TestOrbApp&, COrbDialog& dialog) {
        EXPECT_STREQ(dialog.GetName().c_str(), "Parts");
        EXPECT_EQ(dialog.GetWidth(), 800);  // −1: the application's width
        EXPECT_EQ(dialog.GetHeight(), 50);
        EXPECT_EQ(dialog.GetPosition(), (CxPoint{7, 8}));
        ASSERT_EQ(dialog.GetButtons().size(), 2u);
        EXPECT_STREQ(dialog.GetButtons()[0]->GetName().c_str(), "Second");  // newest first
        COrbButton* first = dialog.FindButton("FIRST");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetParent(), &dialog);
        EXPECT_EQ(first->GetPosition(), (CxPoint{1, 2}));
        EXPECT_EQ(first->GetUserValue(), 4);
        EXPECT_EQ(first->GetCursorID(), 12);
        EXPECT_EQ(first->GetFrameCount(), 3);
        EXPECT_NE(first->GetColorKey(), -1);  // 16-bit: keyed by its top-left pixel
        EXPECT_EQ(dialog.FindButton("Second")->GetBlitMode(), 3);
        EXPECT_EQ(dialog.FindButton("Third"), nullptr);
      });
}

// ElkCreateEvent finds the creator by the text before the dot, so "confirm" reaches Confirm, and
// the button by name, so "yes" reaches Yes. Begin applies each command at once, so its check
// follows directly. Disabling sets button state 4 and enabling sets 0. An unknown button leaves
// Yes alone, and LoadSurface swaps the picture, making the dialog 120 wide.
TEST_F(OrbDialogTest, CommandsReachButtonsByNameThroughEvents) {
  RunWithDialog(kConfirm, [&](TestOrbApp&, COrbDialog& dialog) {
    COrbButton* yes = dialog.FindButton("Yes");
    struct Step {
      const char* text;
      std::function<bool()> holds;
    };
    const Step steps[] = {
        {"Confirm.HideButton(Yes)", [&] { return !yes->IsVisible(); }},
        {"Confirm.ShowButton(yes)", [&] { return yes->IsVisible(); }},
        {"Confirm.DisableButton(Yes)", [&] { return yes->GetButtonState() == 4 && !yes->IsEnabled(); }},
        {"Confirm.EnableButton(Yes)", [&] { return yes->GetButtonState() == 0 && yes->IsEnabled(); }},
        {"Confirm.HighlightButton(Yes)", [&] { return yes->IsHighlighted(); }},
        {"Confirm.UnHighlightButton(Yes)", [&] { return !yes->IsHighlighted(); }},
        {"Confirm.StartFlashButton(Yes)", [&] { return yes->IsFlashing(); }},
        {"Confirm.StopFlashButton(Yes)", [&] { return !yes->IsFlashing(); }},
        {"Confirm.HideButton(Nobody)", [&] { return yes->IsVisible(); }},
        {"confirm.LoadSurface(three.tga)", [&] { return dialog.GetWidth() == 120 && dialog.IsVisible(); }},
    };
    for (const Step& step : steps) {
      std::unique_ptr<CxEvent> event(ElkCreateEvent(step.text, nullptr, nullptr));
      ASSERT_NE(event, nullptr) << step.text;
      event->Begin();
      EXPECT_TRUE(step.holds()) << step.text;
    }
    // An unknown command, or a name other than the dialog's own, yields no event.
    EXPECT_EQ(dialog.CreateEvent("Confirm", "TODO", {}), nullptr);
    EXPECT_EQ(dialog.CreateEvent("Other", "EndModal", {}), nullptr);
  });
}

// The event is created while the dialog lives and begun after it is destroyed. Begin then has no
// effect, and the dialog's name no longer finds a creator.
TEST_F(OrbDialogTest, AnEventThatOutlivesItsDialogDoesNothing) {
  std::unique_ptr<CxEvent> late;
  RunWithDialog(kConfirm,
                [&](TestOrbApp&, COrbDialog&) { late = ElkCreateEvent("Confirm.HideButton(Yes)", nullptr, nullptr); });
  ASSERT_NE(late, nullptr);
  late->Begin();  // the dialog is gone
  EXPECT_EQ(ElkFindEventCreator("Confirm"), nullptr);
}

}  // namespace
