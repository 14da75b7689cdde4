/*
 * Tests how the options store reads and writes comments in INI text. A ';' on a key line starts a
 * comment that stays with its variable and is written back after ten spaces, while comments on a
 * line of their own or after a section header are dropped. The parameterised test loads each case
 * from text, checks one looked-up value, applies an optional change and searches the saved text.
 * Two cases instead put the text in a config file under a mounted "<AppData>" and let the game's
 * profile store save everything. The remaining tests check that saving twice gives the same text,
 * that Close and destruction both write the file, that loading replaces earlier comments, and that
 * a failed save is reported.
 */
#include "game/C_Options.h"

#include <gtest/gtest.h>

#include <string>

#include "core/CxFileSystem.h"
#include "game/CDatingGame.h"
#include "support/TestSupport.h"

namespace {

// Hands the loader the string's bytes and their length; every case here loads from memory this
// way, not from a file.
void FromText(C_Options& options, const std::string& text) { options.LoadFromText(text.data(), text.size()); }

// Mounts "<AppData>" on a fresh folder for the test's life.
struct AppDataFolder {
  // The mount lasts exactly as long as this object: the constructor points "<AppData>" at the
  // temporary folder and the destructor removes it.
  AppDataFolder() { ElkNewFileSystem("<AppData>", dir.Path().c_str()); }
  ~AppDataFolder() { ElkRemoveFileSystem("<AppData>"); }
  // Members are built before the constructor body runs and destroyed after the destructor body, so
  // the folder exists for the whole time it is mounted.
  TempDir dir;
};

}  // namespace

// Each case: a file; a query and its value; optionally one change; then the
// lines the written file must hold (and lines it must not).
struct CommentCase {
  const char* name;
  const char* file;
  const char* section;
  const char* key;
  const char* value;  // nullptr: the key must be missing
  // Optional edit applied after the lookup and before saving; nullptr saves the text as it was
  // loaded.
  void (*change)(C_Options&);
  bool throughSaveAll;  // written by the profile store's Save all instead
  const char* written;  // a fragment the written text holds
  const char* absent;   // a fragment it must not hold (nullptr: none)
};

class OptionsComments : public testing::TestWithParam<CommentCase> {};

// Order matters: the lookup checks what was read before the change alters it, and SavedText is
// taken after the change. With throughSaveAll the in-memory text is replaced by what SaveAll wrote
// to config.ini, and player 3's total score is set first so the profile store's own keys can be
// seen in that file.
TEST_P(OptionsComments, ReadAndWrittenAsDesigned) {
  const CommentCase& c = GetParam();
  C_Options options;
  FromText(options, c.file);
  CxOptionVariable* variable = options.FindVariable(c.section, c.key);
  if (c.value) {
    ASSERT_NE(variable, nullptr);
    EXPECT_STREQ(variable->m_value.c_str(), c.value);
  } else {
    EXPECT_EQ(variable, nullptr);
  }
  if (c.change) c.change(options);
  std::string text = options.SavedText();
  if (c.throughSaveAll) {
    AppDataFolder folder;
    folder.dir.Write("config.ini", c.file);
    CDatingGame game;
    game.LoadProfiles();
    game.Profile(3).totalScore = 1234;
    ASSERT_EQ(game.SaveAll(), 0);
    text = folder.dir.Read("config.ini");
    EXPECT_NE(text.find("TotalScore=1234\n"), std::string::npos);
  }
  EXPECT_NE(text.find(c.written), std::string::npos) << text;
  if (c.absent) {
    EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
  }
}

// Example from the first case: "GlobalSfxVolume=80 ;loud" reads as "80", so the space before ';'
// is not part of the value, and writing the same number back gives "80", ten spaces, then ";loud".
// Without a comment, key and value keep their spaces (" x = y "), a section name is the whole
// bracket line, and carriage returns are gone after saving.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsComments,
    testing::Values(
        CommentCase{"CommentAfterValueReadsTheNumber", "[GLOBAL]\nGlobalSfxVolume=80 ;loud\n", "GLOBAL",
                    "GlobalSfxVolume", "80",
                    [](C_Options& o) { o.SetInt("GLOBAL", "GlobalSfxVolume", o.GetInt("GLOBAL", "GlobalSfxVolume", 0)); },
                    false, "GlobalSfxVolume=80          ;loud\n", nullptr},
        CommentCase{"CommentInsideValue", "[S]\na=b;c\n", "S", "a", "b", nullptr, false, "a=b          ;c\n", nullptr},
        CommentCase{"KeyAndValueKeepTheirSpaces", "[S]\n x = y \n", "S", " x ", " y ", nullptr, false, "\n x = y \n",
                    nullptr},
        CommentCase{"CommentOnlyLineDropped", "[S]\n; a note\nk=v\n", "S", "k", "v", nullptr, false, "[S]\nk=v\n",
                    "a note"},
        CommentCase{"EmptyCommentKept", "[S]\nk=v;\n", "S", "k", "v", nullptr, false, "k=v          ;\n", nullptr},
        CommentCase{"SectionNamedByTheWholeLine", "[S] notes\nk=v\n", "[S] notes", "k", "v", nullptr, false,
                    "[S] notes\nk=v\n", nullptr},
        CommentCase{"CommentOfASectionLineDropped", "[S];about S\nk=v\n", "S", "k", "v", nullptr, false, "[S]\nk=v\n",
                    "about S"},
        CommentCase{"CommentFollowsItsVariableWhenItChanges", "[S]\nk=1 ;one\nj=2\n", "S", "k", "1",
                    [](C_Options& o) { o.SetString("S", "k", "7"); }, false, "k=7          ;one\nj=2\n", nullptr},
        CommentCase{"RemovedKeyTakesItsComment", "[S]\nk=1 ;one\nj=2\n", "S", "k", "1",
                    [](C_Options& o) { o.RemoveKey("S", "k"); }, false, "[S]\nj=2\n", ";one"},
        CommentCase{"CarriageReturnsEndLines", "[S]\r\nk=1 ;one\r\nj=2\r\n", "S", "j", "2", nullptr, false,
                    "k=1          ;one\nj=2\n", "\r"},
        CommentCase{"UnknownSectionAndKeySurviveSaveAll",
                    "; my profiles\n[PLAYER_003]\nPlayerName=Ann\nFavouriteColour=red ;mine\n\n[Mods]\nSkin=blue\n",
                    "PLAYER_003", "FavouriteColour", "red", nullptr, true,
                    "[PLAYER_003]\nPlayerName=Ann\nFavouriteColour=red          ;mine\nLastMap=1\n", nullptr},
        CommentCase{"UnknownSectionKeptInItsPlaceBySaveAll", "[PLAYER_003]\nPlayerName=Ann\n\n[Mods]\nSkin=blue\n",
                    "Mods", "Skin", "blue", nullptr, true, "FinishedMatchTutorial=0\n\n[Mods]\nSkin=blue\n\n[PLAYER_000]\n",
                    nullptr}),
    [](const testing::TestParamInfo<CommentCase>& info) { return info.param.name; });

// The four inputs cover a value with a comment, an empty value, tabs and a second ';' inside the
// comment, and spaces around key and value; each is saved, reloaded from its own output and saved
// again.
TEST(OptionsComments, SavingTwiceGivesTheSameText) {
  // Save writes ten spaces before a comment: read back they must not become
  // part of the value, or every save would widen the line by ten more.
  for (const char* file : {"[S]\na=b ;c\n", "[S]\na=   ;c\n", "[S]\na=b\t \t;c;d\n", "[S]\n a = b ;c\n"}) {
    C_Options first;
    FromText(first, file);
    const std::string once = first.SavedText();
    C_Options second;
    FromText(second, once);
    EXPECT_EQ(second.SavedText(), once) << file;
  }
}

// Two passes on the same file: the first writes "2" through Close, the second writes "3" only when
// the object leaves its scope, and both times the comment from the file must follow the value
// after ten spaces.
TEST(OptionsComments, WrittenToItsFileWithCommentsByCloseAndByDestruction) {
  TempDir dir;
  const std::string path = dir.Write("store.ini", "[S]\nk=1 ;keep me\n");
  for (const bool destroy : {false, true}) {
    {
      C_Options options;
      ASSERT_EQ(options.Load(path.c_str()), 0);
      options.SetString("S", "k", destroy ? "3" : "2");
      if (!destroy) options.Close();
    }
    EXPECT_EQ(dir.Read("store.ini"), std::string("[S]\nk=") + (destroy ? "3" : "2") + "          ;keep me\n") << destroy;
  }
}

// CommentCount must drop to zero both when new text replaces text that had comments and when the
// section holding the last comment is removed.
TEST(OptionsComments, LoadingAnotherFileForgetsTheCommentsOfTheFirst) {
  C_Options options;
  FromText(options, "[S]\na=1 ;x\nb=2 ;y\n");
  EXPECT_EQ(options.CommentCount(), 2);
  FromText(options, "[T]\nc=3\n");
  EXPECT_EQ(options.CommentCount(), 0);
  EXPECT_EQ(options.SavedText(), "[T]\nc=3\n");
  options.RemoveSection("T");
  FromText(options, "[S]\na=1 ;x\n");
  options.RemoveSection("S");
  EXPECT_EQ(options.CommentCount(), 0);
}

// The recorder is built before the options so it already exists when Save reports. The target
// folder was never created, so the save fails; it must leave the store dirty and produce exactly
// one report naming the path.
TEST(OptionsComments, AFailedSaveIsReportedWithThePathAndStaysDirty) {
  TempDir dir;
  ErrorRecorder errors(true);
  C_Options options;
  options.SetFilePath((dir.Path() + "missing-folder/store.ini").c_str());
  options.SetString("S", "k", "v");
  EXPECT_NE(options.Save(), 0);
  EXPECT_TRUE(options.IsDirty());
  ASSERT_EQ(errors.Reports().size(), 1u);
  EXPECT_NE(errors.Reports()[0].text.find("missing-folder/store.ini"), std::string::npos);
  // Leaves the store clean before it is destroyed; the earlier test shows that destroying a
  // changed store writes its file.
  options.MarkClean();
}
