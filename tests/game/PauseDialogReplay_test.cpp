// The pause dialog in the built game: Esc asks "Game Paused"; No goes back
// to the room, Yes to the main menu. Played by the real program from a
// hand-written replay, with the buttons where the pack's dialog file puts
// them (read from the dialog itself in a run of the same content).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/CBaseWindow.h"
#include "game/CHeartlineApp.h"
#include "game/CLocalizedDialog.h"
#include "game/GameFixtures.h"
#include "game/RunHeartline.h"
#include "graphics/CxDisplayTree.h"
#include "orb/COrbButton.h"
#include "support/AppHarness.h"

namespace {

bool ContentHasPauseDialog() {
  for (const char* folder : {"Common", "COMMON", "common"})
    if (std::filesystem::exists(std::string(HEARTLINE_CONTENT_DIR) + "/" + folder + "/PopupMenu.ini")) return true;
  return false;
}

struct PauseDialogSeen {
  std::string text;
  CxPoint yes{-1, -1}, no{-1, -1};  // the buttons' centres on the screen
};

CxPoint CentreOnScreen(const CxDisplayObject& dialog, const CxDisplayObject* button) {
  if (!button) return CxPoint{-1, -1};
  return CxPoint{dialog.GetPosition().x + button->GetPosition().x + button->GetWidth() / 2,
                 dialog.GetPosition().y + button->GetPosition().y + button->GetHeight() / 2};
}

// Opens the pause dialog of the main menu in a run of the content and notes
// its text and buttons; answers it with No.
PauseDialogSeen LookAtThePauseDialog() {
  PauseDialogSeen seen;
  AppHarness harness;
  CurrentFolder here(harness.dir.Path());
  CHeartlineApp app(
      harness.WriteOptions("[Startup]\nSkipCredits=1\nSkipIntroMovies=1\n[Engine]\nUseDirectDraw=0\n").c_str());
  app.SetString("Startup", "InstallPath", HEARTLINE_CONTENT_DIR);
  class Hook : public CxMainLoopHook {
  public:
    std::function<void()> work;
    void OnMainLoop() override { work(); }
  } hook;
  int frame = 0;
  bool asked = false;
  hook.work = [&] {
    ++frame;
    if (auto* dialog = dynamic_cast<CLocalizedDialog*>(CxDisplayTree::Focus())) {
      if (seen.text.empty()) {
        seen.text = dialog->GetMessageText().GetText().c_str();
        seen.yes = CentreOnScreen(*dialog, dialog->FindButton("Yes"));
        seen.no = CentreOnScreen(*dialog, dialog->FindButton("No"));
        for (const CxMessage& m : ClickMessages(seen.no.x, seen.no.y)) harness.window.Push(m);
      }
      return;
    }
    if (asked || frame > 200) {
      app.RequestQuit();
      return;
    }
    if (auto* room = dynamic_cast<CBaseWindow*>(app.GetCurrentRoom())) {
      asked = true;
      room->OnKeyHit(27, 0);
    }
  };
  app.Main({"heartline"});
  return seen;
}

}  // namespace

TEST(PauseDialogReplay, EscAsksGamePausedNoStaysAndYesGoesToTheMainMenu) {
  if (!ContentHasPauseDialog()) GTEST_SKIP() << "the content has no Common/PopupMenu.ini yet";
  const PauseDialogSeen seen = LookAtThePauseDialog();
  ASSERT_EQ(seen.text, "Game Paused");
  ASSERT_GE(seen.yes.x, 0);
  ASSERT_GE(seen.no.x, 0);

  long iteration = 0;
  std::string run =
      "heartline-replay 1\nseed 1\nstart 1048576 1205750351\nset Startup/SkipIntroMovies=1\nset "
      "Startup/SkipCredits=1\n";
  auto line = [&](const std::string& text) {
    run += text + "\n";
    ++iteration;
  };
  auto idle = [&](int n) {
    run += "r " + std::to_string(n) + " 16\n";
    iteration += n;
  };
  auto click = [&](const CxPoint& p) {
    const std::string at = " x=" + std::to_string(p.x) + " y=" + std::to_string(p.y);
    line("i +16 MouseMove" + at);
    idle(5);
    line("i +16 LDown" + at + " buttons=1");
    line("i +16 LUp" + at);
    idle(30);
  };
  auto check = [&](const char* room) { run += "check " + std::to_string(iteration) + " room=" + room + "\n"; };
  line("i +16 ActivateApp a=1");
  idle(30);
  click(CxPoint{358, 330});  // the main menu's help button
  check("HelpMenu");
  line("i +16 KeyDown a=27");  // Esc: "Game Paused"
  idle(10);
  click(seen.no);
  check("HelpMenu");
  line("i +16 KeyDown a=27");
  idle(10);
  click(seen.yes);
  check("MainMenu");

  TempDir home;
  const std::string file = home.Write("pause.replay", run);
  std::string errors;
  EXPECT_EQ(RunHeartline({"--replay", file, "--data", HEARTLINE_CONTENT_DIR}, home, &errors), 0) << run << errors;
  EXPECT_NE(errors.find("and 3 checkpoints"), std::string::npos) << errors;
}
