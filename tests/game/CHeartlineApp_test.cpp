#include "game/CHeartlineApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxMainLoopHook.h"
#include "core/CxFileSystem.h"
#include "media/CxMovieDriver.h"
#include "support/AppHarness.h"

namespace {

// Saves a file under "<AppData>" during the first frame, then ends the run.
class SaveToAppData : public CxMainLoopHook {
public:
  void OnMainLoop() override {
    if (done) return;
    done = true;
    if (CxFileHandle* file = ElkFsOpen("<AppData>config.ini", CBF_BINARY | CBF_WRITE | CBF_CREATE)) {
      written = ElkFsWrite(file, "[Player0]\n", 10) == 0;
      ElkFsClose(file);
    }
    sawProbe = ElkFsFileExists("<AppData>probe.txt");
    CxApp::Get()->RequestQuit();
  }
  bool done = false;
  bool written = false;
  bool sawProbe = false;
};

// Notes whether a ".bik" movie could be opened, then restarts once and
// notes it again in the restarted run.
class RestartOnce : public CxMainLoopHook {
public:
  void OnMainLoop() override {
    if (canPlay.size() >= 2) return;
    canPlay.push_back(ElkHasMovieDriver("intro.bik"));
    if (canPlay.size() == 1) CxApp::Get()->RequestRestart();
    CxApp::Get()->RequestQuit();
  }
  std::vector<bool> canPlay;
};

CxMovieDriver* OpenNothing(const char*, int) { return nullptr; }
void InstallTestDriver() { ElkRegisterMovieDriver(".bik", &OpenNothing, 0); }

}  // namespace

TEST(HeartlineApp, MountsThePerUserFolderAsAppDataCreatingItWhenMissing) {
  for (const bool exists : {false, true}) {
    AppHarness harness;
    LogCapture log;
    const std::string folder = "data/Brightwell/Heartline/";
    if (exists) harness.dir.Write(folder + "probe.txt", "here");
    SaveToAppData hook;
    {
      CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
      app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
      EXPECT_EQ(app.Main({"heartline"}), 0);
    }
    EXPECT_TRUE(hook.written) << exists;
    EXPECT_EQ(hook.sawProbe, exists);
    EXPECT_EQ(harness.dir.Read(folder + "config.ini"), "[Player0]\n") << exists;
  }
}

TEST(HeartlineApp, MovieDriversAreInstalledAgainAfterARestart) {
  // Shutting down unregisters every driver; the restarted run needs them too.
  AppHarness harness;
  RestartOnce hook;
  CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
  app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
  app.SetMovieDriverInstaller(&InstallTestDriver);
  EXPECT_EQ(app.Main({"heartline"}), 0);
  EXPECT_EQ(hook.canPlay, (std::vector<bool>{true, true}));
  EXPECT_FALSE(ElkHasMovieDriver("intro.bik"));  // and gone again after the last shutdown
}
