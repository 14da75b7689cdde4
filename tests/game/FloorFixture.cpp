/*
 * Builds the Lua level and selection scripts a floor test needs and runs the game in-process on
 * them. FloorRun's constructor links each top-level entry of the built content folder into the
 * harness folder, except Scripts and startup.lua. It then writes a start-up script that does
 * nothing, so the floor is entered only by the test. WriteLevel puts the generated scripts under
 * Scripts/. Run sets the current player's profile on the first frame, enters the "GamePhase" room,
 * and afterwards hands each frame to the test's step.
 */
#include "game/FloorFixture.h"

#include <filesystem>
#include <system_error>

#include "game/CHeartlineApp.h"
#include "game/GameFixtures.h"
#include "game/floor/CGamePhase.h"

namespace fs = std::filesystem;

// Tables go three to a row at x = 150 + 200*(i%3), y = 250 + 170*(i/3), so the fourth table (i =
// 3) is at 150, 420. Seated dater i gets type 15 + i%3, table index i + 1 and interests i + 1, 10
// and 11. Guests get type i%3 and interests 12 and 13, so the two sides share an interest only
// when i + 1 is 12 or 13.
std::string FloorLevel::GameScript() const {
  std::string s = "levelSetting = { map = " + std::to_string(map) + ", level = " + std::to_string(level) +
                  ", totalTime = " + std::to_string(totalTime) + ", passScore = 100, highScore = 200, " +
                  extraSetting + " }\n";
  s += "gameObject = { availableTables = {";
  for (int i = 0; i < tables; ++i)
    s += "{ x = " + std::to_string(150 + 200 * (i % 3)) + ", y = " + std::to_string(250 + 170 * (i / 3)) + " },";
  s += "}, seatedList = {";
  for (int i = 0; i < seated; ++i)
    s += "{ name = 'F" + std::to_string(i + 1) + "', type = " + std::to_string(15 + (i % 3)) +
         ", happiness = 30000, tableIdx = " + std::to_string(i + 1) + ", interests = { " + std::to_string(i + 1) +
         ", 10, 11 } },";
  s += "}, guestList = {";
  for (int i = 0; i < guests; ++i)
    s += "{ name = 'M" + std::to_string(i + 1) + "', type = " + std::to_string(i % 3) +
         ", happiness = 30000, interests = { 12, 13 } },";
  s += "} }\n" + extraGlobals;
  return s;
}

// Each of the three lists gets eight entries numbered 0 to 7. Within a list they share one picture
// and are labelled by list name and number, e.g. "DrinkEntries3". levelSelection names one
// preferred entry per list.
std::string SelectionScript(int venue, int drink, int music) {
  std::string s = "levelSelection = { {" + std::to_string(venue) + "}, {" + std::to_string(drink) + "}, {" +
                  std::to_string(music) + "} }\n";
  for (const char* table : {"VenueEntries", "DrinkEntries", "MusicEntries"}) {
    s += std::string(table) + " = {";
    for (int i = 0; i < 8; ++i) {
      const std::string picture = std::string(table) == "VenueEntries" ? "GamePhase/venue_bookstore.png"
                                  : std::string(table) == "DrinkEntries" ? "GamePhase/drink_tea.xni"
                                                                          : "MUSIC/none.mp3";
      s += "{ " + std::to_string(i) + ", '" + picture + "', '" + table + std::to_string(i) + "' },";
    }
    s += "}\n";
  }
  return s;
}

// If the content folder lacks GamePhase, the constructor returns at once and m_ready stays false.
FloorRun::FloorRun(uint32_t frameStep) : harness(frameStep) {
  const fs::path content(HEARTLINE_CONTENT_DIR);
  std::error_code ec;
  if (!fs::is_directory(content / "GamePhase", ec)) return;
  // The pack's folders are linked; the scripts are the test's own.
  for (const auto& entry : fs::directory_iterator(content, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "Scripts" || name == "startup.lua") continue;
    // A failed link sets ec and ends the constructor early, leaving Ready() false.
    fs::create_symlink(entry.path(), harness.dir.File(name), ec);
    if (ec) return;
  }
  harness.dir.Write("startup.lua", "-- the test enters the floor itself\n");
  m_ready = true;
}

// File names end in map_level, e.g. map 2 level 3 gives Scripts/game2_3.lua and
// Scripts/selection2_3.lua; basicSetting.lua is rewritten on each call.
void FloorRun::WriteLevel(const FloorLevel& level, const std::string& selection) {
  const std::string suffix = std::to_string(level.map) + "_" + std::to_string(level.level) + ".lua";
  Write("Scripts/game" + suffix, level.GameScript());
  Write("Scripts/selection" + suffix, selection);
  Write("Scripts/basicSetting.lua", "basicSetting = { hostSpeed1 = 210, hostSpeed2 = 260, hostSpeed3 = 300 }\n");
}

int FloorRun::Run(const std::function<bool(CGamePhase*, CHeartlineApp&, int)>& step, int map, int level,
                  std::vector<int> choices) {
  return RunGameFrames(harness, [&](CHeartlineApp& app, int frame) {
    // Frame 1 only prepares. The profile's map, level and three choices are set before the room
    // change, and returning true keeps the loop going. choices must hold at least three entries.
    if (frame == 1) {
      CDatingGame& game = app.GetGame();
      stPlayerProfile& profile = game.Profile(game.GetCurrentPlayer());
      profile.lastMap = map;
      profile.lastLevel = level;
      for (int i = 0; i < 3; ++i) profile.levelSelect[i] = choices[static_cast<size_t>(i)];
      if (profileSetup) profileSetup(profile);
      app.GotoRoom("GamePhase");
      return true;
    }
    // From frame 2 on, the active floor is passed as it is, which may be null until the room has
    // loaded.
    return step(CGamePhase::GetActive(), app, frame);
  });
}
