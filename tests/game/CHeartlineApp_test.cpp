#include "game/CHeartlineApp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/CxMainLoopHook.h"
#include "core/CxFileSystem.h"
#include "media/CxMovieDriver.h"
#include "game/GameFixtures.h"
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

std::unique_ptr<CxMovieDriver> OpenNothing(const char*, int) { return nullptr; }
void InstallTestDriver() { ElkRegisterMovieDriver(".bik", &OpenNothing, 0); }

}  // namespace

TEST(HeartlineApp, MountsThePerUserFolderAsAppDataCreatingItWhenMissing) {
  for (const bool exists : {false, true}) {
    AppHarness harness;
    WriteGameData(harness.dir);  // every run loads them
    CurrentFolder here(harness.dir.Path());  // the game log lands there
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
    // What was written there stays, ahead of the profiles saved at shutdown.
    EXPECT_EQ(harness.dir.Read(folder + "config.ini").rfind("[Player0]\n\n[PLAYER_000]\n", 0), 0u) << exists;
  }
}

TEST(HeartlineApp, MovieDriversAreInstalledAgainAfterARestart) {
  // Shutting down unregisters every driver; the restarted run needs them too.
  AppHarness harness;
  WriteGameData(harness.dir);  // every run loads them
  CurrentFolder here(harness.dir.Path());  // the game log lands there
  RestartOnce hook;
  CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
  app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
  app.SetMovieDriverInstaller(&InstallTestDriver);
  EXPECT_EQ(app.Main({"heartline"}), 0);
  EXPECT_EQ(hook.canPlay, (std::vector<bool>{true, true}));
  EXPECT_FALSE(ElkHasMovieDriver("intro.bik"));  // and gone again after the last shutdown
}

namespace {

// Ends the run at its first frame.
class QuitAtOnce : public CxMainLoopHook {
public:
  void OnMainLoop() override { CxApp::Get()->RequestQuit(); }
};

// A run that ends (as an error box's "Quit" does) right after the save
// folder is mounted, before the profiles are read. With a run to quit after
// the first, the first restarts at once; the player's file is put in place
// just before the quitting run mounts the folder.
class QuitAfterTheMount : public CHeartlineApp, public CxMainLoopHook {
public:
  QuitAfterTheMount(const char* optionsFile, int quittingRun, std::string path, std::string bytes)
      : CHeartlineApp(optionsFile), m_quittingRun(quittingRun), m_path(std::move(path)), m_bytes(std::move(bytes)) {}
  CxFileSystem* NewFileSystem(const char* macro, const char* path) override {
    if (std::string(macro) != "<AppData>") return CHeartlineApp::NewFileSystem(macro, path);
    if (++m_runs == m_quittingRun) {
      std::ofstream(m_path, std::ios::binary) << m_bytes;
      CHeartlineApp::NewFileSystem(macro, path);
      throw CxTextException("DisplayAppError");
    }
    return CHeartlineApp::NewFileSystem(macro, path);
  }
  void OnMainLoop() override {
    if (m_runs < m_quittingRun) RequestRestart();
    RequestQuit();
  }

private:
  int m_quittingRun;
  int m_runs = 0;
  std::string m_path;
  std::string m_bytes;
};

}  // namespace

TEST(HeartlineApp, AFirstRunWritesTheFirstSaveLayoutIntoFoldersOfTheUserAlone) {
  AppHarness harness;
  WriteGameData(harness.dir);  // every run loads them
  CurrentFolder here(harness.dir.Path());  // the game log lands there
  QuitAtOnce hook;
  {
    CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
    app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
    EXPECT_EQ(app.Main({"heartline"}), 0);
  }
  EXPECT_EQ(harness.dir.Read("data/Brightwell/Heartline/config.ini"), FirstSaveGolden());
  for (const char* folder : {"data/", "data/Brightwell/", "data/Brightwell/Heartline/"})
    EXPECT_EQ(FileMode(harness.dir.File(folder)), 0700) << folder;
  EXPECT_EQ(harness.system.MadeDirectories().size(), 3u);
}

TEST(HeartlineApp, ProfilesAreLoadedAtStartAndSavedAtShutdownKeepingWhatTheGameDoesNotKnow) {
  AppHarness harness;
  WriteGameData(harness.dir);  // every run loads them
  CurrentFolder here(harness.dir.Path());  // the game log lands there
  harness.dir.Write("data/Brightwell/Heartline/config.ini",
                    "; my notes\n[PLAYER_002]\nPlayerName=Zed ;me\nTotalScore=300\n\n[Mods]\nSkin=blue ;why\n"
                    "[GLOBAL]\nGlobalCurrentPlayer=2\n");
  QuitAtOnce hook;
  CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
  app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
  EXPECT_EQ(app.Main({"heartline"}), 0);
  EXPECT_EQ(app.GetGame().GetCurrentPlayer(), 2);
  EXPECT_STREQ(app.GetGame().Profile(2).name.c_str(), "Zed");
  const std::string text = harness.dir.Read("data/Brightwell/Heartline/config.ini");
  EXPECT_EQ(text.rfind("[PLAYER_002]\nPlayerName=Zed          ;me\nTotalScore=300\nLastMap=1\n", 0), 0u) << text;
  EXPECT_NE(text.find("\n[Mods]\nSkin=blue          ;why\n\n[GLOBAL]\nGlobalCurrentPlayer=2\n"), std::string::npos);
}

TEST(HeartlineApp, ASaveFolderThatCannotBeMadeEndsTheRunWithCode11NamingIt) {
  AppHarness harness;
  WriteGameData(harness.dir);  // every run loads them
  CurrentFolder here(harness.dir.Path());  // the game log lands there
  LogCapture log;
  QuitAtOnce hook;
  harness.system.SetMakeDirectoryFailure("Read-only file system");
  {
    CHeartlineApp app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str());
    app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
    EXPECT_EQ(app.Main({"heartline"}), 11);
    EXPECT_FALSE(app.GetGame().IsLoaded());
  }
  EXPECT_TRUE(log.Contains("Could not create the save folder " + harness.dir.Path() + "data/: Read-only file system"));
  EXPECT_FALSE(ElkFsFileExists((harness.dir.Path() + "config.ini").c_str()));
  EXPECT_EQ(FileMode(harness.dir.File("data/")), -1);
}

TEST(HeartlineApp, ARunEndedBeforeTheProfilesWereReadNeverWritesOverThem) {
  // The first run, and a restarted run after one that read and saved them.
  for (const int quittingRun : {1, 2}) {
    AppHarness harness;
    WriteGameData(harness.dir);  // every run loads them
    CurrentFolder here(harness.dir.Path());  // the game log lands there
    const std::string mine = "[PLAYER_000]\nPlayerName=Mine\nTotalScore=777\n";
    harness.dir.Write("data/Brightwell/Heartline/probe.txt", "");
    {
      QuitAfterTheMount app(harness.WriteOptions("[Engine]\nUseDirectDraw=0\n").c_str(), quittingRun,
                            harness.dir.File("data/Brightwell/Heartline/config.ini"), mine);
      app.SetString("Startup", "InstallPath", harness.dir.Path().c_str());
      app.Main({"heartline"});
      EXPECT_FALSE(app.GetGame().IsLoaded()) << quittingRun;
    }
    EXPECT_EQ(harness.dir.Read("data/Brightwell/Heartline/config.ini"), mine) << quittingRun;
  }
}
