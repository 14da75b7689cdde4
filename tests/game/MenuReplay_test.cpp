// The menus in the built game, played by the real program from hand-written
// replays; the profile store and the options file are read after the run.
// The places clicked are where the pack's pictures and the menus put their
// buttons.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/RunHeartline.h"
#include "support/TestSupport.h"

namespace {

struct Point {
  int x, y;
};

// Main menu, player menu, name dialog, yes/no dialogs and options.
constexpr Point kPlay{320, 277}, kChangePlayer{312, 443}, kQuit{317, 493}, kOptions{218, 340};
constexpr Point kNew{568, 213}, kDelete{568, 333}, kPlayerOk{374, 520};
constexpr Point kNameYes{315, 395}, kQuestionYes{315, 385}, kQuitYes{315, 363}, kQuitNo{485, 363};
constexpr Point kFullScreen{496, 108}, kOptionsOk{335, 523};

// A replay written line by line, counting its iterations.
class Replay {
public:
  /// settings: more "set" lines (a replay takes its options from them alone).
  explicit Replay(const std::string& settings = "") {
    m_text = "heartline-replay 1\nseed 1\nstart 1048576 1205750351\nset Startup/SkipCredits=1\n" + settings;
    Line("i +16 ActivateApp a=1");
    Idle(30);
  }
  void Line(const std::string& text) {
    m_text += text + "\n";
    ++m_iterations;
  }
  void Idle(int n) {
    m_text += "r " + std::to_string(n) + " 16\n";
    m_iterations += n;
  }
  void Click(Point p, int settle = 30) {
    const std::string at = " x=" + std::to_string(p.x) + " y=" + std::to_string(p.y);
    Line("i +16 MouseMove" + at);
    Idle(5);
    Line("i +16 LDown" + at + " buttons=1");
    Line("i +16 LUp" + at);
    Idle(settle);
  }
  void Key(int code) {
    Line("i +16 KeyDown a=" + std::to_string(code));
    Idle(30);
  }
  void Check(const char* room, const std::string& frame = "") {
    m_text +=
        "check " + std::to_string(m_iterations) + " room=" + room + (frame.empty() ? "" : " frame=" + frame) + "\n";
    ++m_checks;
  }
  const std::string& Text() const { return m_text; }
  int Checks() const { return m_checks; }
  long Iterations() const { return m_iterations; }

private:
  std::string m_text;
  long m_iterations = 0;
  int m_checks = 0;
};

// Runs the replay on the built content in home; extra words go to the program.
void Play(const Replay& replay, const TempDir& home, const std::vector<std::string>& extra = {}) {
  const std::string file = home.Write("run.replay", replay.Text());
  std::vector<std::string> args = {"--replay", file, "--data", HEARTLINE_CONTENT_DIR};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string errors;
  EXPECT_EQ(RunHeartline(args, home, &errors), 0) << replay.Text() << errors;
  EXPECT_NE(errors.find("and " + std::to_string(replay.Checks()) + " checkpoints"), std::string::npos) << errors;
}

const char* kStore = "Brightwell/Heartline/config.ini";

// The value of key in section of an INI text ("" when absent).
std::string ValueOf(const std::string& text, const std::string& section, const std::string& key) {
  const size_t start = text.find("[" + section + "]");
  if (start == std::string::npos) return "";
  const size_t end = text.find("\n[", start + 1);
  const std::string body = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const size_t at = body.find("\n" + key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return body.substr(from, body.find('\n', from) - from);
}

// A profile store with these names in slots 0, 1, …; the rest empty.
std::string StoreWith(const std::vector<std::string>& names, int current, int extraScore = 0) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "PLAYER_%03d", static_cast<int>(i));
    text += std::string("[") + section + "]\nPlayerName=" + names[i] + "\nTotalScore=" + std::to_string(extraScore) +
            "\nHighMap=3\n";
  }
  return text + "[GLOBAL]\nGlobalSfxVolume=100\nGlobalMusicVolume=12\nGlobalCurrentPlayer=" + std::to_string(current) +
         "\n";
}

}  // namespace

// A first run shows no player, and Play waits; a new profile keeps the name
// the dialog offers, and Play then opens the map. Enter answers the dialog
// as its Yes does.
TEST(MenuReplay, AFirstPlayerNamedPippaOpensPlay) {
  for (bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "Yes");
    TempDir home;
    Replay replay;
    replay.Click(kPlay);
    replay.Check("MainMenu");
    replay.Click(kChangePlayer);
    replay.Check("PlayerMenu");
    replay.Click(kNew);
    if (enter)
      replay.Key(13);
    else
      replay.Click(kNameYes);
    replay.Check("PlayerMenu");
    replay.Click(kPlayerOk);
    replay.Check("MainMenu");
    replay.Click(kPlay);
    replay.Check("MetaMap");
    Play(replay, home);
    const std::string store = home.Read(kStore);
    EXPECT_EQ(ValueOf(store, "PLAYER_000", "PlayerName"), "Pippa") << store;
    EXPECT_EQ(ValueOf(store, "PLAYER_001", "PlayerName"), "");
    EXPECT_EQ(ValueOf(store, "GLOBAL", "GlobalCurrentPlayer"), "0");
  }
}

TEST(MenuReplay, ASecondPippaIsRefused) {
  TempDir home;
  Replay replay;
  replay.Click(kChangePlayer);
  for (int i = 0; i < 2; ++i) {
    replay.Click(kNew);
    replay.Click(kNameYes);
  }
  replay.Check("PlayerMenu");
  replay.Click(kPlayerOk);
  replay.Check("MainMenu");
  Play(replay, home);
  const std::string store = home.Read(kStore);
  EXPECT_EQ(ValueOf(store, "PLAYER_000", "PlayerName"), "Pippa");
  EXPECT_EQ(ValueOf(store, "PLAYER_001", "PlayerName"), "") << store;
}

TEST(MenuReplay, DeletingOneOfTwoResetsItsSlotAndChoosesTheFirstNamedRow) {
  TempDir home;
  home.Write(kStore, StoreWith({"Ann", "Bo"}, 1, 500));
  Replay replay;
  replay.Click(kChangePlayer);
  replay.Click(kDelete);  // the chosen row is the current player's, Bo
  replay.Click(kQuestionYes);
  replay.Check("PlayerMenu");
  replay.Click(kPlayerOk);
  replay.Check("MainMenu");
  Play(replay, home);
  const std::string store = home.Read(kStore);
  EXPECT_EQ(ValueOf(store, "PLAYER_000", "PlayerName"), "Ann");
  EXPECT_EQ(ValueOf(store, "PLAYER_000", "TotalScore"), "500");
  EXPECT_EQ(ValueOf(store, "PLAYER_001", "PlayerName"), "") << store;
  EXPECT_EQ(ValueOf(store, "PLAYER_001", "TotalScore"), "0");
  EXPECT_EQ(ValueOf(store, "PLAYER_001", "HighMap"), "1");
  EXPECT_EQ(ValueOf(store, "GLOBAL", "GlobalCurrentPlayer"), "0");
}

TEST(MenuReplay, WithOnePlayerDeleteAsksNothingAndKeepsThem) {
  TempDir home;
  home.Write(kStore, StoreWith({"Ann"}, 0));
  Replay replay;
  replay.Click(kChangePlayer);
  replay.Click(kDelete);
  replay.Click(kQuestionYes);  // where Yes would be: no question is open
  replay.Click(kPlayerOk);
  replay.Check("MainMenu");
  Play(replay, home);
  EXPECT_EQ(ValueOf(home.Read(kStore), "PLAYER_000", "PlayerName"), "Ann");
}

TEST(MenuReplay, TheFullScreenBoxFlippedThenOkRestartsOnceIntoTheMainMenu) {
  TempDir home;
  const std::string options = home.Write("Heartline.ini", "[Engine]\nUseDirectDraw=0\n[Options]\nAllUsers=1\n");
  // The run starts in a window, as the file says.
  Replay replay("set Engine/UseDirectDraw=0\n");
  replay.Click(kOptions);
  replay.Check("OptionsMenu");
  replay.Click(kFullScreen);
  replay.Click(kOptionsOk, 60);
  replay.Check("MainMenu");
  Play(replay, home, {"--options", options});
  const std::string text = home.Read("Heartline.ini");
  EXPECT_EQ(ValueOf(text, "Engine", "UseDirectDraw"), "1") << text;
  EXPECT_EQ(ValueOf(text, "Options", "AllUsers"), "1");
  // One start-up, one restart.
  const std::string log = home.Read("dating.log");
  size_t starts = 0;
  for (size_t at = log.find("CHeartlineApp::Initialize()"); at != std::string::npos;
       at = log.find("CHeartlineApp::Initialize()", at + 1))
    ++starts;
  EXPECT_EQ(starts, 2u) << log;
}

TEST(MenuReplay, QuitNoStaysAndQuitYesEndsTheRunWithCode0) {
  TempDir home;
  Replay replay;
  replay.Click(kQuit);
  replay.Click(kQuitNo);
  replay.Check("MainMenu");
  replay.Click(kQuit);
  const std::string at = " x=" + std::to_string(kQuitYes.x) + " y=" + std::to_string(kQuitYes.y);
  replay.Line("i +16 MouseMove" + at);
  replay.Idle(5);
  replay.Line("i +16 LDown" + at + " buttons=1");
  replay.Line("i +16 LUp" + at);
  // The run ends by itself in the iteration of the answer.
  const std::string text = replay.Text() + "end " + std::to_string(replay.Iterations()) + "\n";
  const std::string file = home.Write("quit.replay", text);
  std::string errors;
  EXPECT_EQ(RunHeartline({"--replay", file, "--data", HEARTLINE_CONTENT_DIR}, home, &errors), 0) << errors;
  EXPECT_EQ(errors.find("diverged"), std::string::npos) << text << errors;
}

// Golden frames: whole frames of the menus pinned by their hash at a replay's
// checkpoint (the hash is printed when a frame differs). A change of the
// menus' pictures, fonts or drawing changes them on purpose: run the test,
// look at the frames (heartline --replay … --screenshot) and take the new
// hashes it prints.
TEST(MenuReplay, GoldenFrames) {
  struct Case {
    const char* name;
    std::string store;
    std::string topTen;
    Point click;  // {0, 0}: none
    const char* room;
    const char* frame;
  };
  const Case cases[] = {
      {"the main menu without a player", "", "", {0, 0}, "MainMenu", "27ae4604e6d7b589"},
      {"the main menu with a player", StoreWith({"Ann"}, 0), "", {0, 0}, "MainMenu", "10e539363d56850f"},
      {"the player menu with three names", StoreWith({"Ann", "Bo", "Cy"}, 1), "", kChangePlayer, "PlayerMenu",
       "a40daaffbe356199"},
      {"the score menu with a prepared table", StoreWith({"Ann"}, 0),
       "[Score1]\nName=Ann\nScore=9000\n[Score2]\nName=Bo\nScore=4000\n", Point{310, 388}, "ScoreMenu",
       "4d38d411cbfb78af"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    if (!c.store.empty()) home.Write(kStore, c.store);
    if (!c.topTen.empty()) home.Write("Brightwell/Heartline/Scripts/topTen.ini", c.topTen);
    Replay replay;
    if (c.click.x != 0) replay.Click(c.click);
    // Away from every button, so that none shows its hover frame.
    replay.Line("i +16 MouseMove x=790 y=590");
    replay.Idle(20);
    replay.Check(c.room, c.frame);
    Play(replay, home);
  }
}
