#include "game/CHeartlineApp.h"

#include <gtest/gtest.h>

#include <string>

#include "app/CxMainLoopHook.h"
#include "core/CxFileSystem.h"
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
