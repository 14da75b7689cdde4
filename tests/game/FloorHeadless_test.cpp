// The built game, headless, plays level 1-1 of the built pack through its
// scripts alone: a start-up script enters the floor, clicks the summary
// panel's OK and presses Home once in every round. The level ends after
// its third round and the profile holds the level's result.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <system_error>

#include "game/RunHeartline.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The timer script polls the floor's info and logs its state, round and score only when they
// change. It sends one key hit the first time each new round is seen in state -10, and quits the
// app once state -7 appears. The two system-channel events wait 5 seconds and then click at the
// panel's OK position.
constexpr const char* kStartup = R"lua(-- Plays level 1-1 with the mouse and the keyboard.
GotoRoom("GamePhase")
played = 0
seen = ""
DoLuaTimerEvent(120000, 50, [[
  local floor = GetFloorInfo()
  if floor == nil then return end
  local now = "floor state=" .. floor.state .. " round=" .. floor.round .. " score=" .. floor.score
  if now ~= seen then HeartlineLog(now) seen = now end
  if floor.state == -10 and floor.round > played then
    played = floor.round
    SendKeyHit(271)
  end
  if floor.state == -7 then elk.app.Quit() end
]], CreateChannel())
-- The panel shows its OK once it has judged the three choices (4.2 s).
DoEvent("system.Sleep(5000)", GetSystemChannel())
DoLuaEvent("SendMouseMove(411, 508) SendMouseLButtonDown(411, 508) SendMouseLButtonUp(411, 508)", GetSystemChannel())
)lua";

// Skips when the built pack lacks its level script. Every pack entry except startup.lua is linked
// into a fresh data folder, and the test's own start-up script takes its place. The config file
// gives player 0 a current score of 77, so the reset to 0 after the level can be seen.
TEST(FloorHeadless, LevelOneOnePlaysThroughItsThreeRoundsAndWritesTheProfile) {
  const fs::path content(HEARTLINE_CONTENT_DIR);
  std::error_code ec;
  if (!fs::is_regular_file(content / "Scripts/game1_1.lua", ec)) GTEST_SKIP() << "no built pack";
  TempDir data, home;
  for (const auto& entry : fs::directory_iterator(content, ec))
    if (entry.path().filename() != "startup.lua") fs::create_symlink(entry.path(), data.File(entry.path().filename()), ec);
  ASSERT_FALSE(ec) << ec.message();
  data.Write("startup.lua", kStartup);
  home.Write("Brightwell/Heartline/config.ini",
             "[PLAYER_000]\nPlayerName=Tess\nLastMap=1\nLastLevel=1\nCurScore=77\nLevelSelect0=0\nLevelSelect1=0\n"
             "LevelSelect2=0\n\n[GLOBAL]\nGlobalCurrentPlayer=0\n");
  std::string errors;
  // Runs at most 3000 fixed 16 ms frames, with credits skipped through a --set override; the
  // script itself quits when the floor reaches state -7.
  ASSERT_EQ(RunHeartline({"--headless", "--fixed-step", "16", "--frames", "3000", "--data", data.Path(), "--options",
                          home.File("Heartline.ini"), "--set", "Startup/SkipCredits=1"},
                         home, &errors, {}, 120),
            0)
      << errors;
  const std::string log = home.Read("dating.log");
  std::vector<std::string> states;
  // Only the logged state/round pairs are compared, in order, so the check fails if a round is
  // skipped or the level ends early.
  const std::regex line("floor state=(-?[0-9]+) round=([0-9]+)");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
    states.push_back((*it)[1].str() + "/" + (*it)[2].str());
  EXPECT_EQ(states, (std::vector<std::string>{"-15/0", "-12/0", "-10/1", "-9/1", "-11/1", "-10/2", "-9/2", "-11/2",
                                              "-10/3", "-7/3"}))
      << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
  const std::string config = home.Read("Brightwell/Heartline/config.ini");
  EXPECT_NE(config.find("CurScore=0\n"), std::string::npos) << config;
  EXPECT_NE(config.find("LastMap=1\n"), std::string::npos) << config;
  EXPECT_NE(config.find("LastLevel=1\n"), std::string::npos) << config;
}

}  // namespace
