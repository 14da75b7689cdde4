#pragma once
// The main menu ("MainMenu"): six kiss buttons (play, help, options, high
// scores, change player, quit), the welcome board naming the current player
// and the host's blink. Play is enabled only for a named current player.
// The rooms it opens are pushed and come back with a pop.

#include <memory>

#include "game/CBaseWindow.h"
#include "game/floor/CAmbient.h"

class CKissButton;
class CStatusText;

class CMainMenu : public CBaseWindow {
public:
  enum ButtonId { kPlay = 0, kHelp, kOptions, kHiScores, kChangePlayer, kQuit, kButtonCount };
  static constexpr const char* kMusic = "MUSIC/music_menu.mp3";
  static constexpr const char* kQuitDialog = "COMMON/QuitConfirm.ini";

  CMainMenu();
  ~CMainMenu() override;

  /// The room, then the buttons and the welcome board.
  int OnRoomLoad() override;
  /// The welcome, Play's state, the music and the blink.
  int OnRoomEnter() override;
  /// Stops the blink.
  int OnRoomLeave() override;
  int OnRoomUnload() override;
  void OnTick(int elapsedMs) override;
  void OnButtonEvent(COrbButton* button, int event) override;

  /// "Welcome %s!" or "Select a new character."; Play follows the name.
  void ShowWelcome();
  /// Asks "Are you sure you want to quit?"; yes stops the music and quits.
  void AskQuit();

  CKissButton* GetButton(int id) const;
  CStatusText* GetWelcome() const { return m_welcome.get(); }
  CRandomRangeAmbient& GetBlink() { return m_blink; }

private:
  std::unique_ptr<CKissButton> m_buttons[kButtonCount];
  std::unique_ptr<CStatusText> m_welcome;
  CRandomRangeAmbient m_blink;
};
