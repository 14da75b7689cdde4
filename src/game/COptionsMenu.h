#pragma once
// Options ("OptionsMenu"): the music and sound-effect volumes on two
// scroll bars (0–127, heard at once while dragged), the full-screen check
// box, the credits, OK (keeps and saves; a changed box restarts the
// display) and Cancel. Leaving any way but OK puts back the volumes found
// on entry, the music's included.

#include <memory>

#include "game/CBaseWindow.h"
#include "ui/CxScrollBar.h"

class COrbButton;

class COptionsMenu : public CBaseWindow, public CxScrollBarListener {
public:
  static constexpr const char* kThumb = "Common/But_A_ScrollHorz_01.png";
  static constexpr int kBarWidth = 260;
  static constexpr int kPositions = 128;
  static constexpr const char* kMenuMusic = "MUSIC/music_menu.mp3";

  COptionsMenu();
  ~COptionsMenu() override;

  int OnRoomLoad() override;
  /// Without OK, the volumes found on entry come back.
  int OnRoomLeave() override;
  int OnRoomUnload() override;
  void OnButtonEvent(COrbButton* button, int event) override;
  /// A bar's new value goes to its volume at once.
  void OnScrollBarValue(CxScrollBar* bar, int value) override;

  /// Plays the back sound, keeps the volumes, saves all profiles; then goes
  /// back, or restarts the display when the box disagrees with the setting.
  void Accept();
  /// The credits dialog, then the menu's music again.
  void ShowCredits();

  CxScrollBar& GetMusicBar() { return m_musicBar; }
  CxScrollBar& GetEffectsBar() { return m_effectsBar; }
  COrbButton* GetCheckBox() const { return m_checkBox.get(); }
  COrbButton* GetButton(const char* name) const;

private:
  void MakeBar(CxScrollBar& bar, const char* name, int x, int y, int value);
  /// Sets both volumes where they reach: the profile, the rooms' sounds and
  /// the music playing.
  static void ApplyVolumes(int effects, int music);

  CxScrollBar m_musicBar;
  CxScrollBar m_effectsBar;
  std::unique_ptr<COrbButton> m_checkBox, m_credits, m_ok, m_cancel;
  int m_entryEffects = 0;
  int m_entryMusic = 0;
  bool m_accepted = false;
  bool m_ready = false;  // the bars report only once they are set up
};
