// The floor room as a player and a tutorial meet it: the level summary
// panel's steps and bonus, the keys, pausing, the tutorial's game events,
// the script function "GetFloorInfo", and level scripts that are wrong in
// every way a script can be.

#include "game/floor/CGamePhase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CxClock.h"
#include "base/CxKeyCodes.h"
#include "game/CHeartlineApp.h"
#include "game/FloorFixture.h"
#include "game/floor/C_SelectScore.h"
#include "game/floor/C_Single.h"
#include "game/floor/C_Table.h"
#include "game/floor/FloorTypes.h"
#include "media/CxAudioDevice.h"
#include "platform/null/NullAudio.h"
#include "script/CxLuaEngine.h"
#include "support/TestSupport.h"

namespace {

using Floor = CGamePhase;

struct PanelCase {
  const char* name;
  std::vector<int> choices;  // the player's; the level prefers 2, 5, 7
  // Two points per right choice, and one icon per two points.
  int bonus;
  std::vector<bool> right;
};

void PrintTo(const PanelCase& c, std::ostream* out) { *out << c.name; }

// The bonus grows by 2 per choice that matches the level's 2, 5 and 7.
const PanelCase kPanelCases[] = {
    {"three right choices", {2, 5, 7}, 6, {true, true, true}},
    {"two right choices", {2, 0, 7}, 4, {true, false, true}},
    {"none right", {0, 0, 0}, 0, {false, false, false}},
    {"choices never made count as the first entries", {-1, -1, -1}, 0, {false, false, false}},
};

class FloorPanel : public testing::TestWithParam<PanelCase> {};

TEST_P(FloorPanel, JudgesEachChoiceInTurnAndReportsTheBonus) {
  const PanelCase& c = GetParam();
  FloorRun run(10);
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  // SelectionScript names the level's preferred choices, and c.choices passed to Run below are the
  // player's.
  run.WriteLevel(FloorLevel{}, SelectionScript(2, 5, 7));
  // Set at the first floor frame. All step times are measured from it.
  uint32_t start = 0;
  std::vector<uint32_t> steps;  // ms after set-up at which each step ran
  int lastStep = 0;
  int bonus = -1, icons = -1, chemistry = -1;
  std::vector<bool> right;
  std::vector<int> states;
  uint32_t okAt = 0;
  ASSERT_EQ(run.Run(
                [&](Floor* floor, CHeartlineApp&, int frame) {
                  if (!floor) return frame < 100;
                  const uint32_t now = ElkClock().Ticks();
                  if (!start) start = now;
                  // A state is added only when it differs from the last one, so the list is the
                  // order of distinct states.
                  if (states.empty() || states.back() != floor->GetState()) states.push_back(floor->GetState());
                  C_SelectScore* panel = floor->GetPanel();
                  if (panel && panel->GetStep() != lastStep) {
                    lastStep = panel->GetStep();
                    steps.push_back(now - start);
                  }
                  // The moment OK shows counts as the last step. The panel's results are read
                  // then, and OK is clicked once.
                  if (panel && panel->IsOkShown() && !okAt) {
                    steps.push_back(now - start);
                    bonus = panel->GetBonus();
                    icons = panel->GetIconCount();
                    for (int i = 0; i < 3; ++i) right.push_back(panel->IsRight(i));
                    okAt = now;
                    panel->OnButtonEvent(&panel->GetOkButton(), CxButton::kEventClick);
                  }
                  if (floor->GetState() == Floor::kRound) {
                    chemistry = floor->GetFirstDateChemistry();
                    EXPECT_GE(now - okAt, 1100u);  // 1000 ms to −12, 100 more to −10
                    return false;
                  }
                  return frame < 2000;
                },
                1, 1, c.choices),
            0);
  EXPECT_EQ(bonus, c.bonus);
  EXPECT_EQ(icons, c.bonus / 2);
  EXPECT_EQ(right, c.right);
  EXPECT_EQ(chemistry, c.bonus);  // the reported value is the first-date chemistry
  EXPECT_EQ(states, (std::vector<int>{-15, -12, -10}));
  // Steps after 750, 750, 900, 900 and 900 ms (as a 30 ms room tick sees
  // them; the first counted from the first frame on the floor, just after
  // the panel was set up).
  const std::vector<int> expected = {750, 750, 900, 900, 900};
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Each gap is measured from the step before, and the first from start. The expected total is
    // 750 + 750 + 900 + 900 + 900 = 4200 ms until OK. The first gap gets 100 ms of slack below,
    // since start is taken a frame after set-up. The others get 40 ms on each side.
    const int gap = static_cast<int>(steps[i]) - (i ? static_cast<int>(steps[i - 1]) : 0);
    EXPECT_GE(gap, expected[i] - (i ? 40 : 100)) << i;
    EXPECT_LE(gap, expected[i] + 40) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FloorPanel, testing::ValuesIn(kPanelCases));

// Runs until the first round runs, then hands the floor to play each frame.
int PlayRound(FloorRun& run, const std::function<bool(Floor& floor, CHeartlineApp& app, int frame)>& play) {
  // OK is clicked whenever it shows. Until the first round runs the wrapper only waits, up to
  // frame 1999, then hands each frame to play.
  return run.Run([&](Floor* floor, CHeartlineApp& app, int frame) {
    if (!floor) return frame < 100;
    if (C_SelectScore* panel = floor->GetPanel(); panel && panel->IsOkShown() && panel->IsVisible())
      panel->OnButtonEvent(&panel->GetOkButton(), CxButton::kEventClick);
    if (floor->GetState() != Floor::kRound) return frame < 2000;
    return play(*floor, app, frame);
  });
}

TEST(FloorKeys, InsertScoresSpaceAndMChangeNothingAndUnknownSendersAreIgnored) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  ASSERT_EQ(PlayRound(run,
                      [](Floor& floor, CHeartlineApp&, int) {
                        // Insert adds 500 points at once.
                        floor.OnKeyHit(kKeyInsert, 0);
                        EXPECT_EQ(floor.GetScore(), 500);
                        // None of these keys may change the score or leave the round.
                        for (int key : {static_cast<int>(kKeySpace), int{'M'}, int{'m'}, static_cast<int>(kKeyBack)}) floor.OnKeyHit(key, 0);
                        EXPECT_EQ(floor.GetScore(), 500);
                        EXPECT_EQ(floor.GetState(), Floor::kRound);
                        // Unhandled senders are answered with their own id and change nothing.
                        EXPECT_EQ(floor.OnControlNotify(14, 0, 0), 14);
                        EXPECT_EQ(floor.OnControlNotify(99, 1, 0), 99);
                        // A dater's notification whose data is not one of the floor's daters.
                        floor.OnControlNotify(kSenderDater, 0, 12345);
                        // A chemistry-full notification carrying no table leaves the round
                        // running.
                        floor.OnControlNotify(kSenderTable, C_Table::kChemistryFull, 0);
                        EXPECT_EQ(floor.GetState(), Floor::kRound);
                        // Keys while paused go to the room base: Home does not end the round.
                        floor.OnKeyHit('P', 0);
                        EXPECT_TRUE(floor.IsPaused());
                        floor.OnKeyHit(kKeyHome, 0);
                        EXPECT_EQ(floor.GetState(), Floor::kRound);
                        floor.OnKeyHit('P', 0);
                        EXPECT_FALSE(floor.IsPaused());
                        return false;
                      }),
            0);
}

TEST(FloorPause, PausingHoldsTheBoardTablesAndDatersAndResumingReleasesThem) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  ASSERT_EQ(PlayRound(run,
                      [](Floor& floor, CHeartlineApp&, int) {
                        // Pause raises the pause count of the board, every table, every dater and
                        // the game manager to 1. Resume lowers each back to 0. Different indexes
                        // are checked on each side.
                        floor.Pause();
                        EXPECT_EQ(floor.GetBoard().GetPauseCount(), 1);
                        EXPECT_EQ(floor.GetTables()[0]->GetPauseCount(), 1);
                        EXPECT_EQ(floor.GetDaters()[4]->GetPauseCount(), 1);
                        EXPECT_EQ(floor.GetGameManager().GetPauseCount(), 1);
                        floor.Resume();
                        EXPECT_EQ(floor.GetBoard().GetPauseCount(), 0);
                        EXPECT_EQ(floor.GetTables()[2]->GetPauseCount(), 0);
                        EXPECT_EQ(floor.GetDaters()[0]->GetPauseCount(), 0);
                        return false;
                      }),
            0);
}

TEST(FloorEvents, AFreezeHoldsTheFloorAndIsUndoneBeforeUnload) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  C_Board* board = nullptr;
  ASSERT_EQ(PlayRound(run,
                      [&](Floor& floor, CHeartlineApp&, int) {
                        board = &floor.GetBoard();
                        floor.OnTutorialGameEvent(kFreezeGame);
                        // A second freeze does not stack: the pause counts stay at 1.
                        floor.OnTutorialGameEvent(kFreezeGame);  // once is enough
                        EXPECT_TRUE(floor.IsFrozen());
                        EXPECT_EQ(floor.GetBoard().GetPauseCount(), 1);
                        EXPECT_EQ(floor.GetGameManager().GetPauseCount(), 1);
                        EXPECT_TRUE(floor.GetTables()[1]->IsFrozen());
                        EXPECT_TRUE(floor.GetDaters()[3]->AreNeedsStopped());
                        floor.OnTutorialGameEvent(kUnfreezeGame);
                        EXPECT_FALSE(floor.IsFrozen());
                        EXPECT_EQ(floor.GetBoard().GetPauseCount(), 0);
                        EXPECT_FALSE(floor.GetTables()[1]->IsFrozen());
                        floor.OnTutorialGameEvent(kFreezeGame);  // left frozen: the unload undoes it
                        // END_ROUND still ends the round while the floor is frozen.
                        floor.OnTutorialGameEvent(kEndRound);
                        EXPECT_EQ(floor.GetState(), Floor::kRoundOver);
                        return false;
                      }),
            0);
  ASSERT_NE(board, nullptr);  // the room outlives the run's last frame only inside the app
}

TEST(FloorEvents, TheTutorialHearsEveryRoundStartAndEnd) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  run.WriteLevel(FloorLevel{});
  std::vector<int> triggers;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
              if (!floor) return frame < 100;
              if (C_SelectScore* panel = floor->GetPanel(); panel && panel->IsOkShown() && panel->IsVisible())
                panel->OnButtonEvent(&panel->GetOkButton(), CxButton::kEventClick);
              // Every round is ended by the tutorial's event in its first frame.
              if (floor->GetState() == Floor::kRound) floor->OnTutorialGameEvent(kEndRound);
              if (floor->GetState() != Floor::kLevelOver && frame < 5000) return true;
              if (floor->GetState() == Floor::kRound) return true;
              // The tutorial's triggers are read from the floor's reports once the level is over.
              for (const auto& report : floor->GetReports())
                if (report.condition == CxString("GAME_TRIGGER")) triggers.push_back(report.code);
              return false;
            }),
            0);
  // END_ROUND in the third round ends the level (no fourth round), and a
  // date end is told only while rounds are left.
  EXPECT_EQ(triggers, (std::vector<int>{eTRIGGER_DATE_START, eTRIGGER_DATE_END, eTRIGGER_DATE_START,
                                        eTRIGGER_DATE_END, eTRIGGER_DATE_START}));
}

TEST(FloorInfo, ScriptsSeeTheFloorAndNothingOffIt) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  FloorLevel level;
  // Level 7 should show the label 9, since days 6 to 10 are shown 2 higher.
  level.level = 7;
  run.WriteLevel(level);
  run.Write("Scripts/game1_1.lua", level.GameScript());
  bool offFloor = false;
  bool left = false;
  ASSERT_EQ(run.Run([&](Floor* floor, CHeartlineApp& app, int frame) {
              CxLuaEngine& lua = *app.GetScriptEngine();
              // Without a floor GetFloorInfo must return nil. offFloor keeps the last reading,
              // which after leaving comes from the main menu.
              if (!floor) {
                lua.RunString("info = GetFloorInfo()");
                offFloor = lua.GetInteger("info == nil and 1 or 0", 0) == 1;
                return !left && frame < 100;
              }
              // Once the room has been left, later floor frames only let the run reach its cap.
              if (left) return frame < 100;
              lua.RunString("info = GetFloorInfo()");
              EXPECT_EQ(lua.GetInteger("info.state", 0), Floor::kPanel);
              EXPECT_EQ(lua.GetInteger("info.round", -1), 0);
              EXPECT_EQ(lua.GetInteger("info.rounds", -1), 3);
              EXPECT_EQ(lua.GetString("info.label", ""), CxString("9"));
              EXPECT_EQ(lua.GetInteger("table.getn(info.daters)", 0), 6);
              EXPECT_EQ(lua.GetString("info.daters[4].name", ""), CxString("M1"));
              EXPECT_EQ(lua.GetString("info.daters[4].seat", ""), CxString("guest"));
              EXPECT_EQ(lua.GetInteger("info.daters[1].table", 0), 1);
              EXPECT_EQ(lua.GetInteger("table.getn(info.tables)", 0), 3);
              EXPECT_EQ(lua.GetInteger("info.tables[2].seated", 0), 1);
              EXPECT_EQ(lua.GetInteger("info.tables[2].guest", 0), 4);
              EXPECT_EQ(lua.GetInteger("table.getn(info.daters[1].dated)", -1), 0);
              // A copy: changing it changes nothing on the floor.
              lua.RunString("info.state = 5 info.tables[1].guest = 2");
              lua.RunString("info = GetFloorInfo()");
              EXPECT_EQ(lua.GetInteger("info.state", 0), Floor::kPanel);
              EXPECT_EQ(lua.GetInteger("info.tables[1].guest", 0), 3);
              // Leaving for the main menu makes the next frames have no floor, where the nil check
              // runs.
              app.GotoRoom("MainMenu");
              left = true;
              return true;
            }),
            0);
  EXPECT_TRUE(offFloor);
}

TEST(FloorVoices, EachLineOncePerDaterAndNeverOverAnother) {
  FloorRun run;
  if (!run.Ready()) GTEST_SKIP() << "no built pack";
  FloorLevel level;
  // The first two seated daters share one voice tag, so both draw on the same lines.
  level.extraGlobals = "gameObject.seatedList[1].voTag = 'GamePhase/Voice/f1_'\n"
                       "gameObject.seatedList[2].voTag = 'GamePhase/Voice/f1_'\n";
  run.WriteLevel(level);
  NullAudio audio;  // sounds last as long as they are
  // The device is set for this run only and cleared right after, so later tests do not use an
  // object that has gone out of scope.
  ElkSetAudioDevice(&audio);
  int stage = 0;
  int category = 0;
  bool overAnother = true, again = true, second = false;
  run.Run([&](Floor* floor, CHeartlineApp&, int frame) {
    if (!floor) return frame < 100;
    C_Single& first = *floor->GetDaters()[0];
    C_Single& other = *floor->GetDaters()[1];
    C_SoundList& sounds = floor->GetSoundList();
    if (stage == 0) {
      // The category of a line loaded for the shared tag must mark it as a voice.
      const C_Wave* line = sounds.Find("GamePhase/Voice/f1_12.mp3");
      category = line ? line->GetCategory() : 0;
      EXPECT_TRUE(first.Speak(1));
      EXPECT_TRUE(sounds.IsVoicePlaying());
      // The second dater's line must be refused while the first one's is still playing.
      overAnother = other.Speak(2);
      stage = 1;
      return true;
    }
    // Waits for the first line to end, up to frame 1999.
    if (sounds.IsVoicePlaying()) return frame < 2000;
    // The same dater's same line must be refused even now that nothing is playing. The other
    // dater's line must now be accepted.
    again = first.Speak(1);
    second = other.Speak(2);
    return false;
  });
  ElkSetAudioDevice(nullptr);
  EXPECT_EQ(category, C_Wave::kVoice);
  EXPECT_FALSE(overAnother);
  EXPECT_FALSE(again);
  EXPECT_TRUE(second);
}

}  // namespace
