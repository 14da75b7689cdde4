#pragma once
// The level summary panel that opens the floor: it judges the player's
// three level-select choices one after another (a mark, and for a right one
// +2 bonus with glitter, an icon and a sound), then shows its OK button,
// which reports (0, bonus) to its owner. A full-screen overlay at (0, 0).

#include <memory>

#include "base/CxTimer.h"
#include "game/CStatusText.h"
#include "game/C_HeartlineControl.h"
#include "graphics/CxSprite.h"
#include "orb/COrbSprite.h"
#include "ui/CxButton.h"

class CBaseWindow;

class C_SelectScore : public CxSprite, public CxButtonListener, public C_ControlID {
public:
  static constexpr const char* kBackground = "selectScore_bg.png";
  static constexpr const char* kMarkFile = "selectScore_Mark.xni";
  static constexpr const char* kIconFile = "chemIcon.png";
  static constexpr const char* kOkButton = "Common/ok_button.png";
  static constexpr const char* kSoundAppear = "GamePhase/Sfx/sfx_gm_TargetAppear.wav";
  static constexpr const char* kSoundRight = "GamePhase/Sfx/sfx_gm_SelectRight.wav";
  static constexpr const char* kSoundWrong = "GamePhase/Sfx/sfx_gm_SelectWrong.wav";
  static constexpr const char* kSoundHighlight = "GamePhase/Sfx/sfx_gm_SelectHL.wav";
  static constexpr int kFirstStepMs = 750;
  static constexpr int kJudgeStepMs = 900;
  static constexpr int kPointsPerRight = 2;

  C_SelectScore();
  ~C_SelectScore() override;

  /// Loads the panel's sounds into owner's list (the room plays them).
  void SetOwner(CBaseWindow* owner);
  /// chosen and preferred are entries 0–7; names are the chosen entries' texts.
  void SetUp(const int chosen[3], const int preferred[3], const CxString names[3]);
  /// Runs the next step when its time has come; the room calls it every tick.
  void Update();
  /// Stops the steps and unloads the panel and its sounds.
  void Release();

  void OnButtonEvent(CxButton* button, int event) override;

  int GetBonus() const { return m_bonus; }
  int GetStep() const { return m_step; }
  bool IsRight(int i) const { return i >= 0 && i < 3 && m_right[i]; }
  int GetIconCount() const { return m_icons; }
  bool IsOkShown() const { return m_ok.IsVisible(); }
  bool IsRunning() const { return m_timer.IsRunning(); }
  CxButton& GetOkButton() { return m_ok; }
  const CStatusText& GetBonusText() const { return m_bonusText; }

private:
  void Judge(int i);

  CBaseWindow* m_owner = nullptr;  // the room, which owns the panel
  CStatusText m_bonusText;
  CStatusText m_names[3];
  CxButton m_ok;
  COrbSprite m_marks[3];
  CxSprite m_iconSprites[3];
  CxTimer m_timer;
  bool m_right[3] = {};
  int m_bonus = 0;
  int m_step = 0;
  int m_icons = 0;
  bool m_addedSound[4] = {};
};
