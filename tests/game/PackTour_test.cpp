// The tour: the real game, headless, through every room the pack has, one
// after another from a start-up script in a copy of the pack, with the
// trace of file misses on. Any miss or reported error fails it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/CxGameRoomRegistrar.h"
#include "game/RunHeartline.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFramesPerRoom = 300;
constexpr int kStepMs = 16;

// The registered rooms whose folder the pack has, in registration order.
std::vector<std::string> RoomsIn(const std::string& pack) {
  std::vector<std::string> rooms;
  for (CxGameRoomRegistrar* r = CxGameRoomRegistrar::Head(); r; r = r->Next())
    if (fs::is_directory(fs::path(pack) / r->GetName())) rooms.emplace_back(r->GetName());
  return rooms;
}

// Each room in turn for its frames (the system channel sleeps between the
// room changes), then a last word and quit. Events left over when a run
// ends early still run at shutdown, so each word says where the game is and
// whether it is still running.
std::string TourScript(const std::vector<std::string>& rooms) {
  std::string script = "-- The tour: every room in turn, then quit.\n";
  for (const std::string& room : rooms) {
    script += "DoLuaEvent('GotoRoom(\"" + room + "\")')\n";
    script += "DoEvent('system.Sleep(" + std::to_string(kFramesPerRoom * kStepMs) + ")')\n";
    script += "DoLuaEvent('if not elk.app.IsQuiting() then print(\"TOUR AT \" .. GetCurRoomName()) end')\n";
  }
  script += "DoLuaEvent('if not elk.app.IsQuiting() then print(\"TOUR DONE\") end elk.app.Quit()')\n";
  return script;
}

struct Tour {
  int exitCode = 0;
  std::vector<std::string> failures;  // the lines that fail the tour
  std::string errors;
};

// Copies the pack, puts the tour in as its start-up script and runs it.
Tour RunTour(const std::string& pack, const std::vector<std::string>& remove = {}) {
  TempDir home;
  const fs::path copy = fs::path(home.Path()) / "data";
  fs::copy(pack, copy, fs::copy_options::recursive);
  for (const std::string& file : remove) fs::remove(copy / file);
  const std::vector<std::string> rooms = RoomsIn(copy.string());
  home.Write("data/startup.lua", TourScript(rooms));
  const long frames = static_cast<long>(rooms.size() + 1) * kFramesPerRoom + 100;
  Tour tour;
  tour.exitCode = RunHeartline({"--headless", "--data", copy.string(), "--options", home.File("Heartline.ini"),
                                "--fixed-step", std::to_string(kStepMs), "--frames", std::to_string(frames),
                                "--set", "Engine/TraceFileMisses=1", "--set", "Startup/SkipCredits=1", "--set",
                                "Engine/MaxErrorCount=1"},
                               home, &tour.errors, {}, 120);
  std::istringstream lines(tour.errors);
  std::vector<std::string> visited;
  bool done = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("MISS ", 0) == 0 || line.rfind("ERROR:", 0) == 0) tour.failures.push_back(line);
    if (line.rfind("TOUR AT ", 0) == 0) visited.push_back(line.substr(8));
    if (line == "TOUR DONE") done = true;
  }
  if (visited != rooms)
    tour.failures.push_back("the tour was in " + ::testing::PrintToString(visited) + ", not in " +
                            ::testing::PrintToString(rooms));
  // An error ends the run early (MaxErrorCount=1): the tour never reaches its end.
  if (!done) tour.failures.push_back("the tour did not reach its end");
  if (tour.exitCode != 0) tour.failures.push_back("exit code " + std::to_string(tour.exitCode));
  return tour;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

TEST(PackTour, EveryRoomOfThePackLoadsWithoutAMissOrAnError) {
  ASSERT_FALSE(RoomsIn(HEARTLINE_CONTENT_DIR).empty());
  const Tour tour = RunTour(HEARTLINE_CONTENT_DIR);
  EXPECT_TRUE(tour.failures.empty()) << ::testing::PrintToString(tour.failures) << "\n" << tour.errors;
}

TEST(PackTour, AMissingRoomPictureFailsTheTourNamingTheFileAndTheRoom) {
  const Tour tour = RunTour(HEARTLINE_CONTENT_DIR, {"HelpMenu/Help_BG.png"});
  EXPECT_TRUE(Has(tour.failures, "MISS HelpMenu/Help_BG.png (room HelpMenu)"))
      << ::testing::PrintToString(tour.failures) << "\n" << tour.errors;
}
