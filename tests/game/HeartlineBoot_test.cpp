// The game's start-up as a player's run meets it: the game log, the
// performance index, the script log functions, the cursors, the error hook
// and the display-engine switch, on the null platform with data the test
// writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CxGameWindow.h"
#include "base/CxMainLoopHook.h"
#include "core/CxError.h"
#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "game/HeartlineLog.h"
#include "graphics/CxCursorManager.h"
#include "graphics/CxFont.h"
#include "graphics/CxImageFilters.h"
#include "media/CxMovieDriver.h"
#include "support/AppHarness.h"

namespace {

// Splits at each newline and keeps empty pieces, so a text starting with a newline gives an empty
// first line and one ending with a newline gives an empty last line; for example "\nA\nB" becomes
// "", "A", "B", and an empty text gives one empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Counts matches by resuming the search one character past each hit, so overlapping matches count
// too: "aa" occurs twice in "aaa".
int CountOf(const std::string& text, const std::string& fragment) {
  int count = 0;
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
  return count;
}

// Runs the hook's work at the first frames, then ends the run.
class FrameScript : public CxMainLoopHook {
public:
  // Called each frame with the 1-based frame count, since frames is raised before the call; left
  // empty, frames are only counted.
  std::function<void(int frame)> work;
  // The frame at which the run is asked to end; the default of 1 ends it after its first frame.
  int quitAt = 1;
  void OnMainLoop() override {
    ++frames;
    if (work) work(frames);
    // The quit request comes after the work, so the work still runs on the frame that ends the
    // run, and frames afterwards tells how many frames ran.
    if (frames >= quitAt) CxApp::Get()->RequestQuit();
  }
  int frames = 0;
};

// A movie opener that opens nothing, so no movie can play during these runs.
std::unique_ptr<CxMovieDriver> OpenNothing(const char*, int) { return nullptr; }
// Registers that opener for ".bik"; the registration test below expects exactly one movie driver
// while the game runs.
void InstallTestDriver() { ElkRegisterMovieDriver(".bik", &OpenNothing, 0); }

// A folder holding the data a run needs: cursors and a start-up script.
struct GameData {
  // Writes the shared game data first, then the start-up script; an empty script text writes no
  // startup.lua at all.
  explicit GameData(const std::string& startup = "HeartlineLog('cursor ' .. GetCursor())\nLogInfo('info line')\n") {
    WriteGameData(harness.dir);
    if (!startup.empty()) harness.dir.Write("startup.lua", startup);
  }
  // Starts a fresh game in the harness folder with the given options text and returns what Main
  // returns.
  int Run(const std::string& options, FrameScript* script = nullptr) {
    CurrentFolder here(harness.dir.Path());
    CHeartlineApp app(harness.WriteOptions(options).c_str());
    // Points the install path at the test folder so the game finds the data written by the
    // constructor.
    app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
    app.SetMovieDriverInstaller(&InstallTestDriver);
    // Without a caller's script a default one is made, so a run given none is still asked to quit
    // at its first frame.
    std::unique_ptr<FrameScript> quit;
    if (!script) quit = std::make_unique<FrameScript>();
    return app.Main({"heartline"});
  }
  // The game log in the data folder; the tests expect each of its lines to begin with a newline.
  std::string Log() const { return harness.dir.Read("dating.log"); }
  // The return-code setting a run leaves behind: "none" after a clean run, otherwise an error's
  // name, as the tests below expect.
  std::string ReturnCode() { return harness.system.ReadSetting(kHeartlineConfigKey, kGameReturnCodeName); }

  AppHarness harness;
};

// Options for a windowed run that skips the credits, shared by most tests.
const char* const kWindowed = "[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\n";

}  // namespace

TEST(HeartlineBoot, TheLogOpensWithTheInitializeLineAndTheSamePerformanceIndexEveryRun) {
  std::vector<std::string> indexLines;
  for (int run = 0; run < 2; ++run) {
    // Each pass builds its own folder, so the two runs share no files and only their index lines
    // are compared.
    GameData data;
    FrameScript script;
    ASSERT_EQ(data.Run(kWindowed, &script), 0);
    const std::vector<std::string> lines = Lines(data.Log());
    ASSERT_GE(lines.size(), 3u) << data.Log();
    EXPECT_EQ(lines[0], "");  // every line starts with its newline
    EXPECT_EQ(lines[1], "CHeartlineApp::Initialize()");
    EXPECT_EQ(lines[2].rfind("PerformanceIndex: ", 0), 0u) << lines[2];
    // The prefix "PerformanceIndex: " is 18 characters long, so the number starts at offset 18; it
    // must be positive.
    EXPECT_GT(std::stoi(lines[2].substr(18)), 0);
    indexLines.push_back(lines[2]);
    EXPECT_EQ(data.ReturnCode(), "none");
  }
  EXPECT_EQ(indexLines[0], indexLines[1]);
}

TEST(HeartlineBoot, StartupScriptSeesCursor10AndItsLogFunctionsReachTheGameLog) {
  GameData data("HeartlineLog('cursor ' .. GetCursor())\nLogInfo('info line')\nTraceToLog('trace line')\n");
  FrameScript script;
  ASSERT_EQ(data.Run(kWindowed, &script), 0);
  const std::string log = data.Log();
  // Searching for a newline followed by the text checks that the script's output starts a log
  // line; 10 is the cursor the start-up script read.
  EXPECT_NE(log.find("\ncursor 10"), std::string::npos) << log;
  EXPECT_NE(log.find("\ninfo line"), std::string::npos) << log;
  EXPECT_NE(log.find("\ntrace line"), std::string::npos) << log;
}

TEST(HeartlineBoot, ResetLogFileEachSessionKeepsOneRunAndItsAbsenceAppends) {
  struct Case {
    int reset;
    int initializeLines;
  };
  // With the reset on, the second run replaces the first run's log and one Initialize line is
  // left; with it off, the second run appends and two remain.
  for (const Case c : {Case{1, 1}, Case{0, 2}}) {
    GameData data;
    const std::string options = std::string(kWindowed) + "[Options]\nResetLogFileEachSession=" + std::to_string(c.reset) + "\n";
    // Both runs use the same GameData, so they write the same dating.log.
    ASSERT_EQ(data.Run(options), 0);
    ASSERT_EQ(data.Run(options), 0);
    EXPECT_EQ(CountOf(data.Log(), "CHeartlineApp::Initialize()"), c.initializeLines) << c.reset;
  }
}

TEST(HeartlineBoot, WindowedRunsUseFlags442AndHoldTheKeyboardHookOnlyWhileTheyRun) {
  GameData data;
  FrameScript script;
  int flags = 0;
  bool hooked = false;
  // Read during the first frame, while the game runs; the check after Run shows the keyboard hook
  // is gone once Main returns.
  script.work = [&](int) {
    flags = CxWindowApp::Get()->GetWindowFlags();
    hooked = data.harness.window.IsKeyboardHookInstalled();
  };
  ASSERT_EQ(data.Run(kWindowed, &script), 0);
  EXPECT_EQ(flags, 0x442);
  EXPECT_TRUE(hooked);
  EXPECT_FALSE(data.harness.window.IsKeyboardHookInstalled());
}

TEST(HeartlineBoot, RegisteringTheCodecsFontsAndMoviesAgainKeepsOneEntryPerExtension) {
  GameData data;
  FrameScript script;
  int fonts = 0, images = 0, movies = 0;
  // Counts are taken during the run, after start-up has registered its loaders; one movie driver
  // means registering ".bik" again left a single entry.
  script.work = [&](int) {
    fonts = ElkFontLoaderCount();
    images = CxImageFilters::Count();
    movies = ElkMovieDriverCount();
  };
  ASSERT_EQ(data.Run(kWindowed, &script), 0);
  EXPECT_EQ(fonts, 4);  // ".ttf", ".otf", ".ttc", ".tga"
  EXPECT_EQ(images, 2);
  EXPECT_EQ(movies, 1);
}

// One engine error reported at the first frame; the run otherwise ends at
// its third.
TEST(HeartlineBoot, TheErrorHookEndsTheRunForCodes1To22But19) {
  struct Case {
    int code;
    const char* options;
    int exitCode;
    const char* logged;  // the game log's line, or nullptr for none
    const char* returnCode;
    int frames;          // frames run
  };
  // The out-of-memory case run with CustomErrorHandler=0, where the error is neither logged nor
  // ends the run.
  const std::string custom = std::string(kWindowed) + "[Options]\nCustomErrorHandler=0\n";
  // Errors that end the run stop it at frame 1 with exit code 1 or 22 and store the error's name;
  // the others are still logged but run to frame 3, exit with 0 and leave "none".
  const Case cases[] = {
      {kErrOutOfMemory, kWindowed, 1, "ERROR:  Out of memory:boom", "Out of memory", 1},
      {kErrScripting, kWindowed, 22, "ERROR:  Scripting Error:boom", "Scripting Error", 1},
      {kErrPrinter, kWindowed, 0, "ERROR:  Printer Error:boom", "none", 3},
      {kErrCommunication, kWindowed, 0, "ERROR:  Communication Error:boom", "none", 3},
      {27, kWindowed, 0, "ERROR:  Super Unknown:boom", "none", 3},
      {kErrOutOfMemory, custom.c_str(), 0, nullptr, "none", 3},
  };
  for (const Case& c : cases) {
    GameData data;
    FrameScript script;
    script.quitAt = 3;
    // Reports the error at the first frame only; quitAt of 3 lets a run the error does not end
    // reach its third frame.
    script.work = [&](int frame) {
      if (frame == 1) ElkReportError(c.code, "boom");
    };
    EXPECT_EQ(data.Run(c.options, &script), c.exitCode) << c.code;
    const std::string log = data.Log();
    if (c.logged) EXPECT_NE(log.find(std::string("\n") + c.logged), std::string::npos) << c.code << log;
    else EXPECT_EQ(log.find("ERROR:"), std::string::npos) << log;
    EXPECT_EQ(data.ReturnCode(), c.returnCode) << c.code;
    EXPECT_EQ(script.frames, c.frames) << c.code;
  }
}

TEST(HeartlineBoot, APackWithoutACursorPictureEndsTheRunWithThatErrorsCode) {
  GameData data;
  // Deletes one cursor picture the shared data writes, so loading the cursors fails during
  // start-up.
  std::remove(data.harness.dir.File("common/arrow_highlight.tga").c_str());
  FrameScript script;
  const int code = data.Run(kWindowed, &script);
  EXPECT_GE(code, 1);
  EXPECT_LE(code, 22);
  EXPECT_EQ(script.frames, 0);  // no frame ran
  EXPECT_NE(data.Log().find("ERROR:  "), std::string::npos) << data.Log();
  // The return-code setting holds the name of the same error the exit code carries.
  EXPECT_EQ(data.ReturnCode(), ElkErrorName(code));
}

TEST(HeartlineBoot, AGameLogThatCannotBeWrittenIsNoEngineErrorAndWarnsOnce) {
  // A folder where the log would be: no file can be opened for appending.
  GameData data;
  // Writing a file inside "dating.log" is what makes it a folder.
  data.harness.dir.Write("dating.log/keep", "");
  FrameScript script;
  // Quiets standard-error logging so the expected warning does not print; the run is checked with
  // EXPECT, not ASSERT, so the next line always restores it.
  ElkSetLogToStderr(false);
  EXPECT_EQ(data.Run(kWindowed, &script), 0);
  ElkSetLogToStderr(true);
  EXPECT_EQ(script.frames, 1);
  // The game warned about the unwritable log, yet the run still reached its one frame and exited
  // with 0.
  EXPECT_TRUE(HeartlineLogWarned());
  EXPECT_EQ(data.ReturnCode(), "none");
}

TEST(HeartlineBoot, TheDisplaySwitchChangesOnlyUseDirectDrawRestartsOnceAndEntersMainMenu) {
  struct Case {
    const char* before;  // "UseDirectDraw" in the file
    const char* after;
    int flagsAfter;
  };
  // Each case starts in one display engine, switches at frame 3, and expects the other engine's
  // window flags after the restart.
  for (const Case& c : {Case{"0", "1", 0x003}, Case{"1", "0", 0x442}}) {
    GameData data("HeartlineLog('startup.lua ran')\n");
    // The [Mine] section is one the game does not use; it must survive the options file being
    // written back.
    const std::string file =
        std::string("[Engine]\nUseDirectDraw=") + c.before + "\n[Startup]\nSkipCredits=1\n[Mine]\nKept=yes\n";
    std::vector<std::string> rooms;
    std::vector<int> flags;
    int frame = 0;
    // A bare hook, unlike FrameScript, so the run ends only when the work below asks for it.
    class Hook : public CxMainLoopHook {
    public:
      std::function<void()> work;
      void OnMainLoop() override { work(); }
    } hook;
    {
      CurrentFolder here(data.harness.dir.Path());
      // What the command line sets (--set, --data) holds for the run only.
      const std::string dataDir = data.harness.dir.Path();
      CHeartlineApp app(data.harness.WriteOptions(file).c_str(), [dataDir](CxOptions& o) {
        o.SetString("Options", "RunOnly", "1");
        o.SetString("Startup", "InstallPath", dataDir.c_str());
      });
      hook.work = [&] {
        ++frame;
        // Returns at once so nothing else is checked on the frame that asked for the restart.
        if (frame == 3) {
          app.SwitchDisplayEngine();
          return;
        }
        // Once the second window exists, records the room and flags of the first frame that has a
        // room, a single time, then ends the run.
        if (data.harness.window.CreateCount() == 2 && app.GetCurrentRoom() && rooms.empty()) {
          rooms.push_back(app.GetCurrentRoom()->GetName().c_str());
          flags.push_back(app.GetWindowFlags());
          app.RequestQuit();
        }
      };
      EXPECT_EQ(app.Main({"heartline"}), 0) << c.before;
    }
    // Two windows: the first start and exactly one restart.
    EXPECT_EQ(data.harness.window.CreateCount(), 2) << c.before;
    EXPECT_EQ(rooms, std::vector<std::string>{"MainMenu"}) << c.before;
    EXPECT_EQ(flags, std::vector<int>{c.flagsAfter}) << c.before;
    // The start-up script ran once, although the display restarted.
    EXPECT_EQ(CountOf(data.Log(), "startup.lua ran"), 1) << c.before;
    const std::string written = data.harness.dir.Read("options.ini");
    // Settings given only for this run were not written back to the options file; the switched
    // UseDirectDraw and the unknown section were.
    EXPECT_EQ(written.find("RunOnly"), std::string::npos) << written;
    EXPECT_EQ(written.find("InstallPath"), std::string::npos) << written;
    EXPECT_NE(written.find(std::string("UseDirectDraw=") + c.after), std::string::npos) << written;
    EXPECT_NE(written.find("[Mine]\nKept=yes\n"), std::string::npos) << written;
  }
}

TEST(HeartlineBoot, AWindowNeedsADesktopOfAtLeast9Bits) {
  // An 8-bit desktop and a 9-bit one, each with its own harness and data.
  for (const int depth : {8, 9}) {
    AppHarness harness;
    NullWindow shallow(1024, 768, depth);
    CxWindowApp::SetWindowPort(&shallow);
    harness.dir.Write("startup.lua", "");
    // Frames count on across the restart.
    ASSERT_EQ(RunGameFrames(harness,
                            [&](CHeartlineApp& app, int frame) {
                              // Switches display engine at frame 2; the run starts with
                              // UseDirectDraw=1 and is kept going until frame 6.
                              if (frame == 2) app.SwitchDisplayEngine();
                              return frame < 6;
                            },
                            "[Engine]\nUseDirectDraw=1\n[Startup]\nSkipCredits=1\n"),
              0);
    // Only the 9-bit desktop gets a second window for the switch; at 8 bits the switch creates
    // none.
    EXPECT_EQ(shallow.CreateCount(), depth >= 9 ? 2 : 1) << depth;
    // Cleared before shallow is destroyed at the end of this pass, so no later code reaches a
    // destroyed object.
    CxWindowApp::SetWindowPort(nullptr);
  }
}
