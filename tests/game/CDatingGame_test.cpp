/*
 * Checks the profile store of CDatingGame against a fresh folder mounted as "<AppData>" for each
 * test. The cases cover the first save against a golden file, load-and-save round trips, key order
 * in an existing file, reads and writes while the store is not open, named sections, operations on
 * one slot, names cut to whole UTF-8 characters, damaged files, clamped globals and the top-ten
 * insert. Describe turns every profile field into one string, so comparing two descriptions
 * compares all the fields and a failure shows which one differs. The parameterized cases state
 * their expected profile as changes applied to a default-constructed one.
 */
#include "game/CDatingGame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/CxFileSystem.h"
#include "core/CxPlainFile.h"
#include "support/TestSupport.h"

namespace {

// Mounts "<AppData>" on a fresh folder for the test's life.
struct AppDataFolder {
  // The TempDir member is built before this body runs, so its path already exists when it is
  // mounted; the destructor unmounts it before the folder goes away.
  AppDataFolder() { ElkNewFileSystem("<AppData>", dir.Path().c_str()); }
  ~AppDataFolder() { ElkRemoveFileSystem("<AppData>"); }
  TempDir dir;
};

std::string ReadFixture(const std::string& name) {
  // A missing fixture reads as an empty string, which the golden test rejects with ASSERT_FALSE
  // before comparing.
  std::ifstream in(std::string(HEARTLINE_TEST_FIXTURES) + "/game/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every field, so that a mismatch shows which.
std::string Describe(const stPlayerProfile& p) {
  // Fields are written in a fixed order with separators, so two profiles give equal strings only
  // when every listed field matches.
  std::ostringstream out;
  out << "name=" << p.name.c_str() << " last=" << p.lastMap << "/" << p.lastLevel << " cur=" << p.curScore
      << " total=" << p.totalScore << " high=" << p.highMap << "/" << p.highLevel << " select=";
  for (int v : p.levelSelect) out << v << ",";
  out << " progress=";
  for (const auto& map : p.levelProgress)
    for (int v : map) out << v;
  out << " upgrades=";
  for (const stUpgradeSlot& u : p.upgrades)
    out << "(" << u.id << "," << u.map << "," << u.level << "," << u.lastId << "," << u.lastMap << "," << u.lastLevel
        << ")";
  out << " goodies=";
  for (const stGoodie& g : p.goodies) out << "(" << g.owned << "," << g.map << "," << g.level << ")";
  out << " upgradeLevel=" << p.upgradeLevel << " tutorial=" << p.finishedMatchTutorial;
  return out.str();
}

// A profile with every field away from its default.
void FillProfile(stPlayerProfile& p, int seed) {
  // The name holds a two-byte letter. Seed 0 gives "Plüyer0", seven characters, so it stays under
  // the nine-character cut that loading applies.
  p.name = CxString::Format("Pl\xC3\xBCyer%d", seed);
  p.lastMap = 2 + seed % 3;
  p.lastLevel = 3;
  p.curScore = 1200 + seed;
  p.totalScore = 98765 + seed;
  p.highMap = 4;
  p.highLevel = 7;
  // levelSelect becomes seed, seed+1, seed+2.
  for (int i = 0; i < 3; ++i) p.levelSelect[i] = i + seed;
  for (int m = 0; m < 5; ++m)
    for (int l = 0; l < 10; ++l) p.levelProgress[m][l] = (m + l + seed) % 4;
  // Slot i holds id i+2, map 1+i, level 2+i, last id i and last map and level 1.
  for (int i = 0; i < 5; ++i) p.upgrades[i] = stUpgradeSlot{i + 2, 1 + i, 2 + i, i, 1, 1};
  // Goodies with an even index are owned, and each records map i+1 and level i+2.
  for (int i = 0; i < 6; ++i) p.goodies[i] = stGoodie{i % 2 == 0, i + 1, i + 2};
  p.upgradeLevel = 3;
  p.finishedMatchTutorial = true;
}

}  // namespace

TEST(DatingGame, TheFirstSaveIntoAnEmptyFolderIsTheGoldenLayout) {
  AppDataFolder folder;
  CDatingGame game;
  // 9 is the result for a missing file, and the store still counts as loaded.
  EXPECT_EQ(game.LoadProfiles(), 9);  // no file yet, and nothing reported
  EXPECT_TRUE(game.IsLoaded());
  ASSERT_EQ(game.SaveAll(), 0);
  const std::string golden = ReadFixture("first_save_config.ini");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(folder.dir.Read("config.ini"), golden);
}

TEST(DatingGame, AStoreWrittenByTheGameLoadsAndSavesBackByteForByte) {
  AppDataFolder folder;
  CDatingGame writer;
  writer.LoadProfiles();
  // Only slots 0, 3, 6 and 9 are filled; the rest keep their defaults and must round-trip as
  // defaults too.
  for (int slot = 0; slot < CDatingGame::kPlayerCount; slot += 3) FillProfile(writer.Profile(slot), slot);
  writer.SetCurrentPlayer(6);
  writer.SetSfxVolume(90);
  writer.SetMusicVolume(33);
  ASSERT_EQ(writer.SaveAll(), 0);
  const std::string written = folder.dir.Read("config.ini");

  CDatingGame reader;
  EXPECT_EQ(reader.LoadProfiles(), 0);
  for (int slot = 0; slot < CDatingGame::kPlayerCount; ++slot)
    EXPECT_EQ(Describe(reader.Profile(slot)), Describe(writer.Profile(slot))) << slot;
  EXPECT_EQ(reader.GetCurrentPlayer(), 6);
  EXPECT_EQ(reader.GetSfxVolume(), 90);
  EXPECT_EQ(reader.GetMusicVolume(), 33);
  ASSERT_EQ(reader.SaveAll(), 0);
  // The second save must match the first byte for byte, so nothing is lost or reordered by reading
  // the file back.
  EXPECT_EQ(folder.dir.Read("config.ini"), written);
}

TEST(DatingGame, AnExistingFileKeepsItsOrderAndGetsNewKeysAppended) {
  AppDataFolder folder;
  // The file has GLOBAL before PLAYER_001, and each section lacks most of its keys.
  folder.dir.Write("config.ini", "[GLOBAL]\nGlobalCurrentPlayer=2\nGlobalSfxVolume=7\n\n[PLAYER_001]\nHighMap=3\n");
  CDatingGame game;
  game.LoadProfiles();
  ASSERT_EQ(game.SaveAll(), 0);
  const std::string text = folder.dir.Read("config.ini");
  // rfind with position 0 tests for a prefix. The existing keys keep their places, the missing
  // ones follow within the same section (GlobalMusicVolume=12 after the two given globals), and
  // sections absent from the file, such as PLAYER_000, come later.
  EXPECT_EQ(text.rfind("[GLOBAL]\nGlobalCurrentPlayer=2\nGlobalSfxVolume=7\nGlobalMusicVolume=12\n\n[PLAYER_001]\nHighMap=3\n"
                       "PlayerName=\nLastMap=1\n",
                       0),
            0u)
      << text.substr(0, 200);
  EXPECT_NE(text.find("\n[PLAYER_000]\n"), std::string::npos);
}

TEST(DatingGame, ReadsAndWritesDoNothingWhileTheStoreIsNotOpen) {
  AppDataFolder folder;
  folder.dir.Write("config.ini", "[PLAYER_000]\nPlayerName=Ann\n");
  CDatingGame game;
  // Neither LoadProfiles nor Open has been called, so these reads leave slot 0 empty and the
  // writes below leave the file untouched.
  game.ReadAllPlayers();
  game.ReadGlobals();
  EXPECT_TRUE(game.Profile(0).name.IsEmpty());
  game.Profile(0).name = "Bea";
  game.WriteAllPlayers();
  game.WriteGlobals();
  // Closing a store that was never opened still returns 0.
  EXPECT_EQ(game.Close(), 0);
  EXPECT_EQ(folder.dir.Read("config.ini"), "[PLAYER_000]\nPlayerName=Ann\n");
  EXPECT_FALSE(game.IsOpen());
}

TEST(DatingGame, SectionAndSlotFormsReadAndWriteTheNamedSection) {
  AppDataFolder folder;
  folder.dir.Write("config.ini", "[Backup]\nPlayerName=Cid\nTotalScore=44\n");
  CDatingGame game;
  // Open without LoadProfiles makes the per-section calls usable without reading every slot.
  ASSERT_EQ(game.Open(), 0);
  // Reads the section named "Backup" into slot 4, and WritePlayer(4) then writes it under
  // "[PLAYER_004]".
  game.ReadPlayer("Backup", 4);
  EXPECT_STREQ(game.Profile(4).name.c_str(), "Cid");
  EXPECT_EQ(game.Profile(4).totalScore, 44);
  game.WritePlayer(4);
  game.ReadPlayer(11);  // no such slot: nothing happens
  // A named section with slot -1 writes nothing, so "Elsewhere" never appears in the file.
  game.WritePlayer("Elsewhere", -1);
  EXPECT_EQ(game.Close(), 0);
  const std::string text = folder.dir.Read("config.ini");
  EXPECT_NE(text.find("[PLAYER_004]\nPlayerName=Cid\n"), std::string::npos);
  EXPECT_EQ(text.find("Elsewhere"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Profile operations on slot 0

struct OperationCase {
  const char* name;
  // The file is written before LoadProfiles, so act sees the loaded profiles.
  const char* store;  // config.ini before the start-up load; nullptr: none
  void (*act)(CDatingGame&);
  // Receives a default-constructed profile and makes it into the one slot 0 must equal after act.
  void (*expect)(stPlayerProfile&);  // changes the default profile into the expected one
};

class ProfileOperations : public testing::TestWithParam<OperationCase> {};

TEST_P(ProfileOperations, ChangeTheSlotAsDesigned) {
  const OperationCase& c = GetParam();
  AppDataFolder folder;
  if (c.store) folder.dir.Write("config.ini", c.store);
  CDatingGame game;
  game.LoadProfiles();
  c.act(game);
  // The defaults come from the profile's own construction, so "changes nothing" cases pass an
  // empty expect.
  stPlayerProfile expected;
  c.expect(expected);
  EXPECT_EQ(Describe(game.Profile(0)), Describe(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileOperations,
    testing::Values(
        OperationCase{"ResetSlotGivesEveryDefault", nullptr,
                      [](CDatingGame& g) {
                        FillProfile(g.Profile(0), 1);
                        // After the reset, slot 0 must equal a default-constructed profile in
                        // every field.
                        g.ResetSlot(0);
                      },
                      [](stPlayerProfile&) {}},
        OperationCase{"ResetOfAnotherSlotLeavesThisOne", nullptr,
                      [](CDatingGame& g) {
                        FillProfile(g.Profile(0), 1);
                        g.ResetSlot(1);
                        // Slots 10 and -1 are out of range, so these resets and the one of slot 1
                        // leave slot 0 as filled.
                        g.ResetSlot(10);
                        g.ResetSlot(-1);
                      },
                      [](stPlayerProfile& p) { FillProfile(p, 1); }},
        OperationCase{"SecondTierWithoutItsFirstChangesNothing", nullptr,
                      [](CDatingGame& g) { g.RecordUpgrade(0, 1, 2, 3); }, [](stPlayerProfile&) {}},
        OperationCase{"SecondTierReplacesItsFirstInTheSameSlot", nullptr,
                      [](CDatingGame& g) {
                        // Arguments are slot, upgrade id, map and level. Upgrade 1 takes over slot
                        // 0 from upgrade 0 and keeps 0, map 1 and level 4 as the last id, map and
                        // level: {1, 2, 6, 0, 1, 4}.
                        g.RecordUpgrade(0, 0, 1, 4);
                        g.RecordUpgrade(0, 1, 2, 6);
                      },
                      [](stPlayerProfile& p) { p.upgrades[0] = stUpgradeSlot{1, 2, 6, 0, 1, 4}; }},
        OperationCase{"EachTierPairKeepsItsSlot", nullptr,
                      [](CDatingGame& g) {
                        // Upgrades 2 and 4 take slots 0 and 1. Then 5 replaces 4 in slot 1 and 3
                        // replaces 2 in slot 0, each keeping the replaced id with its map and
                        // level.
                        g.RecordUpgrade(0, 2, 1, 1);
                        g.RecordUpgrade(0, 4, 1, 2);
                        g.RecordUpgrade(0, 5, 2, 2);
                        g.RecordUpgrade(0, 3, 3, 3);
                      },
                      [](stPlayerProfile& p) {
                        p.upgrades[0] = stUpgradeSlot{3, 3, 3, 2, 1, 1};
                        p.upgrades[1] = stUpgradeSlot{5, 2, 2, 4, 1, 2};
                      }},
        OperationCase{"ASixthFirstTierChangesNothing", nullptr,
                      [](CDatingGame& g) {
                        // Each call uses map u and level u+1. The first five fill the five slots
                        // in call order, and the sixth, 8, gets no slot.
                        for (int u : {0, 2, 4, 6, 7, 8}) g.RecordUpgrade(0, u, u, u + 1);
                      },
                      [](stPlayerProfile& p) {
                        int i = 0;
                        // A slot filled without replacing anything has last id -1 and last map and
                        // level 0.
                        for (int u : {0, 2, 4, 6, 7}) p.upgrades[i++] = stUpgradeSlot{u, u, u + 1, -1, 0, 0};
                      }},
        OperationCase{"GoodieSixChangesNothing", nullptr,
                      [](CDatingGame& g) {
                        g.RecordGoodie(0, 6, 1, 1);
                        // Goodie indices run from 0 to 5, so 6 and -1 are both ignored.
                        g.RecordGoodie(0, -1, 1, 1);
                      },
                      [](stPlayerProfile&) {}},
        OperationCase{"GoodieFiveIsKeptWithWhereItWasWon", nullptr, [](CDatingGame& g) { g.RecordGoodie(0, 5, 3, 9); },
                      [](stPlayerProfile& p) { p.goodies[5] = stGoodie{true, 3, 9}; }},
        OperationCase{"ATwelveLetterNameReadsAsNine", "[PLAYER_000]\nPlayerName=Bartholomews\n",
                      [](CDatingGame&) {}, [](stPlayerProfile& p) { p.name = "Bartholom"; }},
        OperationCase{"TenUmlautsReadAsNineWholeCharacters",
                      "[PLAYER_000]\nPlayerName=\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC"
                      "\xC3\xBC\n",
                      [](CDatingGame&) {},
                      [](stPlayerProfile& p) {
                        // Ten two-byte letters cut to nine characters, which is 18 bytes, never a
                        // split letter.
                        p.name = "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";
                      }},
        OperationCase{"NineCharactersOfMixedWidthsStayWhole",
                      "[PLAYER_000]\nPlayerName=a\xE2\x82\xAC" "b\xF0\x9F\x92\x95" "cdefgh\n", [](CDatingGame&) {},
                      [](stPlayerProfile& p) { p.name = "a\xE2\x82\xAC" "b\xF0\x9F\x92\x95" "cdefg"; }}),
    [](const testing::TestParamInfo<OperationCase>& info) { return info.param.name; });

TEST(DatingGame, CutNamesAreAlwaysWholeUtf8) {
  // A byte limit would store the first byte of a two-byte letter.
  for (int limit = 0; limit <= 12; ++limit) {
    // The text is ü (2 bytes), a, € (3 bytes), 💕 (4 bytes), then plain letters. CutCharacters
    // counts characters, while CutBytes keeps only whole characters within the byte limit. For
    // example, a limit of 5 gives "üa" (3 bytes), because € would bring it to 6.
    const CxString name = CDatingGame::CutCharacters("\xC3\xBC" "a\xE2\x82\xAC\xF0\x9F\x92\x95" "bcdefghij", limit);
    EXPECT_TRUE(ElkIsLegalUTF8(name.c_str(), static_cast<size_t>(name.Length()))) << limit;
    const CxString bytes = CDatingGame::CutBytes("\xC3\xBC" "a\xE2\x82\xAC\xF0\x9F\x92\x95" "bcdefghij", limit);
    EXPECT_TRUE(ElkIsLegalUTF8(bytes.c_str(), static_cast<size_t>(bytes.Length()))) << limit;
    // CutBytes may stop short of the limit but never goes past it.
    EXPECT_LE(bytes.Length(), limit);
  }
}

// ---------------------------------------------------------------------------
// Bad input: every readable key still loads

struct BadStoreCase {
  const char* name;
  std::string store;
};

class BadStores : public testing::TestWithParam<BadStoreCase> {};

TEST_P(BadStores, LoadEveryReadableKey) {
  AppDataFolder folder;
  folder.dir.Write("config.ini", GetParam().store);
  CDatingGame game;
  // 0 means the file was read, even when parts of it could not be.
  EXPECT_EQ(game.LoadProfiles(), 0);
  EXPECT_STREQ(game.Profile(2).name.c_str(), "Dee");
  EXPECT_EQ(game.Profile(2).totalScore, 5150);
  EXPECT_EQ(game.Profile(2).levelProgress[1][2], 3);
  EXPECT_EQ(game.GetMusicVolume(), 40);
  EXPECT_EQ(game.GetCurrentPlayer(), 2);
  // And the next save writes a store that loads the same.
  ASSERT_EQ(game.SaveAll(), 0);
  // A fresh object reads the file the damaged one was rewritten into.
  CDatingGame again;
  again.LoadProfiles();
  EXPECT_EQ(again.Profile(2).totalScore, 5150);
}

// The last line has no final newline.
const char kGoodLines[] = "[PLAYER_002]\nPlayerName=Dee\nTotalScore=5150\nLevelProg2_3=3\n[GLOBAL]\n"
                          "GlobalMusicVolume=40\nGlobalCurrentPlayer=2";

// The literal holds embedded NUL bytes. Its case builds the string with sizeof minus the
// terminator, so every NUL reaches the file.
const char kWithNuls[] = "[PLAYER_002]\nPlayerName=Dee\nCurScore=1\0\0\0zzz\nTotalScore=5150\nLevelProg2_3=3\n"
                         "[GLOBAL]\nGlobalMusicVolume=40\n\0\nGlobalCurrentPlayer=2\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStores,
    testing::Values(
        BadStoreCase{"NoFinalNewline", kGoodLines},
        BadStoreCase{"CrlfLineEnds", "[PLAYER_002]\r\nPlayerName=Dee\r\nTotalScore=5150\r\nLevelProg2_3=3\r\n[GLOBAL]\r\n"
                                     "GlobalMusicVolume=40\r\nGlobalCurrentPlayer=2\r\n"},
        BadStoreCase{"GarbageBetweenTheLines",
                     std::string("\x01\xFF\xFEgarbage\n=novalue\n[PLAYER_002]\nPlayerName=Dee\n\x80\x81\x82\n"
                                 "TotalScore=5150\nLevelProg2_3=3 junk\n[Other]\n;;;\n[[[\n") +
                         "[GLOBAL]\nGlobalMusicVolume=40\nGlobalCurrentPlayer=2\n"},
        BadStoreCase{"ATenMegabyteLine", std::string("[PLAYER_002]\nPlayerName=Dee\nJunk=") +
                                             std::string(10 * 1024 * 1024, 'x') +
                                             "\nTotalScore=5150\nLevelProg2_3=3\n[GLOBAL]\nGlobalMusicVolume=40\n"
                                             "GlobalCurrentPlayer=2\n"},
        BadStoreCase{"ATenMegabyteKey", std::string("[PLAYER_002]\nTotalScore=5150\nPlayerName=Dee\n") +
                                            std::string(10 * 1024 * 1024, 'k') +
                                            "=v\nLevelProg2_3=3\n[GLOBAL]\nGlobalMusicVolume=40\nGlobalCurrentPlayer=2\n"},
        BadStoreCase{"NulBytesInsideTheFile", std::string(kWithNuls, sizeof kWithNuls - 1)}),
    [](const testing::TestParamInfo<BadStoreCase>& info) { return info.param.name; });

TEST(DatingGame, OutOfRangeGlobalsAreKeptWithinTheirRanges) {
  // A hand-edited slot number would index past the ten profiles.
  AppDataFolder folder;
  folder.dir.Write("config.ini", "[GLOBAL]\nGlobalCurrentPlayer=42\nGlobalSfxVolume=900\nGlobalMusicVolume=-5\n");
  CDatingGame game;
  game.LoadProfiles();
  // A slot number of 42 falls back to 0 rather than to the highest slot, while the volumes are
  // clamped to 0 to 127: 900 becomes 127 and -5 becomes 0.
  EXPECT_EQ(game.GetCurrentPlayer(), 0);
  EXPECT_EQ(game.GetSfxVolume(), 127);
  EXPECT_EQ(game.GetMusicVolume(), 0);
  // Setting a negative slot also gives slot 0.
  game.SetCurrentPlayer(-1);
  EXPECT_EQ(game.GetCurrentPlayer(), 0);
}

// ---------------------------------------------------------------------------
// The top ten

namespace {

// Builds sections Score1, Score2 and so on in the given order, each with Name and Score, separated
// by a blank line.
std::string TopTenText(std::initializer_list<std::pair<const char*, int>> entries) {
  std::string text;
  int n = 1;
  for (const auto& [name, score] : entries) {
    if (n > 1) text += "\n";
    text += "[Score" + std::to_string(n++) + "]\nName=" + name + "\nScore=" + std::to_string(score) + "\n";
  }
  return text;
}

}  // namespace

struct TopTenCase {
  const char* name;
  const char* table;  // nullptr: no file and no folder
  int total;
  // The place is 1-based, so the check reads entries[place - 1].
  int place;                  // 1–10, or 0 for not entered
  const char* scores;         // the ten scores after the insert, or nullptr when the file must be unchanged
};

class TopTenInserts : public testing::TestWithParam<TopTenCase> {};

TEST_P(TopTenInserts, EnterTheTotalBeforeTheFirstLowerScore) {
  const TopTenCase& c = GetParam();
  AppDataFolder folder;
  // A room's folder mounted last: a bare name would land in it.
  TempDir room;
  // A second folder mounted under "<ActivityPath>"; the checks below prove the top ten is written
  // under the save folder and never here.
  ElkNewFileSystem("<ActivityPath>", room.Path().c_str());
  if (c.table) folder.dir.Write("Scripts/topTen.ini", c.table);
  CDatingGame game;
  game.LoadProfiles();
  game.Profile(1).name = "Newcomer";
  game.Profile(1).totalScore = c.total;
  // TopTenInsert returns the place the total was entered at, or 0.
  EXPECT_EQ(game.TopTenInsert(1), c.place);
  ElkRemoveFileSystem("<ActivityPath>");
  EXPECT_FALSE(ElkFileExists(room.File("topTen.ini").c_str()));
  EXPECT_FALSE(ElkFileExists(room.File("Scripts/topTen.ini").c_str()));
  // Cases with no expected scores must leave an existing table byte for byte, or create no file
  // when there was none.
  if (!c.scores) {
    if (c.table) {
      EXPECT_EQ(folder.dir.Read("Scripts/topTen.ini"), c.table);
    } else {
      EXPECT_FALSE(ElkFileExists(folder.dir.File("Scripts/topTen.ini").c_str()));
    }
    return;
  }
  stTopTenData entries[CDatingGame::kTopTenCount];
  ASSERT_EQ(game.ReadTopTen(entries), 0);
  std::string scores;
  for (const stTopTenData& e : entries) scores += std::to_string(e.score) + " ";
  EXPECT_EQ(scores, c.scores);
  EXPECT_STREQ(entries[c.place - 1].name.c_str(), "Newcomer");
  // A table made from nothing holds only the newcomer, so every other name is empty.
  if (!c.table) {
    for (int i = 1; i < CDatingGame::kTopTenCount; ++i) EXPECT_TRUE(entries[i].name.IsEmpty()) << i;
  }
}

// Ten entries in falling order, ending at 100, used by the first four cases.
const std::string kTable = TopTenText({{"Ann", 9000},
                                       {"Bea", 5000},
                                       {"Cid", 4000},
                                       {"Dee", 3000},
                                       {"Eve", 2500},
                                       {"Fay", 2000},
                                       {"Gus", 1500},
                                       {"Hal", 1000},
                                       {"Ivy", 500},
                                       {"Jon", 100}});

// A total of 5000 ties Bea in second place and goes after her, into third, while the last score,
// 100, drops off. A total of 101 takes tenth place, while 100 equals the tenth score and is not
// entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopTenInserts,
    testing::Values(
        TopTenCase{"EqualScoreGoesAfter", kTable.c_str(), 5000, 3, "9000 5000 5000 4000 3000 2500 2000 1500 1000 500 "},
        TopTenCase{"NewBestGoesFirstAndTheEleventhIsDropped", kTable.c_str(), 9999, 1,
                   "9999 9000 5000 4000 3000 2500 2000 1500 1000 500 "},
        TopTenCase{"AboveTheTenthOnly", kTable.c_str(), 101, 10, "9000 5000 4000 3000 2500 2000 1500 1000 500 101 "},
        TopTenCase{"EqualToTheTenthIsNotEntered", kTable.c_str(), 100, 0, nullptr},
        TopTenCase{"MissingFileAndFolderAreMadeUnderTheSaveFolder", nullptr, 700, 1, "700 0 0 0 0 0 0 0 0 0 "},
        TopTenCase{"AllZeroAndATotalOfZeroChangesNothing", "[Score1]\nName=\nScore=0\n", 0, 0, nullptr},
        TopTenCase{"NoFileAndATotalOfZeroMakesNoFile", nullptr, 0, 0, nullptr}),
    [](const testing::TestParamInfo<TopTenCase>& info) { return info.param.name; });
