// The real executable on the content this build made: it starts, runs its
// first room headless, records a run and plays it back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/InputRecording.h"
#include "game/RunHeartline.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxPngCodec.h"
#include "support/TestSupport.h"

TEST(BuiltContent, RunsHeadlessAndWritesItsLastFrame) {
  TempDir home;
  const std::string shot = home.File("shot.png");
  std::string errors;
  ASSERT_EQ(
      RunHeartline({"--headless", "--frames", "200", "--fixed-step", "16", "--data", HEARTLINE_CONTENT_DIR, "--options",
                    home.File("Heartline.ini"), "--set", "Startup/SkipCredits=1", "--screenshot", shot},
                   home, &errors),
      0)
      << errors;
  const std::string bytes = home.Read("shot.png");
  CxDrawSurface picture;
  ASSERT_EQ(CxPngCodec::Decode(&picture, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  EXPECT_EQ(picture.GetWidth(), 800);
  EXPECT_EQ(picture.GetHeight(), 600);
}

TEST(BuiltContent, ARecordedHeadlessRunReplaysAndAChangedOneIsCaught) {
  TempDir home;
  const std::string recordFile = home.File("run.replay");
  std::string errors;
  ASSERT_EQ(RunHeartline({"--headless", "--frames", "120", "--data", HEARTLINE_CONTENT_DIR, "--options",
                          home.File("Heartline.ini"), "--set", "Startup/SkipCredits=1", "--record", recordFile},
                         home, &errors),
            0)
      << errors;
  InputRecording recording;
  std::string error;
  ASSERT_TRUE(recording.Parse(home.Read("run.replay"), &error)) << error;
  EXPECT_EQ(recording.IterationCount(), 120);
  ASSERT_FALSE(recording.checkpoints.empty());
  EXPECT_EQ(recording.checkpoints.back().room, "MainMenu");

  // Replayed from another folder: the recording carries what the run needs.
  TempDir elsewhere;
  EXPECT_EQ(RunHeartline({"--replay", recordFile, "--data", HEARTLINE_CONTENT_DIR}, elsewhere, &errors), 0) << errors;
  EXPECT_NE(errors.find("replay matched 120 iterations"), std::string::npos) << errors;

  recording.checkpoints.back().frameHash ^= 1;
  const std::string changed = elsewhere.Write("changed.replay", recording.Format());
  EXPECT_EQ(RunHeartline({"--replay", changed, "--data", HEARTLINE_CONTENT_DIR}, elsewhere, &errors), 3);
  EXPECT_NE(errors.find("replay diverged: iteration 120: frame hash"), std::string::npos) << errors;

  const std::string broken = elsewhere.Write("broken.replay", "heartline-replay 1\nr 5\n");
  EXPECT_EQ(RunHeartline({"--replay", broken}, elsewhere, &errors), 2);
  EXPECT_NE(errors.find("broken.replay: line 2: \"r\" needs"), std::string::npos) << errors;
}

TEST(BuiltContent, EveryMainMenuButtonOpensItsRoomAndBackReturns) {
  // Clicks replayed headless: move onto the button, press and release,
  // let the room change run, then the same with the room's way back. Play
  // waits for a player: the profile replays show it opening the map.
  struct Case {
    const char* room;
    int x, y;          // a point on the main menu's button
    int backX, backY;  // a point on the room's way back
  };
  const Case cases[] = {{"HelpMenu", 358, 330, 424, 570},
                        {"OptionsMenu", 218, 340, 495, 523},
                        {"ScoreMenu", 310, 388, 429, 510},
                        {"PlayerMenu", 310, 440, 374, 520}};
  TempDir home;
  for (const Case& c : cases) {
    auto click = [](int x, int y) {
      return "i +16 MouseMove x=" + std::to_string(x) + " y=" + std::to_string(y) +
             "\nr 5 16\ni +16 LDown x=" + std::to_string(x) + " y=" + std::to_string(y) +
             " buttons=1\ni +16 LUp x=" + std::to_string(x) + " y=" + std::to_string(y) + "\nr 30 16\n";
    };
    const std::string run =
        "heartline-replay 1\nseed 1\nstart 1048576 1205750351\nset Startup/SkipCredits=1\n"
        "i +16 ActivateApp a=1\nr 30 16\n" +
        click(c.x, c.y) + "check 68 room=" + c.room + "\n" + click(c.backX, c.backY) + "check 105 room=MainMenu\n";
    const std::string file = home.Write(std::string(c.room) + ".replay", run);
    std::string errors;
    EXPECT_EQ(RunHeartline({"--replay", file, "--data", HEARTLINE_CONTENT_DIR}, home, &errors), 0) << c.room << errors;
    EXPECT_NE(errors.find("replay matched 107 iterations and 2 checkpoints"), std::string::npos) << errors;
  }
}
