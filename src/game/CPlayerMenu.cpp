/*
 * Runs the player selection room over the game's profile slots. Each slot gets a row with a radio
 * button in m_group and a name text; a highlight follows the chosen row, and there are New, Edit,
 * Delete and OK buttons. m_chosen is the row the actions work on. NewPlayer, EditPlayer and
 * DeletePlayer change profiles through dialogs, redraw the rows and save at once. OK makes
 * m_chosen the current player and pops the room.
 */
#include "game/CPlayerMenu.h"

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "game/CDatingGame.h"
#include "game/CHeartlineApp.h"
#include "game/CLocalizedDialog.h"
#include "game/CStatusText.h"
#include "game/CTextDialog.h"
#include "game/MenuParts.h"
#include "orb/COrbButton.h"

namespace {

std::unique_ptr<CxGameWindow> NewPlayerMenu() { return std::make_unique<CPlayerMenu>(); }
CxGameRoomRegistrar s_registrar("PlayerMenu", &NewPlayerMenu);

// Returns null when there is no app, and every caller below checks for that.
CDatingGame* Game() {
  CHeartlineApp* app = CHeartlineApp::Get();
  return app ? &app->GetGame() : nullptr;
}

}  // namespace

CPlayerMenu::CPlayerMenu() : m_blink(this, "pippa_blink.xni", 3000, 8000, 0, 0, kTopLeft) {}

CPlayerMenu::~CPlayerMenu() = default;

COrbButton* CPlayerMenu::GetRadio(int row) const { return row >= 0 && row < kRows ? m_radios[row].get() : nullptr; }
CStatusText* CPlayerMenu::GetName(int row) const { return row >= 0 && row < kRows ? m_names[row].get() : nullptr; }

COrbButton* CPlayerMenu::GetButton(const char* name) const {
  for (COrbButton* button : {m_ok.get(), m_delete.get(), m_new.get(), m_edit.get()})
    if (button && button->GetName().EqualsNoCase(name)) return button;
  return nullptr;
}

int CPlayerMenu::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  PlaceMenuPicture(m_host, this, "SelectPlayer_Pippa.png", 0, 0, 1028);
  PlaceMenuPicture(m_balloon, this, "SelectPlayer_SpeechBalloon.png", 0, 0, 18);
  struct Place {
    std::unique_ptr<COrbButton>* button;
    const char* name;
    const char* file;
    int x, y;
  };
  // New, Edit and Delete stand beside the list, not over its last rows.
  const Place places[] = {{&m_ok, "OK", "Common/ok_button.png", 299, 497},
                          {&m_new, "New", "SelectPlayer_NewPlayer_Btn.png", kActionX, 190},
                          {&m_edit, "Edit", "SelectPlayer_EditName_Btn.png", kActionX, 250},
                          {&m_delete, "Delete", "SelectPlayer_DeleteName_Btn.png", kActionX, 310}};
  for (const Place& p : places) {
    *p.button = std::make_unique<COrbButton>();
    (*p.button)->SetName(p.name);
    PlaceMenuButton(**p.button, this, p.file, 5, p.x, p.y);
    // In front of the speech balloon they sit on.
    (*p.button)->SetZOrder(10);
  }
  // The rows: the group holds the radio buttons, so one is checked at a time.
  m_group.SetSize(CxSize{kNameX - kRadioX, kRows * kRowStep});
  m_group.SetZOrder(16);
  m_group.AttachTo(this);
  m_group.Show(kRadioX, kFirstRowY - 2, kTopLeft);
  for (int row = 0; row < kRows; ++row) {
    m_radios[row] = std::make_unique<COrbButton>();
    m_radios[row]->SetName(CxString::Format("Row%d", row).c_str());
    m_radios[row]->SetKind(CxButton::kRadioButton);
    m_radios[row]->SetUserValue(row);
    // Radios are placed in the group's coordinates, so row r sits r * kRowStep below the group's
    // top. The names are attached to the window itself.
    PlaceMenuButton(*m_radios[row], &m_group, "Common/But_A_CheckBox_02.png", 5, 0, row * kRowStep);
    auto name = std::make_unique<CStatusText>();
    name->SetFont(CStatusText::SharedFont());
    name->SetTextColor(0xFF3B1020u);
    name->SetPointSize(18);
    name->SetTextFlags(kTextVCenter);
    name->SetBlitMode(3);
    name->SetZOrder(16);
    name->AttachTo(this);
    name->SetSize(CxSize{200, 20});
    name->Show(kNameX, kFirstRowY + row * kRowStep, kTopLeft);
    m_names[row] = std::move(name);
  }
  PlaceMenuPicture(m_highlight, this, "SelectPlayer_nameHL.png", kRadioX - 8, kFirstRowY - 5, 17);
  CDatingGame* game = Game();
  // At load, the current player's slot is chosen, or slot 0 if there is no game.
  m_chosen = game ? game->GetCurrentPlayer() : 0;
  ShowRows();
  // The rows are filled before choosing, since Choose checks a radio only for a slot in use.
  Choose(m_chosen);
  return m_error;
}

int CPlayerMenu::OnRoomEnter() {
  CBaseWindow::OnRoomEnter();
  m_blink.Start();
  return m_error;
}

int CPlayerMenu::OnRoomLeave() {
  m_blink.Stop();
  return CBaseWindow::OnRoomLeave();
}

int CPlayerMenu::OnRoomUnload() {
  m_blink.Stop();
  for (auto& name : m_names) name.reset();
  for (auto& radio : m_radios) radio.reset();
  m_ok.reset();
  m_delete.reset();
  m_new.reset();
  m_edit.reset();
  m_group.Detach();
  for (CxSprite* picture : {&m_host, &m_balloon, &m_highlight}) picture->Unload();
  return CBaseWindow::OnRoomUnload();
}

void CPlayerMenu::OnTick(int) { m_blink.Update(); }

void CPlayerMenu::ShowRows() {
  CDatingGame* game = Game();
  for (int row = 0; row < kRows; ++row) {
    // A slot not in use, or any slot when there is no game, shows an empty name and a hidden
    // radio.
    const bool used = game && game->Profile(row).InUse();
    if (m_names[row]) m_names[row]->SetText(used ? game->Profile(row).name.c_str() : "");
    if (!m_radios[row]) continue;
    if (used)
      m_radios[row]->Show();
    else
      m_radios[row]->Hide();
  }
}

void CPlayerMenu::Choose(int row) {
  if (row < 0 || row >= kRows) return;
  m_chosen = row;
  CDatingGame* game = Game();
  COrbButton* radio = m_radios[row].get();
  // The group unchecks the others when one is checked; an empty row has no
  // radio button to check.
  if (radio && game && game->Profile(row).InUse() && !radio->IsChecked()) radio->SetChecked(true);
  // The highlight moves even to a row with no profile. For row 2 it goes to kFirstRowY - 5 + 2 *
  // kRowStep, which keeps the same 8 and 5 pixel offsets used at load.
  m_highlight.Show(kRadioX - 8, kFirstRowY - 5 + row * kRowStep, kTopLeft);
}

int CPlayerMenu::SlotsInUse() const {
  CDatingGame* game = Game();
  int used = 0;
  for (int slot = 0; game && slot < kRows; ++slot) used += game->Profile(slot).InUse() ? 1 : 0;
  return used;
}

bool CPlayerMenu::NameTaken(const CxString& name, int except) const {
  CDatingGame* game = Game();
  // Names are compared exactly, including case. except skips one slot, and -1 skips none.
  for (int slot = 0; game && slot < kRows; ++slot)
    if (slot != except && game->Profile(slot).name == name) return true;
  return false;
}

void CPlayerMenu::Save() {
  if (CDatingGame* game = Game()) game->SaveAll();
}

bool CPlayerMenu::AskName(const char* title, const char* text, CxString* name) {
  CTextDialog dialog;
  dialog.LoadDefinition(kTextDialog);
  if (dialog.GetError() != 0) return false;
  dialog.SetMessage(title);
  if (text) dialog.SetText(text);
  dialog.DoModal();
  // The name is written only on a yes answer. A failed definition load or a no leaves it untouched
  // and returns false.
  if (!dialog.GetAnswer()) return false;
  *name = dialog.GetText();
  return true;
}

void CPlayerMenu::NewPlayer() {
  CDatingGame* game = Game();
  // When every slot is in use there is nowhere to put a new profile, so nothing happens.
  if (!game || SlotsInUse() >= kRows) return;
  CxString name;
  // A cancelled, empty or duplicate name is dropped without a message.
  if (!AskName("Enter Name", nullptr, &name) || name.IsEmpty() || NameTaken(name, -1)) return;
  // The first free slot takes the name, and that slot is then shown, chosen and saved.
  for (int slot = 0; slot < kRows; ++slot) {
    if (game->Profile(slot).InUse()) continue;
    game->Profile(slot).name = name;
    ShowRows();
    Choose(slot);
    Save();
    return;
  }
}

void CPlayerMenu::EditPlayer() {
  CDatingGame* game = Game();
  if (!game || !game->Profile(m_chosen).InUse()) return;
  const CxString old = game->Profile(m_chosen).name;
  CxString name;
  // An unchanged name returns early, so nothing is saved.
  if (!AskName("Edit Name", old.c_str(), &name) || name.IsEmpty() || name == old) return;
  // Another slot's name is refused as a new one is.
  if (NameTaken(name, m_chosen)) return;
  game->Profile(m_chosen).name = name;
  ShowRows();
  Save();
}

void CPlayerMenu::DeletePlayer() {
  CDatingGame* game = Game();
  // The last profile in use cannot be deleted here: the delete is refused when the chosen slot is
  // the only one in use.
  if (!game || !game->Profile(m_chosen).InUse() || SlotsInUse() <= 1) return;
  CYesNoDialog dialog;
  dialog.LoadDefinition(kYesNoDialog);
  if (dialog.GetError() != 0) return;
  dialog.SetMessage("Delete profile?");
  dialog.DoModal();
  if (!dialog.GetAnswer()) return;
  // After saving, the rows are redrawn and the first slot still in use becomes chosen. Such a slot
  // exists because more than one profile was counted before the delete.
  game->ResetSlot(m_chosen);
  Save();
  ShowRows();
  for (int slot = 0; slot < kRows; ++slot) {
    if (!game->Profile(slot).InUse()) continue;
    Choose(slot);
    break;
  }
}

void CPlayerMenu::Accept() {
  PlaySound("Common/sfx_back_btn.wav");
  if (CDatingGame* game = Game()) {
    // m_chosen becomes the current player, and every profile is saved before the room pops.
    game->SetCurrentPlayer(m_chosen);
    game->SaveAll();
  }
  if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->PopRoom();
}

void CPlayerMenu::OnButtonEvent(COrbButton* button, int event) {
  if (!button) return;
  for (int row = 0; row < kRows; ++row) {
    if (button != m_radios[row].get()) continue;
    // Radios respond to the press, not the click, and every other radio event stops here.
    if (event == CxButton::kEventDown) Choose(row);
    return;
  }
  if (event != CxButton::kEventClick) return;
  // OK skips the click sound because Accept plays the back sound.
  if (button == m_ok.get()) {
    Accept();
    return;
  }
  PlaySound("Common/sfx_click.wav");
  if (button == m_new.get())
    NewPlayer();
  else if (button == m_edit.get())
    EditPlayer();
  else if (button == m_delete.get())
    DeletePlayer();
}
