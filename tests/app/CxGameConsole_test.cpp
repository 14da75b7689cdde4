/*
 * Drives a game application frame by frame to check the command console. ConsoleApp runs a
 * callback on each frame and quits by itself after 200 frames, while ConsoleTest feeds characters
 * and key presses into the harness window's message queue. Tests turn the console on through the
 * options file, then open it with a typed grave accent or tilde, run commands and walk the
 * history. They also check the output buffer, its limits and its layout on the display, and that
 * without the setting those keys reach ordinary focused objects.
 */
#include "app/CxGameConsole.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "app/CxGameWindow.h"
#include "base/CxKeyCodes.h"
#include "graphics/CxDisplayTree.h"
#include "script/CxLuaEngine.h"
#include "support/AppHarness.h"
#include "ui/CxCommonEdit.h"
#include "ui/CxCommonTextListBox.h"

namespace {

// A game application with a hook at every frame.
class ConsoleApp : public CxGameApp {
public:
  explicit ConsoleApp(const CxAppDescriptor& d) : CxGameApp(d) {}
  // Frames are counted after the base frame work, so a callback testing frames == N runs on the
  // Nth frame of the loop.
  void OnFrame() override {
    CxGameApp::OnFrame();
    ++frames;
    if (onFrame) onFrame();
    if (frames > 200) RequestQuit();  // a test that goes wrong still ends
  }
  // Set by each test before Main; while empty, frames are only counted.
  std::function<void()> onFrame;
  int frames = 0;
};

class ConsoleTest : public testing::Test {
protected:
  void SetUp() override {
    // Registers a room factory under the name Plain that returns a bare CxGameWindow.
    registration.emplace("Plain", []() -> std::unique_ptr<CxGameWindow> { return std::make_unique<CxGameWindow>(); });
  }

  void Type(const std::string& text) {
    // Each byte goes in as its own Char message; iterating as unsigned char keeps bytes above 127
    // from turning negative when widened.
    for (unsigned char c : text) harness.window.Push(CxMessage::Char, c);
  }
  void Key(int code) { harness.window.Push(CxMessage::KeyDown, code, 1); }

  AppHarness harness;
  std::optional<CxGameRoomRegistrar> registration;
  LogCapture log;
};

TEST_F(ConsoleTest, AnAliasOfOneLetterTypedInTheConsoleQuits) {
  // The alias section maps the one-letter command q to a script call that quits the application.
  harness.WriteOptions(
      "[Engine.Game]\nAllowCommandConsole=1\n"
      "[Engine.Game.CommandConsole.Aliases]\nq=elk.app.Quit()\n");
  ConsoleApp app(harness.Descriptor());
  bool shown = false;
  app.onFrame = [&] {
    if (app.frames == 2) {
      ASSERT_NE(app.GetConsole(), nullptr);
      EXPECT_FALSE(app.GetConsole()->IsVisible());
      // On frame 2 the console exists but is hidden; the typed grave accent is what opens it.
      Type("`");
    }
    if (app.frames == 5) {
      shown = app.GetConsole()->IsVisible();
      Type("q");
      // Frame 5 leaves time for the grave accent to be handled; q followed by Enter runs the
      // alias.
      Key(kKeyEnter);
    }
  };
  app.Main({"prog"});
  EXPECT_TRUE(shown);
  // Quitting well under the 200-frame cap shows that the alias, not the safety limit, ended the
  // run.
  EXPECT_LT(app.frames, 12);
}

TEST_F(ConsoleTest, UpAndDownWalkTheHistoryAndWrapAround) {
  harness.WriteOptions("[Engine.Game]\nAllowCommandConsole=1\n");
  ConsoleApp app(harness.Descriptor());
  std::vector<std::string> recalled;
  int step = 0;
  app.onFrame = [&] {
    if (app.frames < 2 || harness.window.Pending() > 0) return;  // each step once the last one's keys are in
    CxGameConsole* console = app.GetConsole();
    switch (step++) {
      case 0:
        // The leading tilde opens the console and is not kept in the command, as the history in
        // the last step shows. Three commands then run, and Up recalls the newest.
        Type("~a=1");
        Key(kKeyEnter);
        Type("b=a+1");
        Key(kKeyEnter);
        Type("c=b+1");
        Key(kKeyEnter);
        Key(kKeyUp);
        break;
      case 1:
      // Down after the newest entry wraps to the oldest, so the recalled lines are c=b+1, then
      // a=1, then b=a+1.
      case 2:
        recalled.push_back(console->GetCommandLine()->GetText().str());
        Key(kKeyDown);
        break;
      case 3:
        recalled.push_back(console->GetCommandLine()->GetText().str());
        // The commands ran in order: a=1, b=2, c=3.
        EXPECT_EQ(app.GetScriptEngine()->GetInteger("c", 0), 3);
        // Escape hides the console; the next step checks that, and that recalling entries added
        // nothing to the history.
        Key(kKeyEscape);
        break;
      default:
        EXPECT_FALSE(console->IsVisible());
        EXPECT_EQ(console->GetHistory(), (std::vector<std::string>{"a=1", "b=a+1", "c=b+1"}));
        app.RequestQuit();
        break;
    }
  };
  app.Main({"prog"});
  EXPECT_EQ(recalled, (std::vector<std::string>{"c=b+1", "a=1", "b=a+1"}));
}

TEST_F(ConsoleTest, TheOutputKeepsTheLastLinesOfTheLog) {
  harness.WriteOptions("[Engine.Game]\nAllowCommandConsole=1\n");
  ConsoleApp app(harness.Descriptor());
  // Create and Initialize without Main build the console without running the frame loop; Shutdown
  // and Destroy below undo them.
  app.Create();
  app.Initialize();
  CxGameConsole* console = app.GetConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->GetMaxOutput(), 128);
  console->ClearOutput();
  // Log output reaches the console through ElkLog, and 128 lines fill the buffer exactly.
  for (int i = 1; i <= 128; ++i) ElkLog("line %d", i);
  EXPECT_EQ(console->OutputLines().front(), "line 1");
  ElkLog("line %d", 129);  // pushes out the first
  const std::vector<std::string> lines = console->OutputLines();
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines.front(), "line 2");
  EXPECT_EQ(lines.back(), "line 129");
  // The window shows the end of the output.
  CxCommonTextListBox* list = console->GetOutputList();
  // With 128 lines and N visible rows, the first visible index is 128 - N, so the last line sits
  // in the bottom row.
  EXPECT_EQ(list->GetFirstVisible(), 128 - list->ComputeVisibleCount());
  console->OnMouseWheel(0, CxPoint{20, 20}, 3);  // the wheel scrolls back by its steps
  EXPECT_EQ(list->GetFirstVisible(), 128 - list->ComputeVisibleCount() - 3);
  console->Output("two\nlines");  // new lines scroll to the end again
  EXPECT_EQ(console->OutputLines().back(), "lines");
  EXPECT_EQ(list->GetFirstVisible(), 128 - list->ComputeVisibleCount());
  app.Shutdown();
  app.Destroy();
  ElkLog("after");  // the console let go of the log
  EXPECT_TRUE(log.Contains("after"));
}

// One limits case: the extra options text, and the expected output and history caps.
struct LimitCase {
  const char* name;
  const char* settings;
  int lines, commands;
};

class ConsoleLimits : public ConsoleTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(ConsoleLimits, ComeFromTheConsoleSection) {
  const LimitCase& c = GetParam();
  harness.WriteOptions(std::string("[Engine.Game]\nAllowCommandConsole=1\n") + c.settings);
  ConsoleApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  CxGameConsole* console = app.GetConsole();
  ASSERT_NE(console, nullptr);
  console->ClearOutput();
  // Each Execute echoes one output line and adds one history entry. Ten commands therefore exceed
  // the Small caps of 4 and 3 but not the default 128.
  for (int i = 0; i < 10; ++i) console->Execute(("x" + std::to_string(i) + "=" + std::to_string(i)).c_str());
  EXPECT_EQ(static_cast<int>(console->OutputLines().size()), std::min(c.lines, 10));  // the echoes
  EXPECT_EQ(static_cast<int>(console->GetHistory().size()), std::min(c.commands, 10));
  // The newest command survives trimming, so trimming drops the oldest entries.
  EXPECT_EQ(console->GetHistory().back(), "x9=9");
  app.Shutdown();
  app.Destroy();
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleLimits,
                         testing::Values(LimitCase{"Defaults", "", 128, 128},
                                         LimitCase{"Small",
                                                   "[Engine.Game.CommandConsole]\nMaxOutputHistory=4\n"
                                                   "MaxCommandHistory=3\n",
                                                   4, 3}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(ConsoleTest, WithoutTheSettingTheGraveAccentIsAnOrdinaryKey) {
  // No options file is written, so AllowCommandConsole stays off and the app has no console.
  ConsoleApp app(harness.Descriptor());
  std::vector<int> keys;
  // A display object that records every key it is handed, to see where typed characters go.
  struct KeySink : CxDisplayObject {
    std::vector<int>* keys = nullptr;
    void OnKeyHit(int key, int) override { keys->push_back(key); }
  } sink;
  sink.keys = &keys;
  app.onFrame = [&] {
    if (app.frames == 2) {
      EXPECT_EQ(app.GetConsole(), nullptr);
      sink.SetFocus();
      // With the focus on the sink, both console keys arrive as plain key hits.
      Type("`~");
    }
    if (app.frames == 6) app.RequestQuit();
  };
  app.Main({"prog"});
  EXPECT_EQ(keys, (std::vector<int>{'`', '~'}));
}

TEST_F(ConsoleTest, TheConsoleLiesAtTheTopAsWideAsTheDisplay) {
  harness.WriteOptions("[Engine.Game]\nAllowCommandConsole=1\nCommandConsoleHeight=150\n");
  ConsoleApp app(harness.Descriptor());
  app.Create();
  app.Initialize();
  CxGameConsole* console = app.GetConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_EQ(console->GetParent(), CxDisplayTree::Root());
  // Rects are inclusive: right 799 and bottom 149 give 800 by 150 pixels, the display's width and
  // the configured height.
  EXPECT_EQ(console->GetRect(), (CxRect{0, 0, 799, 149}));
  // The output list is inset 5 from the top left, 770 wide and 117 tall.
  EXPECT_EQ(console->GetOutputList()->GetRect(), CxRect::FromSize(5, 5, 800 - 30, 150 - 33));
  // The command line sits at y = 150 - 6 - 20 = 124, 20 tall and 790 wide.
  EXPECT_EQ(console->GetCommandLine()->GetRect(), CxRect::FromSize(5, 150 - 6 - 20, 800 - 10, 20));
  // Printable ASCII only: the accented letters of the edit field's default are refused.
  EXPECT_FALSE(console->GetCommandLine()->GetEditFlags() & CxEditText::kHighLatin);
  app.Shutdown();
  app.Destroy();
}

}  // namespace
