// The menus in-process on the built content and the null platform: what
// each shows and keeps, driven by mouse and key messages as a player
// gives them, with the profile store prepared or read where it matters.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/CxClipboard.h"
#include "base/CxKeyCodes.h"
#include "base/CxMainLoopHook.h"
#include "game/CHeartlineApp.h"
#include "game/CHelpMenu.h"
#include "game/CKissButton.h"
#include "game/CLocalizedDialog.h"
#include "game/CMainMenu.h"
#include "game/COptionsMenu.h"
#include "game/CPlayerMenu.h"
#include "game/CScoreMenu.h"
#include "game/CStatusText.h"
#include "game/CTextDialog.h"
#include "game/GameFixtures.h"
#include "graphics/CxDisplayTree.h"
#include "orb/COrbButton.h"
#include "support/AppHarness.h"

namespace {

// The profile store, relative to the harness folder: tests write it before Run so the game finds
// it at start-up, and read it back after Run to see what the menus saved.
const char* kStore = "data/Brightwell/Heartline/config.ini";

// Each section is named "PLAYER_00" plus the index, so indices 0 to 9 give PLAYER_000 to
// PLAYER_009. The GLOBAL volumes, 100 for effects and 12 for music, are the values the options
// test expects back after Cancel.
std::string StoreWith(const std::vector<std::string>& names, int current) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += "[PLAYER_00" + std::to_string(i) + "]\nPlayerName=" + names[i] + "\n";
  return text + "[GLOBAL]\nGlobalSfxVolume=100\nGlobalMusicVolume=12\nGlobalCurrentPlayer=" + std::to_string(current) +
         "\n";
}

// Only LDown carries button bit 1; moves and LUp carry 0, including the moves in the middle of a
// drag.
CxMessage Mouse(CxMessage::Kind kind, int x, int y) {
  CxMessage m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  m.buttons = kind == CxMessage::LDown ? 1u : 0u;
  return m;
}

// Runs the game on the built content. Each frame: while a dialog of the game
// runs, dialog(app, dialog) may answer it; otherwise work(app, frame) runs
// until it returns false.
class ContentRun : public CxMainLoopHook {
public:
  using Work = std::function<bool(CHeartlineApp& app, int frame)>;
  using Dialog = std::function<void(CHeartlineApp& app, CLocalizedDialog& dialog)>;

  // With no dialog callback, dialog frames are still counted and skipped, but nothing answers the
  // dialog.
  ContentRun(AppHarness& harness, Work work, Dialog dialog = {})
      : m_harness(harness), m_work(std::move(work)), m_dialog(std::move(dialog)) {}

  // The options file written here turns off DirectDraw and skips the credits and intro movies.
  // InstallPath points the game at the built content before Main starts. m_app is set before Main
  // so OnMainLoop can reach the app, and Run returns Main's exit code, which every test expects to
  // be 0.
  int Run() {
    WriteCursors(m_harness.dir);
    CurrentFolder here(m_harness.dir.Path());
    CHeartlineApp app(m_harness
                          .WriteOptions("[Engine]\nUseDirectDraw=0\n[Startup]\nSkipCredits=1\nSkipIntroMovies=1\n"
                                        "[Options]\nResetLogFileEachSession=1\n")
                          .c_str());
    app.SetString("Startup", "InstallPath", HEARTLINE_CONTENT_DIR);
    m_app = &app;
    return app.Main({"heartline"});
  }
  // Nothing happens before Run has set the app or after work has finished. A focused dialog, or a
  // focused edit field whose parent is a dialog, marks a dialog frame: it is counted and offered
  // to the dialog callback, and work is skipped. Work therefore never runs while a modal dialog is
  // open, and m_frame does not advance then.
  void OnMainLoop() override {
    if (m_done || !m_app) return;
    if (auto* dialog = dynamic_cast<CLocalizedDialog*>(CxDisplayTree::Focus())) {
      ++dialogFrames;
      if (m_dialog) m_dialog(*m_app, *dialog);
      return;
    }
    if (auto* field = dynamic_cast<CxEditText*>(CxDisplayTree::Focus())) {
      if (auto* dialog = dynamic_cast<CLocalizedDialog*>(field->GetParent())) {
        ++dialogFrames;
        if (m_dialog) m_dialog(*m_app, *dialog);
        return;
      }
    }
    // Frames passed to work start at 1 and count only frames without a dialog. Returning false
    // ends the run once: m_done stops further calls, and the app is asked to quit.
    if (!m_work(*m_app, ++m_frame)) {
      m_done = true;
      m_app->RequestQuit();
    }
  }
  // Messages go into the harness window's queue and are handled by the game in later frames, not
  // during this call.
  void Push(const CxMessage& m) { m_harness.window.Push(m); }
  void Click(int x, int y) {
    for (const CxMessage& m : ClickMessages(x, y)) Push(m);
  }
  // Public so that tests can assert that no dialog ever opened.
  int dialogFrames = 0;

private:
  AppHarness& m_harness;
  Work m_work;
  Dialog m_dialog;
  CHeartlineApp* m_app = nullptr;
  int m_frame = 0;
  bool m_done = false;
};

// Returns null while another room is current, so the work callbacks use it both to wait for a room
// and to see when it has changed.
template <typename Room>
Room* Current(CHeartlineApp& app) {
  return dynamic_cast<Room*>(app.GetCurrentRoom());
}

}  // namespace

TEST(MainMenuRoom, TheWelcomeNamesTheCurrentPlayerAndPlayWaitsForOne) {
  struct Case {
    const char* name;
    std::string store;
    const char* text;
    bool playEnabled;
  };
  const Case cases[] = {{"a first run", "", "Select a new character.", false},
                        {"a named player", StoreWith({"Ann", "Bo"}, 1), "Welcome Bo!", true},
                        {"an empty current slot", StoreWith({"Ann", ""}, 1), "Select a new character.", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    if (!c.store.empty()) harness.dir.Write(kStore, c.store);
    std::string text;
    // Starts opposite to the expected value, so a run that never reaches the menu fails the check.
    bool enabled = !c.playEnabled;
    bool sixKisses = false;
    ContentRun run(harness, [&](CHeartlineApp& app, int) {
      CMainMenu* menu = Current<CMainMenu>(app);
      // The menu and its welcome text may not exist in the first frames; returning true keeps
      // waiting.
      if (!menu || !menu->GetWelcome()) return true;
      text = menu->GetWelcome()->GetText().c_str();
      enabled = menu->GetButton(CMainMenu::kPlay)->IsEnabled();
      sixKisses = true;
      // sixKisses stays true only if every one of the kButtonCount buttons uses CKissButton's
      // rollover pause.
      for (int i = 0; i < CMainMenu::kButtonCount; ++i)
        sixKisses = sixKisses && menu->GetButton(i)->GetRolloverPause() == CKissButton::kRolloverPause;
      return false;
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(enabled, c.playEnabled);
    EXPECT_TRUE(sixKisses);
  }
}

TEST(PlayerMenuRoom, NewWithTenNamesAndDeleteWithOneAskNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> names;
    bool newPlayer;  // else delete
  };
  const Case cases[] = {
      {"New with ten names", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, true},
      {"Delete with one name", {"Ann"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    harness.dir.Write(kStore, StoreWith(c.names, 0));
    // -1 marks a run that never reached the player menu; no case expects that value.
    int used = -1;
    ContentRun run(
        harness,
        [&](CHeartlineApp& app, int) {
          // From the main menu the player menu is pushed, and later frames wait until it becomes
          // current.
          if (Current<CMainMenu>(app)) {
            app.PushRoom("PlayerMenu");
            return true;
          }
          CPlayerMenu* menu = Current<CPlayerMenu>(app);
          if (!menu) return true;
          if (c.newPlayer)
            menu->NewPlayer();
          else
            menu->DeletePlayer();
          used = 0;
          // The count of slots in use after the call must equal the count of names written, so
          // nothing was added or removed. dialogFrames of 0 shows that no question was asked. The
          // dialog callback only closes a dialog if one opens anyway.
          for (int slot = 0; slot < CDatingGame::kPlayerCount; ++slot)
            used += app.GetGame().Profile(slot).InUse() ? 1 : 0;
          return false;
        },
        [](CHeartlineApp&, CLocalizedDialog& dialog) { dialog.EndModalLoop(); });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.dialogFrames, 0);
    EXPECT_EQ(used, static_cast<int>(c.names.size()));
  }
}

TEST(PlayerMenuRoom, EditPresetsTheNameAndTakesANewOne) {
  AppHarness harness;
  harness.dir.Write(kStore, StoreWith({"Ann", "Bo"}, 1));
  std::string preset, title;
  std::string names[2];
  ContentRun run(
      harness,
      [&](CHeartlineApp& app, int) {
        if (Current<CMainMenu>(app)) {
          app.PushRoom("PlayerMenu");
          return true;
        }
        CPlayerMenu* menu = Current<CPlayerMenu>(app);
        if (!menu) return true;
        // The current player is slot 1, Bo. The dialog is answered inside the dialog callback
        // while EditPlayer runs, so the names read on the next line already hold the answer.
        menu->EditPlayer();
        for (int i = 0; i < 2; ++i) names[i] = app.GetGame().Profile(i).name.c_str();
        return false;
      },
      [&](CHeartlineApp&, CLocalizedDialog& dialog) {
        auto* text = dynamic_cast<CTextDialog*>(&dialog);
        // A failed ASSERT returns from this callback only, so preset and title stay empty and the
        // later checks fail.
        ASSERT_NE(text, nullptr);
        preset = text->GetText().c_str();
        title = dialog.GetMessageText().GetText().c_str();
        // Typing replaces the selected name; Enter answers yes.
        for (int key : {int{'C'}, int{'y'}, 13}) text->GetField().OnKeyHit(key, 0);
      });
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(preset, "Bo");
  EXPECT_EQ(title, "Edit Name");
  EXPECT_EQ(names[0], "Ann");
  EXPECT_EQ(names[1], "Cy");
}

TEST(NameDialog, KeepsNineCharactersOfAPasteAndRefusesTheCommentSign) {
  struct Case {
    const char* name;
    std::string paste;  // pasted over the selected "Pippa"; empty: typed instead
    std::vector<int> keys;
    const char* kept;
  };
  const Case cases[] = {
      {"a 300-character paste", std::string(300, 'x'), {}, "xxxxxxxxx"},
      {"a paste with the comment sign", "An;n", {}, "Ann"},
      {"typed with the comment sign", "", {'A', ';', 'n', 'n'}, "Ann"},
      {"typed past nine", "", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k'}, "abcdefghi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    std::string kept;
    bool focused = false;
    ContentRun run(harness, [&](CHeartlineApp&, int frame) {
      // Waits three frames. The dialog built here is never run modally: its field is driven by
      // calls to OnKeyHit.
      if (frame < 3) return true;
      CTextDialog dialog;
      dialog.LoadDefinition("COMMON/TextFieldDialog.ini");
      // Taken before the loop, as the dialog gives it on opening.
      dialog.SetFocus();
      focused = CxDisplayTree::Focus() == &dialog.GetField();
      CxEditText& field = dialog.GetField();
      if (!c.paste.empty()) {
        ElkClipboard().SetText(c.paste);
        // Ctrl+V is the Ctrl flag combined with 'v'. The pasted text replaces the preset that the
        // dialog selects.
        field.OnKeyHit(kKeyCtrlFlag | 'v', 0);
      }
      // In the typed cases, the first key replaces the selected preset. The later keys append
      // until nine characters are kept, so 'j' and 'k' in the last case are dropped.
      for (int key : c.keys) field.OnKeyHit(key, 0);
      kept = dialog.GetText().c_str();
      return false;
    });
    EXPECT_EQ(run.Run(), 0);
    EXPECT_TRUE(focused);
    EXPECT_EQ(kept, c.kept);
  }
}

TEST(OptionsRoom, DraggedBarsComeBackOnCancelAndStayOnOkStoppingAtTheirEnds) {
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    AppHarness harness;
    harness.dir.Write(kStore, StoreWith({"Ann"}, 0));
    int step = 0;
    int whileDragged[2] = {-1, -1};  // music, effects, as heard during the drag
    int musicPlayingVolume = -1;
    int after[3] = {-1, -1, -1};  // music, effects, the music's own volume
    // The callback needs the ContentRun it is stored in, so it reaches it through this pointer,
    // which is set before Run.
    ContentRun* self = nullptr;
    ContentRun run(harness, [&](CHeartlineApp& app, int) {
      if (step == 0 && Current<CMainMenu>(app)) {
        app.PushRoom("OptionsMenu");
        step = 1;
        return true;
      }
      COptionsMenu* menu = Current<COptionsMenu>(app);
      if (step == 1 && menu) {
        // The music heart far past the right end, the effects heart past the left.
        auto drag = [&](CxScrollBar& bar, int toX) {
          // The point (14, 14) in thumb coordinates is turned into screen coordinates so the press
          // lands on the thumb.
          const CxPoint thumb = bar.GetThumb()->LocalToScreen(CxPoint{14, 14});
          self->Push(Mouse(CxMessage::MouseMove, thumb.x, thumb.y));
          self->Push(Mouse(CxMessage::LDown, thumb.x, thumb.y));
          for (int i = 1; i <= 4; ++i)
            self->Push(Mouse(CxMessage::MouseMove, thumb.x + (toX - thumb.x) * i / 4, thumb.y + 40));
          self->Push(Mouse(CxMessage::LUp, toX, thumb.y + 40));
        };
        // The music thumb is dragged past the right end and must stop at 127; the effects thumb is
        // dragged past the left end and must stop at 0.
        drag(menu->GetMusicBar(), 790);
        drag(menu->GetEffectsBar(), 5);
        step = 2;
        return true;
      }
      // Frames 2 to 39 only wait, so the queued drag messages are handled before the volumes are
      // read.
      if (step >= 2 && step < 40 && menu) {
        ++step;
        return true;
      }
      // The volumes are read while the menu is still open, which shows the drag takes effect
      // before OK. The click then lands on the centre of OK or Cancel.
      if (step == 40 && menu) {
        whileDragged[0] = app.GetGame().GetMusicVolume();
        whileDragged[1] = app.GetGame().GetSfxVolume();
        musicPlayingVolume = app.GetMusicVolume();
        COrbButton* button = menu->GetButton(ok ? "OK" : "Cancel");
        const CxPoint centre = button->LocalToScreen(CxPoint{button->GetWidth() / 2, button->GetHeight() / 2});
        self->Click(centre.x, centre.y);
        step = 41;
        return true;
      }
      // Once back in the main menu, the game's stored volumes and the volume of the playing music
      // are read.
      if (step == 41 && Current<CMainMenu>(app)) {
        after[0] = app.GetGame().GetMusicVolume();
        after[1] = app.GetGame().GetSfxVolume();
        after[2] = app.GetMusicVolume();
        return false;
      }
      // When no step applies, the run continues while step is below 200.
      return step < 200;
    });
    self = &run;
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(whileDragged[0], 127);
    EXPECT_EQ(whileDragged[1], 0);
    EXPECT_EQ(musicPlayingVolume, 127);
    if (ok) {
      EXPECT_EQ(after[0], 127);
      EXPECT_EQ(after[1], 0);
      EXPECT_EQ(after[2], 127);
      const std::string store = harness.dir.Read(kStore);
      EXPECT_NE(store.find("GlobalMusicVolume=127"), std::string::npos) << store;
      EXPECT_NE(store.find("GlobalSfxVolume=0"), std::string::npos) << store;
    } else {
      // Cancel restores the store's values, 12 for music and 100 for effects, to both the game and
      // the playing music.
      EXPECT_EQ(after[0], 12);
      EXPECT_EQ(after[1], 100);
      EXPECT_EQ(after[2], 12);
    }
  }
}

TEST(HelpRoom, TheArrowsWrapBothWays) {
  AppHarness harness;
  int count = 0;
  std::vector<int> pages;
  int step = 0;
  ContentRun* self = nullptr;
  ContentRun run(harness, [&](CHeartlineApp& app, int) {
    if (step == 0 && Current<CMainMenu>(app)) {
      app.PushRoom("HelpMenu");
      step = 1;
      return true;
    }
    CHelpMenu* menu = Current<CHelpMenu>(app);
    if (!menu) return step < 400;
    count = menu->GetPageCount();
    // step counts only frames spent in the help menu.
    ++step;
    // Every 10 frames a click: the right arrow as often as there are pages,
    // then the left one once.
    if (step % 10 == 0) {
      const int clicks = step / 10;
      pages.push_back(menu->GetPage());
      // With four pages, clicks 1 to 4 press Right and click 5 presses Left; click 6 only records
      // the page and ends. Recorded before each click, the pages are 0, 1, 2, 3, then 0 after
      // Right wraps from the last page, then 3 after Left wraps from the first.
      if (clicks > count + 1) return false;
      COrbButton* arrow = menu->GetButton(clicks <= count ? "Right" : "Left");
      const CxPoint centre = arrow->LocalToScreen(CxPoint{arrow->GetWidth() / 2, arrow->GetHeight() / 2});
      self->Click(centre.x, centre.y);
    }
    return true;
  });
  self = &run;
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 0, 3}));
}

TEST(ScoreRoom, ShowsTheTableAndWhatItCanReadOfAGarbledOne) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> lines;  // the first lines shown
  };
  const Case cases[] = {
      {"a prepared table",
       "[Score1]\nName=Ann\nScore=9000\n[Score2]\nName=Bo\nScore=4000\n",
       {"1. 9000 ------- Ann", "2. 4000 ------- Bo", "3. 0 ------- "}},
      {"garbage around readable lines",
       std::string("\x01\xff[Score1\nName=Cy\n[Score2]\nScore=12abc\nName=Di\n==\n[Score3]\nScore=\n", 58),
       {"1. 0 ------- ", "2. 12 ------- Di", "3. 0 ------- "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppHarness harness;
    // The score table is read from Scripts/topTen.ini under the data folder.
    harness.dir.Write("data/Brightwell/Heartline/Scripts/topTen.ini", c.table);
    std::vector<std::string> shown;
    ContentRun run(harness, [&](CHeartlineApp& app, int) {
      if (Current<CMainMenu>(app)) {
        app.PushRoom("ScoreMenu");
        return true;
      }
      CScoreMenu* menu = Current<CScoreMenu>(app);
      if (!menu) return true;
      // All kLines lines are read; the test expects 10. Each line shows the rank, the score,
      // dashes and the name. An entry that is absent shows a score of 0 and no name.
      for (int i = 0; i < CScoreMenu::kLines; ++i) shown.push_back(menu->GetLine(i)->GetText().c_str());
      return false;
    });
    EXPECT_EQ(run.Run(), 0);
    ASSERT_EQ(shown.size(), 10u);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(shown[i], c.lines[i]) << i;
    EXPECT_EQ(shown[9], "10. 0 ------- ");
  }
}
