// Level scripts that are wrong in every way a script can be: the floor
// logs what Lua says (with the file and line), takes the defaults or mends
// the value, and the level can still be ended.

#include "game/floor/CGamePhase.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/CxKeyCodes.h"
#include "game/CHeartlineApp.h"
#include "game/FloorFixture.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "game/floor/FloorTypes.h"
#include "support/TestSupport.h"

namespace {

using Floor = CGamePhase;

// A level script that is broken in one way, the log text it must produce and the checks on the
// floor it loads.
struct HostileCase {
  const char* name;
  std::string script;  // the whole of "Scripts/game1_1.lua"
  const char* logged;  // a fragment of the log, or nullptr
  // Runs on the first frame the floor exists, before any key is sent.
  std::function<void(Floor& floor)> check;
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

// Builds a two-line script. levelSetting always holds totalTime 3000 followed by setting, and
// gameObject holds the three lists as given. For example, empty lists with kThreeTables give three
// tables and no daters.
std::string WithDaters(const std::string& seated, const std::string& guests, const std::string& tables,
                       const std::string& setting = "") {
  return "levelSetting = { totalTime = 3000, " + setting + " }\ngameObject = { availableTables = " + tables +
         ", seatedList = " + seated + ", guestList = " + guests + " }\n";
}

// Three tables at x 150, 350 and 550, all at y 250.
const std::string kThreeTables = "{ {x=150,y=250}, {x=350,y=250}, {x=550,y=250} }";

const HostileCase kHostileCases[] = {
    {"a syntax error", "levelSetting = { totalTime = 3000,, }\n", "Scripts/game1_1.lua:1:",
     [](Floor& floor) {
       // A syntax error runs none of the script, so roundTime keeps its default of 100000 and no
       // table is made.
       EXPECT_FLOAT_EQ(floor.GetSettings().roundTime, 100000);
       EXPECT_EQ(floor.GetTableCount(), 0);
     }},
    {"a runtime error half way", "levelSetting = { totalTime = 3000 }\nerror('broken')\ngameObject = 5\n",
     "Scripts/game1_1.lua:2:",
     [](Floor& floor) {
       EXPECT_FLOAT_EQ(floor.GetSettings().roundTime, 3000);  // what ran before the error stands
       EXPECT_EQ(floor.GetTableCount(), 0);
     }},
    {"strings for tables", "levelSetting = 'fast'\ngameObject = { availableTables = 'three', seatedList = 'x', guestList = 5 }\n",
     "getn", [](Floor& floor) {
       // Strings where tables are expected leave level at its default of 2 and create neither
       // tables nor daters.
       EXPECT_EQ(floor.GetSettings().level, 2);
       EXPECT_EQ(floor.GetTableCount(), 0);
       EXPECT_TRUE(floor.GetDaters().empty());
     }},
    {"no tables", WithDaters("{ {name='F', type=15, tableIdx=1, happiness=100} }", "{ {name='M', type=1} }", "{}"),
     nullptr, [](Floor& floor) {
       // The daters are still made without tables; none of them gets a seat.
       EXPECT_EQ(floor.GetTableCount(), 0);
       ASSERT_EQ(floor.GetDaters().size(), 2u);
       for (const auto& dater : floor.GetDaters()) EXPECT_EQ(dater->GetTable(), nullptr);
     }},
    {"tableIdx 0 and 99, and two daters for one table",
     WithDaters("{ {name='A', type=15, tableIdx=0}, {name='B', type=16, tableIdx=99}, {name='C', type=17, tableIdx=2}, "
                "{name='D', type=17, tableIdx=2} }",
                "{ {name='M', type=1} }", kThreeTables),
     "tableIdx", [](Floor& floor) {
       // tableIdx counts from 1. Index 0 and index 99 give no table. C takes table index 1, and D,
       // asking for the same table, is left without one. The fifth dater is the guest.
       ASSERT_EQ(floor.GetDaters().size(), 5u);
       EXPECT_EQ(floor.GetDaters()[0]->GetTable(), nullptr);
       EXPECT_EQ(floor.GetDaters()[1]->GetTable(), nullptr);
       EXPECT_EQ(floor.GetDaters()[2]->GetTable(), floor.GetTables()[1].get());
       EXPECT_EQ(floor.GetDaters()[3]->GetTable(), nullptr);
       EXPECT_EQ(floor.GetTables()[1]->GetSeated(), floor.GetDaters()[2].get());
     }},
    {"type 40 and type -3", WithDaters("{ {name='F', type=40, tableIdx=1} }", "{ {name='M', type=-3} }", kThreeTables),
     nullptr, [](Floor& floor) {
       // An unknown type still makes the dater, only without a sprite, and a seated dater keeps
       // its table.
       ASSERT_EQ(floor.GetDaters().size(), 2u);
       EXPECT_FALSE(floor.GetDaters()[0]->HasSprite());
       EXPECT_FALSE(floor.GetDaters()[1]->HasSprite());
       EXPECT_EQ(floor.GetDaters()[0]->GetTable(), floor.GetTables()[0].get());
     }},
    {"happiness 0 and -5", WithDaters("{ {name='F', type=15, tableIdx=1, happiness=0} }",
                                      "{ {name='M', type=1, happiness=-5} }", kThreeTables),
     nullptr, [](Floor& floor) {
       for (const auto& dater : floor.GetDaters()) {
         // Happiness of 0 or below falls back to 30000, for both the maximum and the current
         // value.
         EXPECT_EQ(dater->GetMaxHappiness(), 30000);
         EXPECT_EQ(dater->GetHappiness(), 30000);
       }
     }},
    {"totalTime -5", WithDaters("{}", "{}", kThreeTables, "totalTime = -5"), "totalTime",
     [](Floor& floor) { EXPECT_FLOAT_EQ(floor.GetSettings().roundTime, 100000); }},
    {"totalTime 1e12", WithDaters("{}", "{}", kThreeTables, "totalTime = 1e12"), "totalTime",
     [](Floor& floor) { EXPECT_FLOAT_EQ(floor.GetSettings().roundTime, 100000); }},
    {"1e12 for numbers and counts",
     WithDaters("{ {name='F', type=1e12, tableIdx=1e12, interests={1e12, -1e12}} }",
                "{ {name='M', type=1, happiness=1e12, times={1e12, 1}, needs={1e12}} }", kThreeTables,
                "passScore = 1e12, highScore = -1e12, hostMaxQueue = 1e300"),
     "tableIdx 2147483647", [](Floor& floor) {
       // Numbers beyond the int range are clamped: 1e12 and 1e300 to 2147483647 and -1e12 to its
       // negative end. A tableIdx clamped that way names no table, and a clamped type has no
       // sprite.
       ASSERT_EQ(floor.GetDaters().size(), 2u);
       EXPECT_EQ(floor.GetSettings().passScore, 2147483647);
       EXPECT_EQ(floor.GetSettings().expertScore, -2147483647 - 1);
       EXPECT_EQ(floor.GetSettings().hostMaxQueue, 2147483647);
       EXPECT_EQ(floor.GetDaters()[0]->GetTable(), nullptr);
       EXPECT_FALSE(floor.GetDaters()[0]->HasSprite());
       EXPECT_EQ(floor.GetDaters()[0]->GetInterests()[0], 2147483647);
       EXPECT_EQ(floor.GetDaters()[1]->GetMaxHappiness(), 2147483647);
     }},
    {"20 guests for 3 tables",
     WithDaters("{ {name='F', type=15, tableIdx=1} }",
                "{ {type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},"
                "{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1},{type=1} }",
                kThreeTables),
     "guestList[4]", [](Floor& floor) {
       // daters[0] is the seated F. Guests 1 to 3 fill tables 0 to 2, and from the fourth guest on
       // (guestList[4] in the script's 1-based count, the name the log must give) none has a
       // table.
       ASSERT_EQ(floor.GetDaters().size(), 21u);
       for (size_t i = 1; i < 4; ++i) EXPECT_EQ(floor.GetDaters()[i]->GetTable(), floor.GetTables()[i - 1].get());
       for (size_t i = 4; i < 21; ++i) EXPECT_EQ(floor.GetDaters()[i]->GetTable(), nullptr);
     }},
};

class FloorHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(FloorHostile, LogsDefaultsOrMendsAndTheLevelStillEnds) {
  const HostileCase& c = GetParam();
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  // A valid level is written first, so every other file exists. The broken script then replaces
  // only game1_1.lua.
  run.WriteLevel(FloorLevel{});
  run.Write("Scripts/game1_1.lua", c.script);
  // The capture is opened before the run so it also gets what the level load logs.
  LogCapture log;
  bool checked = false;
  bool okSent = false;
  int rounds = -1;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
              if (!floor) return frame < 100;
              if (!checked) {
                c.check(*floor);
                checked = true;
              }
              // A round, then End: the level ends whatever the script said.
              if (floor->GetState() == Floor::kPanel && frame > 40 && !okSent) {
                okSent = true;
                floor->OnControlNotify(kSenderPanel, 0, 0);
              }
              if (floor->GetState() == Floor::kRound) {
                // Home sent three times per frame. End follows from round 2, or at once when fewer
                // than two tables exist, so every case reaches the level's end.
                for (int i = 0; i < 3; ++i) floor->OnKeyHit(kKeyHome, 0);
                if (floor->GetRound() >= 2 || floor->GetTableCount() < 2) floor->OnKeyHit(kKeyEnd, 0);
              }
              rounds = floor->GetRound();
              return floor->GetState() != Floor::kLevelOver && frame < 3000;
            }),
            0);
  EXPECT_TRUE(checked);
  // At least one round ran, whatever the script said.
  EXPECT_GE(rounds, 1);
  if (c.logged) {
    EXPECT_TRUE(log.Contains(c.logged)) << "nothing logged with " << c.logged;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorHostile, testing::ValuesIn(kHostileCases));

}  // namespace
