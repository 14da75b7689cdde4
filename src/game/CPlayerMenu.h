#pragma once
// Player profiles ("PlayerMenu"): the ten slots as rows of a radio button
// and a name, the chosen row highlighted (first the current player); New,
// Edit and Delete change the slots (saved at once), OK makes the chosen
// slot the current player and goes back.

#include <memory>

#include "game/CBaseWindow.h"
#include "game/floor/CAmbient.h"
#include "graphics/CxSprite.h"
#include "ui/CxRadioGroup.h"

class COrbButton;
class CDatingGame;
class CStatusText;

class CPlayerMenu : public CBaseWindow {
public:
  static constexpr int kRows = 10;
  static constexpr int kFirstRowY = 173;
  static constexpr int kRowStep = 30;
  static constexpr int kNameX = 264;
  static constexpr int kRadioX = 234;
  static constexpr int kActionX = 488;  // New, Edit and Delete, one above the other
  static constexpr const char* kTextDialog = "COMMON/TextFieldDialog.ini";
  static constexpr const char* kYesNoDialog = "COMMON/YesNoDialog.ini";

  CPlayerMenu();
  ~CPlayerMenu() override;

  int OnRoomLoad() override;
  int OnRoomEnter() override;
  int OnRoomLeave() override;
  int OnRoomUnload() override;
  void OnTick(int elapsedMs) override;
  void OnButtonEvent(COrbButton* button, int event) override;

  // The buttons' work; each does nothing when its condition does not hold.
  /// While fewer than ten slots are in use: a new name into the first empty slot.
  void NewPlayer();
  /// The chosen slot, when in use, takes a new name.
  void EditPlayer();
  /// The chosen slot, when in use and not the only one, is cleared and reset.
  void DeletePlayer();
  /// The chosen slot becomes the current player; saves and goes back.
  void Accept();

  /// Chooses a row (0–9): its radio button checked, the highlight on it.
  void Choose(int row);
  int GetChosen() const { return m_chosen; }
  /// Names and radio buttons from the slots; empty rows show neither.
  void ShowRows();
  COrbButton* GetRadio(int row) const;
  CStatusText* GetName(int row) const;
  CxSprite& GetHighlight() { return m_highlight; }
  COrbButton* GetButton(const char* name) const;

private:
  /// Asks for a name titled title, starting from text; false when cancelled.
  bool AskName(const char* title, const char* text, CxString* name);
  bool NameTaken(const CxString& name, int except) const;
  int SlotsInUse() const;
  void Save();

  CRandomRangeAmbient m_blink;
  CxSprite m_host;
  CxSprite m_balloon;
  CxSprite m_highlight;
  CxRadioGroup m_group;
  std::unique_ptr<COrbButton> m_ok, m_delete, m_new, m_edit;
  std::unique_ptr<COrbButton> m_radios[kRows];
  std::unique_ptr<CStatusText> m_names[kRows];
  int m_chosen = 0;
};
