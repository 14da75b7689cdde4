// What the floor reads when a level loads: every value of the level
// scripts with its default, the score tables, the goodies that count, the
// board's label, and level scripts that are wrong in every way a script can
// be; the level summary panel; the keys, pausing and the tutorial's events.

#include "game/floor/CGamePhase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxKeyCodes.h"
#include "game/CHeartlineApp.h"
#include "game/FloorFixture.h"
#include "game/floor/C_SelectScore.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "game/floor/FloorTypes.h"
#include "script/CxLuaEngine.h"
#include "support/TestSupport.h"

namespace {

using Floor = CGamePhase;

// Loads the level and hands the loaded floor to check; false: ran no check.
bool Loaded(FloorRun& run, const std::function<void(Floor& floor, CHeartlineApp& app)>& check, int map = 1,
            int level = 1) {
  // Returns whether check ran, not the run's exit code. The check runs on the first frame that has
  // a floor, and the run stops right after it.
  bool checked = false;
  run.Run(
      [&](Floor* floor, CHeartlineApp& app, int frame) {
        if (!floor) return frame < 100;
        check(*floor, app);
        checked = true;
        return false;
      },
      map, level);
  return checked;
}

TEST(FloorLoad, AnEmptyScriptGivesEveryDefault) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  // All three scripts the level reads are emptied, so every value comes from the floor's own
  // defaults.
  run.Write("Scripts/game1_1.lua", "-- nothing\n");
  run.Write("Scripts/selection1_1.lua", "-- nothing\n");
  run.Write("Scripts/basicSetting.lua", "-- nothing\n");
  ASSERT_TRUE(Loaded(run, [](Floor& floor, CHeartlineApp&) {
    const stLevelSettings& s = floor.GetSettings();
    EXPECT_FLOAT_EQ(s.hostSpeed[0], 200);
    EXPECT_FLOAT_EQ(s.hostSpeed[1], 200);
    EXPECT_FLOAT_EQ(s.hostSpeed[2], 200);
    EXPECT_FLOAT_EQ(s.currentHostSpeed, 200);
    EXPECT_EQ(s.map, 1);
    EXPECT_EQ(s.level, 2);
    EXPECT_FLOAT_EQ(s.roundTime, 100000);
    EXPECT_EQ(s.revealLevel, 1000);
    EXPECT_EQ(s.hostMaxQueue, 10);
    EXPECT_EQ(s.snackTime, 999999);
    EXPECT_EQ(s.snackCountdown, 999999);
    EXPECT_EQ(s.passScore, 1000);
    EXPECT_EQ(s.expertScore, 2000);
    EXPECT_FLOAT_EQ(s.maxChemistry, 1000);
    EXPECT_EQ(s.usePodium, 0);
    EXPECT_TRUE(s.foodFile.IsEmpty());
    EXPECT_TRUE(s.giftFile.IsEmpty());
    EXPECT_TRUE(s.drinkFile.IsEmpty());
    EXPECT_EQ(floor.GetTableCount(), 0);
    EXPECT_TRUE(floor.GetDaters().empty());
    EXPECT_TRUE(floor.GetGameList().empty());
    EXPECT_TRUE(floor.GetGameManager().GetQueue().empty());
    // The label shows the default level, 2.
    EXPECT_EQ(floor.GetBoard().GetLabel(), CxString("2"));
    EXPECT_EQ(floor.GetState(), Floor::kPanel);
    for (int e = 0; e < stScoreTables::Count; ++e) {  // no "Scripts/scoreData.ini": all 0
      EXPECT_EQ(floor.GetScoreTables().happy[e], 0);
      EXPECT_EQ(floor.GetScoreTables().score[e], 0);
      EXPECT_FLOAT_EQ(floor.GetScoreTables().chemistry[e], 0);
      EXPECT_FLOAT_EQ(floor.GetScoreTables().chemGrowth[e], 0);
    }
  }));
}

TEST(FloorLoad, TheScriptsAndTheScoreTablesAreRead) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  FloorLevel level;
  level.extraSetting = "revealLevel = 7, hostMaxQueue = 4, snackTime = 1234, maxChemistry = 500, usePodium = 1, "
                       "foodFile = 'GamePhase/food_t1.xni', giftFile = 'GamePhase/gift_t1.xni'";
  level.extraGlobals = "gameObject.gameList = { 2, 0, 5 } gameObject.gameQueue = { 4, 1 }\n";
  run.WriteLevel(level, SelectionScript(0, 0, 0));
  // Only the keys named here are set. Every other entry of the four tables stays 0, as GotGift
  // shows below.
  run.Write("Scripts/scoreData.ini", "[Happy]\nGotDrink=6000\n[Chemistry]\nGotFood=80.5\n[ChemGrowth]\nWaiting=0.25\n"
                                     "[Score]\nMakeMatch=200\nGameRight=150\n");
  ASSERT_TRUE(Loaded(run, [](Floor& floor, CHeartlineApp&) {
    const stLevelSettings& s = floor.GetSettings();
    EXPECT_FLOAT_EQ(s.hostSpeed[0], 210);
    EXPECT_FLOAT_EQ(s.hostSpeed[2], 300);
    EXPECT_FLOAT_EQ(s.roundTime, 6000);
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.revealLevel, 7);
    EXPECT_EQ(s.hostMaxQueue, 4);
    // snackTime from the script is read back through snackCountdown.
    EXPECT_EQ(s.snackCountdown, 1234);
    EXPECT_FLOAT_EQ(s.maxChemistry, 500);
    EXPECT_EQ(s.usePodium, 1);
    EXPECT_EQ(s.foodFile, CxString("GamePhase/food_t1.xni"));
    EXPECT_EQ(s.giftFile, CxString("GamePhase/gift_t1.xni"));
    EXPECT_EQ(s.drinkFile, CxString("GamePhase/drink_tea.xni"));
    EXPECT_EQ(floor.GetGameList(), (std::vector<int>{2, 0, 5}));
    EXPECT_EQ(floor.GetGameManager().GetQueue(), (std::vector<int>{4, 1}));
    const stScoreTables& t = floor.GetScoreTables();
    EXPECT_EQ(t.happy[stScoreTables::GotDrink], 6000);
    EXPECT_FLOAT_EQ(t.chemistry[stScoreTables::GotFood], 80.5f);
    EXPECT_FLOAT_EQ(t.chemGrowth[stScoreTables::Waiting], 0.25f);
    EXPECT_EQ(t.score[stScoreTables::MakeMatch], 200);
    EXPECT_EQ(t.score[stScoreTables::GameRight], 150);
    EXPECT_EQ(t.score[stScoreTables::GotGift], 0);
    // Tables, chairs and seats: the tables and chairs are the host's obstacles.
    ASSERT_EQ(floor.GetTableCount(), 3);
    // Two obstacles per table, the table's rectangle and then its chairs', so index 0 is table 0
    // and index 1 its chairs.
    EXPECT_EQ(floor.GetObstacles().size(), 6u);
    C_Table& table = *floor.GetTables()[0];
    // The z order falls as y grows: a table at y 250 gets 1043 - 250 = 793.
    EXPECT_EQ(table.GetZOrder(), static_cast<uint32_t>(1043 - 250));
    EXPECT_EQ(table.GetState(), 0);  // the venue
    EXPECT_EQ(table.GetMarks().GetState(), 0);
    EXPECT_EQ(floor.GetTables()[2]->GetMarks().GetState(), 2);
    const CxRect rect = table.GetTableRect();
    // For a width w spanning 150 - w/2 to 150 + w/2 - 1, left + right + 1 comes to 300. So the
    // rectangle is centred on x 150.
    EXPECT_EQ(rect.left + rect.right + 1, 2 * 150);  // bottom centre at (150, 250)
    const CxRect chairs = table.GetChairsRect();
    EXPECT_EQ(chairs.left + chairs.right + 1, 2 * 150);
    EXPECT_EQ(chairs.bottom, rect.bottom - 5);  // at (x, y − 5)
    EXPECT_EQ(floor.GetObstacles()[0].bottom, rect.bottom);
    EXPECT_EQ(floor.GetObstacles()[1].bottom, chairs.bottom);
    // Seated daters at +10 and chairs at +20 put the dater between the table and its chairs in
    // drawing order.
    EXPECT_EQ(table.GetChairs().GetZOrder(), table.GetZOrder() + 20);
    const C_Single& seated = *floor.GetDaters()[0];
    EXPECT_EQ(seated.GetTable(), &table);
    EXPECT_EQ(seated.GetZOrder(), table.GetZOrder() + 10);
    EXPECT_EQ(seated.GetPosition(2).x, rect.left + 10);
    EXPECT_EQ(seated.GetPosition(2).y, rect.top + 75);
    const C_Single& guest = *floor.GetDaters()[3];
    EXPECT_EQ(guest.GetControlId(), 1);
    EXPECT_EQ(guest.GetPosition(2).x, rect.left + 98);
    EXPECT_EQ(guest.GetMood(), C_Single::kAlone);  // alone until its first round
    EXPECT_NE(floor.GetAmbient(), nullptr);         // the bookstore's glint
  }));
}

TEST(FloorLoad, TheBoardLabelShowsDaysSixToTenTwoHigher) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  // Days 6 to 10 are shown 2 higher (6 as 8, 10 as 12), while 1 and 5 are shown unchanged.
  const std::pair<int, const char*> cases[] = {{5, "5"}, {6, "8"}, {7, "9"}, {10, "12"}, {1, "1"}};
  for (const auto& [level, label] : cases) {
    FloorLevel script;
    // The same run is loaded once per case. Each pass writes the level files again before the
    // script is replaced.
    run.WriteLevel(script);
    script.level = level;  // what the script says of itself; the file stays game1_1.lua
    run.Write("Scripts/game1_1.lua", script.GameScript());
    ASSERT_TRUE(Loaded(run, [&](Floor& floor, CHeartlineApp&) { EXPECT_EQ(floor.GetBoard().GetLabel(), CxString(label)); }));
  }
}

TEST(FloorLoad, AGoodieCountsOnlyForLaterLevels) {
  stPlayerProfile profile;
  // Goodie 1 is owned and was won at map 2, level 3. Goodie 2 is not owned.
  profile.goodies[1] = {true, 2, 3};
  profile.goodies[2] = {false, 1, 1};
  struct Case {
    int goodie, map, level;
    bool counts;
  };
  const Case cases[] = {
      {1, 2, 3, false},  // won at this very level
      {1, 2, 4, true},   {1, 3, 1, true},   // a later level, a later map
      {1, 2, 2, false},  {1, 1, 9, false},  // earlier levels
      {2, 5, 5, false},                     // not owned
      {6, 5, 5, false},  {-1, 5, 5, false},
  };
  // Only an owned goodie won before the given map and level counts. Indexes 6 and -1 are outside
  // the goodies and count as false.
  for (const Case& c : cases)
    EXPECT_EQ(Floor::GoodieCounts(profile, c.goodie, c.map, c.level), c.counts)
        << c.goodie << " at " << c.map << "-" << c.level;

  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  FloorLevel level;
  level.map = 2;
  level.level = 1;
  level.extraSetting = "foodFile = 'plain', foodUpgrade1 = 'one', foodUpgrade2 = 'two', foodUpgrade3 = 'three', "
                       "giftFile = 'gift', giftUpgrade1 = 'gift1', giftUpgrade2 = 'gift2'";
  run.WriteLevel(level);
  // Goodie 3 was won at this level (does not count), goodie 1 in the month before (counts).
  run.profileSetup = [](stPlayerProfile& p) {
    p.goodies[3] = {true, 2, 1};
    p.goodies[1] = {true, 1, 10};
    p.goodies[4] = {true, 1, 2};
  };
  ASSERT_TRUE(Loaded(
      run,
      [](Floor& floor, CHeartlineApp&) {
        EXPECT_EQ(floor.GetSettings().foodFile, CxString("one"));
        EXPECT_EQ(floor.GetSettings().giftFile, CxString("gift2"));
      },
      2, 1));
}

}  // namespace
