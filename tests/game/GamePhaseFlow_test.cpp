// The floor's level flow on the built pack with level scripts made here:
// the rounds, the keys that end a round or the level, the rotation of the
// guests, the couples, the hand-over to the match phase.

#include "game/floor/CGamePhase.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/CxKeyCodes.h"
#include "game/CHeartlineApp.h"
#include "game/FloorFixture.h"
#include "game/floor/C_SelectScore.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "game/floor/FloorTypes.h"

namespace {

using Floor = CGamePhase;

// What a case does on the floor at each frame; false ends the run.
using Step = std::function<bool(Floor& floor, int frame, StateTrail& trail)>;

// One parameterised run of the floor: the level written to the level files, the step run at each
// floor frame, the states the trail must record and the round number the floor reports at the
// run's last frame.
struct FlowCase {
  const char* name;
  FloorLevel level;
  Step step;
  std::vector<int> expectedStates;  // the states seen after −15, in order
  // The floor's GetRound as read at the last frame the run reached; 0 when the level ends from the
  // panel before any round starts.
  int expectedRounds;
};

// Lets gtest name a failing case by its text instead of printing the struct's raw bytes.
void PrintTo(const FlowCase& c, std::ostream* out) { *out << c.name; }

// Clicks the panel's OK as soon as it shows.
bool PressOk(Floor& floor) {
  // Returns false while there is no panel, its OK is not yet shown or it is hidden, so it can be
  // called at every frame. The click goes through the panel's own button handler, as a player's
  // click would.
  C_SelectScore* panel = floor.GetPanel();
  if (!panel || !panel->IsOkShown() || !panel->IsVisible()) return false;
  panel->OnButtonEvent(&panel->GetOkButton(), CxButton::kEventClick);
  return true;
}

// Home in the given rounds (and once more in −11 after round 1 when asked).
Step HomeIn(std::set<int> rounds, bool alsoInMoveOn = false, bool endAtLevelOver = true) {
  // The lambda is mutable: done holds the rounds already given Home, so a round seen over many
  // frames gets the key only once, and movedOn does the same for the one Home between rounds. With
  // an empty set no Home is sent, and each round ends when its time runs out.
  return [rounds, alsoInMoveOn, endAtLevelOver, done = std::set<int>(), movedOn = false](
             Floor& floor, int, StateTrail& trail) mutable {
    PressOk(floor);
    if (floor.GetState() == Floor::kRound && rounds.count(floor.GetRound()) && !done.count(floor.GetRound())) {
      done.insert(floor.GetRound());
      floor.OnKeyHit(kKeyHome, 0);
    }
    // This Home comes after round 1 ends, in the state between rounds. The case built with it
    // expects exactly kThreeRounds, which shows that the key changed nothing.
    if (alsoInMoveOn && !movedOn && floor.GetState() == Floor::kMoveOn) {
      movedOn = true;
      floor.OnKeyHit(kKeyHome, 0);
      // The state is recorded right after the key, so a change the key caused within this frame
      // would show in the trail.
      trail.See(floor.GetState());
    }
    // With endAtLevelOver false the run goes on past the level's end until the run's own frame
    // cap.
    return !(endAtLevelOver && floor.GetState() == Floor::kLevelOver);
  };
}

// End at the first frame in state.
Step EndIn(int state) {
  // pressed keeps End to the first frame found in that state. Once End has been sent, later frames
  // only keep the run going.
  return [state, pressed = false](Floor& floor, int, StateTrail&) mutable {
    PressOk(floor);
    if (!pressed && floor.GetState() == state) {
      pressed = true;
      floor.OnKeyHit(kKeyEnd, 0);
    }
    // The run goes on until the level is over, so the trail gets its last state.
    return floor.GetState() != Floor::kLevelOver;
  };
}

// Every table gets one seated dater, so tables and seated are kept equal. Guests can outnumber the
// tables.
FloorLevel Level(int tables, int guests) {
  FloorLevel level;
  level.tables = level.seated = tables;
  level.guests = guests;
  return level;
}

// The trail of a full three-round level: -15 and -12 before play; -10 and -9 for rounds 1 and 2,
// with -11 after each; then round 3 goes from -10 straight to -7, without a -9.
const std::vector<int> kThreeRounds = {-15, -12, -10, -9, -11, -10, -9, -11, -10, -7};

const FlowCase kFlowCases[] = {
    {"three tables run three rounds and the third time up ends the level", FloorLevel{}, HomeIn({}), kThreeRounds, 3},
    {"Home in every round ends each round at once", FloorLevel{}, HomeIn({1, 2, 3}), kThreeRounds, 3},
    {"Home in round 1 of 3 gives -9", FloorLevel{},
     [](Floor& floor, int, StateTrail&) {
       // Home at every frame in a round. The run stops at the first round-over state, so the trail
       // ends at -9 and the round count stays at 1.
       PressOk(floor);
       if (floor.GetState() == Floor::kRound) floor.OnKeyHit(kKeyHome, 0);
       return floor.GetState() != Floor::kRoundOver;
     },
     {-15, -12, -10, -9}, 1},
    {"Home in -11 does nothing", FloorLevel{}, HomeIn({1, 2, 3}, true), kThreeRounds, 3},
    {"End on the panel ends the level and no round follows", FloorLevel{},
     [](Floor& floor, int frame, StateTrail&) {
       // No PressOk here, so at frame 20 the panel is still up. End goes from -15 straight to -7,
       // and the round count stays 0.
       if (frame == 20) floor.OnKeyHit(kKeyEnd, 0);
       return frame < 400;  // 6 s: long enough for a stray OK to start a round
     },
     {-15, -7}, 0},
    {"End in a running round ends the level", FloorLevel{}, EndIn(Floor::kRound), {-15, -12, -10, -7}, 1},
    {"End between rounds ends the level", FloorLevel{}, EndIn(Floor::kMoveOn), {-15, -12, -10, -9, -11, -7}, 1},
    {"a level of two tables runs two rounds", Level(2, 2), HomeIn({1, 2}),
     {-15, -12, -10, -9, -11, -10, -7}, 2},
    {"twenty guests for three tables still run three rounds", Level(3, 20), HomeIn({1, 2, 3}),
     kThreeRounds, 3},
};

class FloorFlow : public testing::TestWithParam<FlowCase> {};

TEST_P(FloorFlow, VisitsTheStatesInOrder) {
  const FlowCase& c = GetParam();
  FloorRun run(16);
  // These tests need the built game data. Without it the test is skipped rather than failed.
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(c.level);
  StateTrail trail;
  // -1 makes a run that never reached a floor frame fail the round check.
  int rounds = -1;
  // A copy of the case's Step, so the mutable state inside the lambda starts fresh for this run
  // instead of carrying over from another use of the array.
  Step step = c.step;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
              // Frames before the floor room loads have no floor. The run waits for it up to frame
              // 99.
              if (!floor) return frame < 100;
              trail.See(floor->GetState());
              rounds = floor->GetRound();
              // The state is recorded before and after the step, so both a change from the floor's
              // own update and one from the step's keys enter the trail.
              const bool more = step(*floor, frame, trail);
              trail.See(floor->GetState());
              return more && frame < 20000;
            }),
            0);
  EXPECT_EQ(trail.states, c.expectedStates);
  EXPECT_EQ(rounds, c.expectedRounds);
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorFlow, testing::ValuesIn(kFlowCases));

TEST(FloorRounds, ThreeRoundsSeatEachGuestOnceWithEachSeatedDaterAndRecordTheCouples) {
  FloorRun run(16);
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  // Pairs of (seated name, guest name). Nine distinct pairs can only come from each of the three
  // guests meeting each of the three seated daters.
  std::set<std::pair<std::string, std::string>> met;
  std::vector<std::vector<int>> dated;
  // Taken once, at the first frame between rounds.
  std::vector<int> blurs;
  int chemistryFullReports = 0;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
              if (!floor) return frame < 100;
              PressOk(*floor);
              if (floor->GetState() == Floor::kRound) {
                for (const auto& table : floor->GetTables()) {
                  // A round with an empty chair would make the pairs meaningless, so the run stops
                  // with a failure.
                  if (!table->GetSeated() || !table->GetGuest()) {
                    ADD_FAILURE() << "a table without its two daters in round " << floor->GetRound();
                    return false;
                  }
                  met.insert({table->GetSeated()->GetDaterName().c_str(), table->GetGuest()->GetDaterName().c_str()});
                }
                // Round 2 at table 2 reaches full chemistry; the others never do.
                if (floor->GetRound() == 2 && !floor->GetTables()[1]->IsChemistryFull())
                  floor->GetTables()[1]->AddChemistry(5000);
                // Home at every round frame, once the pairs are recorded, ends each round in its
                // first frame.
                floor->OnKeyHit(kKeyHome, 0);
              }
              if (floor->GetState() == Floor::kMoveOn && blurs.empty()) blurs = floor->GetBlurStates();
              // Until the level is over the run only goes on. At the first level-over frame the
              // couples and reports are read and the run stops.
              if (floor->GetState() != Floor::kLevelOver) return frame < 20000;
              for (const auto& dater : floor->GetDaters()) {
                std::vector<int> ids;
                for (C_Single* partner : dater->GetDated()) ids.push_back(partner->GetId());
                dated.push_back(ids);
              }
              for (const auto& report : floor->GetReports())
                if (report.condition == CxString("CHEMISTRY_FULL")) ++chemistryFullReports;
              return false;
            }),
            0);
  EXPECT_EQ(met.size(), 9u);  // each of three guests with each of three seated daters
  // Round 2: guest k sits at table (1 + k) mod 3, so table 2 (index 1) has guest 0 (id 3).
  EXPECT_EQ(dated, (std::vector<std::vector<int>>{{}, {3}, {}, {1}, {}, {}}));
  EXPECT_EQ(chemistryFullReports, 1);
  // Three entries for this level of three tables and three guests.
  EXPECT_EQ(blurs.size(), 3u);
}

// A jump from one point to another and the blur state BlurState must pick for it.
struct BlurCase {
  CxPoint from, to;
  int state;
};

TEST(FloorRounds, TheBlurOfAJumpFollowsItsDirection) {
  // In the second case the target is exactly 25 pixels higher, and the result is still level. So
  // the band includes 25. In the fifth case x stays 300, and the result is 2, the same as a move
  // to the left.
  const BlurCase cases[] = {
      {{100, 200}, {300, 220}, 0},  // within 25 pixels up or down: level
      {{300, 200}, {100, 175}, 0},
      {{300, 100}, {100, 300}, 2},  // down and to the left
      {{100, 100}, {300, 300}, 1},  // down and to the right
      {{300, 300}, {300, 100}, 2},  // up, x not larger
      {{100, 300}, {300, 100}, 1},  // up and to the right
  };
  for (const BlurCase& c : cases)
    EXPECT_EQ(Floor::BlurState(c.from, c.to), c.state) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

TEST(FloorRounds, TheOutroHandsEveryDaterToTheMatchPhaseInListOrder) {
  FloorRun run(16);
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  std::vector<std::string> names;
  std::vector<int> firstDated;
  std::vector<int> guestInterests;
  std::string roomAfter;
  // The frame at which the hand-over list was first seen filled. Until then it is 0.
  int frameAtHandOver = 0;
  bool outroClicked = false;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp& app, int frame) {
              // After the hand-over only the room is watched, for 30 more frames, long enough for
              // the room change to happen.
              if (frameAtHandOver) {
                if (app.GetCurrentRoom()) roomAfter = app.GetCurrentRoom()->GetName().c_str();
                return frame < frameAtHandOver + 30;
              }
              if (app.GetDaterHandOver().Count() > 0) {
                for (stSingleData* record : app.GetDaterHandOver()) {
                  names.push_back(record->name.c_str());
                  // The expectations show -1 in dated[0] for a dater who made no couple.
                  firstDated.push_back(record->dated[0]);
                  if (record->IsMale()) guestInterests.push_back(record->interests[0]);
                }
                frameAtHandOver = frame;
                return true;
              }
              if (!floor) return frame < 100;
              PressOk(*floor);
              if (floor->GetState() == Floor::kRound) {
                // Full chemistry at table 0 in round 1 makes the only couple: the first seated
                // dater (id 0) with the guest at that table (id 3).
                if (floor->GetRound() == 1) floor->GetTables()[0]->AddChemistry(5000);
                floor->OnKeyHit(kKeyHome, 0);
              }
              if (floor->GetState() == Floor::kLevelOver && !outroClicked) {
                outroClicked = true;
                // The outro is sent once, at the first level-over frame. It is what fills the
                // app's hand-over list.
                floor->OnControlNotify(kSenderOutro, 0, 0);
              }
              return frame < 20000;
            }),
            0);
  // The seated daters come first, then the guests, in the order the level lists them.
  EXPECT_EQ(names, (std::vector<std::string>{"F1", "F2", "F3", "M1", "M2", "M3"}));
  EXPECT_EQ(firstDated, (std::vector<int>{3, -1, -1, 0, -1, -1}));
  EXPECT_EQ(guestInterests, (std::vector<int>{16, 16, 16}));  // never revealed on the floor
  EXPECT_EQ(roomAfter, "MatchPhase");
}

TEST(FloorRounds, EndAfterTheLevelEndedChangesNothing) {
  FloorRun run(16);
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  std::vector<int> dated;
  int reportsAtEnd = -1, reportsAfter = -1;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
              if (!floor) return frame < 100;
              PressOk(*floor);
              if (floor->GetState() == Floor::kRound) {
                // With full chemistry the couple is recorded when End ends the level inside the
                // round. The report count is read right after, as the base for what follows.
                floor->GetTables()[0]->AddChemistry(5000);
                floor->OnKeyHit(kKeyEnd, 0);
                reportsAtEnd = static_cast<int>(floor->GetReports().size());
                floor->OnKeyHit(kKeyEnd, 0);                 // End again at −7
                floor->OnTutorialGameEvent(kEndGame);         // and END_GAME
                floor->OnTutorialGameEvent(kEndRound);        // END_ROUND outside a round
                floor->OnKeyHit(kKeyHome, 0);                 // Home outside a round
                // None of the calls since the first End may add a report.
                reportsAfter = static_cast<int>(floor->GetReports().size());
                for (C_Single* partner : floor->GetDaters()[0]->GetDated()) dated.push_back(partner->GetId());
                EXPECT_EQ(floor->GetState(), Floor::kLevelOver);
                return false;
              }
              return frame < 20000;
            }),
            0);
  EXPECT_EQ(dated, std::vector<int>{3});  // recorded once
  EXPECT_EQ(reportsAfter, reportsAtEnd);
}

TEST(FloorRounds, TheLevelsEndWritesTheLevelItLoadedWhateverItsScriptSays) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  FloorLevel level;
  level.map = 2;
  level.level = 4;
  run.WriteLevel(level);
  // The script names another level than the one the profile plays.
  level.map = 5;
  level.level = 9;
  run.Write("Scripts/game2_4.lua", level.GameScript());
  // The profile starts the level with 77 points.
  run.profileSetup = [](stPlayerProfile& profile) { profile.curScore = 77; };
  int map = 0, lvl = 0, score = -1;
  ASSERT_EQ(run.Run(
                [&](Floor* floor, CHeartlineApp& app, int frame) {
                  if (!floor) return frame < 100;
                  if (floor->GetState() == Floor::kPanel) {
                    floor->OnKeyHit(kKeyInsert, 0);  // 500 points before the level ends
                    floor->OnKeyHit(kKeyEnd, 0);
                    const stPlayerProfile& profile = app.GetGame().Profile(app.GetGame().GetCurrentPlayer());
                    map = profile.lastMap;
                    lvl = profile.lastLevel;
                    score = profile.curScore;
                    return false;
                  }
                  return frame < 200;
                },
                2, 4),
            0);
  EXPECT_EQ(map, 2);
  EXPECT_EQ(lvl, 4);
  // 500, not 577: the level's score replaces the profile's earlier curScore instead of adding to
  // it.
  EXPECT_EQ(score, 500);
}

}  // namespace
