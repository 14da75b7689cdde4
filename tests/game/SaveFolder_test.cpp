// The real executable and the player's save folder: a first run makes it
// and writes the first store, a later run keeps what the player added, and
// a folder that cannot be made ends the run with exit code 11.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameFixtures.h"
#include "game/RunHeartline.h"
#include "support/TestSupport.h"

namespace {

// Runs heartline headless for a few frames with the user's data folder at
// dataHome; its standard error lands in errors.
int RunWithDataHome(const std::string& dataHome, const TempDir& home, std::string* errors) {
  return RunHeartline({"--headless", "--frames", "5", "--fixed-step", "16", "--data", HEARTLINE_CONTENT_DIR, "--options",
                       home.File("Heartline.ini")},
                      home, errors, {"XDG_DATA_HOME=" + dataHome});
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

}  // namespace

TEST(SaveFolder, AFirstRunWritesTheFirstStoreAndALaterRunKeepsThePlayersEdits) {
  TempDir home;
  TempDir dataHome;
  std::string errors;
  ASSERT_EQ(RunWithDataHome(dataHome.Path(), home, &errors), 0) << errors;
  const std::string folder = "Brightwell/Heartline/";
  EXPECT_EQ(dataHome.Read(folder + "config.ini"), FirstSaveGolden());
  EXPECT_EQ(FileMode(dataHome.File("Brightwell")), 0700);
  EXPECT_EQ(FileMode(dataHome.File(folder)), 0700);
  EXPECT_EQ(Entries(dataHome.File(folder)), std::vector<std::string>{"config.ini"});  // no temporary left

  // The player edits the file by hand.
  std::string edited = "; kept by hand\n" + dataHome.Read(folder + "config.ini");
  edited.replace(edited.find("PlayerName=\n"), 12, "PlayerName=Zed ;me\n");
  edited += "\n[Mods]\nSkin=blue ;my skin\n";
  dataHome.Write(folder + "config.ini", edited);
  ASSERT_EQ(RunWithDataHome(dataHome.Path(), home, &errors), 0) << errors;
  const std::string text = dataHome.Read(folder + "config.ini");
  EXPECT_EQ(text.rfind("[PLAYER_000]\nPlayerName=Zed          ;me\nLastMap=1\n", 0), 0u) << text.substr(0, 100);
  EXPECT_NE(text.find("\n[GLOBAL]\nGlobalSfxVolume=100\nGlobalMusicVolume=12\nGlobalCurrentPlayer=0\n\n[Mods]\n"
                      "Skin=blue          ;my skin\n"),
            std::string::npos)
      << text;
}

TEST(SaveFolder, AFolderThatCannotBeMadeGivesExitCode11AndAMessageNamingIt) {
  TempDir home;
  std::string errors;
  EXPECT_EQ(RunWithDataHome("/proc/", home, &errors), 11);
  EXPECT_NE(errors.find("Could not create the save folder /proc/Brightwell/: "), std::string::npos) << errors;
}
