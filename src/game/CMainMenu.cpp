/*
 * Runs the main menu room. Load builds six kiss buttons from kPlaces and the welcome board. Entry
 * refreshes the welcome and Play's state and starts the music and the blink; leave and unload stop
 * the blink. A click maps the button back to its index in kPlaces and pushes that row's room, or
 * asks to quit for the last row.
 */
#include "game/CMainMenu.h"

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "game/CHeartlineApp.h"
#include "game/CKissButton.h"
#include "game/CLocalizedDialog.h"
#include "game/CStatusText.h"
#include "game/MenuParts.h"

namespace {

struct ButtonPlace {
  const char* file;
  int frames;
  int x, y;
  const char* room;  // pushed on a click; nullptr for Quit
};

// Play has a third frame for its disabled state: with two, the disabled
// state would show the lit hover frame.
const ButtonPlace kPlaces[CMainMenu::kButtonCount] = {
    {"Menu_Play.png", 3, 220, 250, "MetaMap"},        {"Menu_Help.png", 2, 295, 310, "HelpMenu"},
    {"Menu_Options.png", 2, 148, 320, "OptionsMenu"}, {"Menu_HiScores.png", 2, 202, 368, "ScoreMenu"},
    {"Menu_ChgPlyr.png", 2, 192, 420, "PlayerMenu"},  {"Menu_Quit.png", 2, 244, 472, nullptr},
};

std::unique_ptr<CxGameWindow> NewMainMenu() { return std::make_unique<CMainMenu>(); }
CxGameRoomRegistrar s_registrar("MainMenu", &NewMainMenu);

}  // namespace

CMainMenu::CMainMenu() : m_blink(this, "pippa_blink.xni", 3000, 8000, 514, 209, kTopLeft) {}

CMainMenu::~CMainMenu() = default;

CKissButton* CMainMenu::GetButton(int id) const { return id >= 0 && id < kButtonCount ? m_buttons[id].get() : nullptr; }

int CMainMenu::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  for (int i = 0; i < kButtonCount; ++i) {
    m_buttons[i] = std::make_unique<CKissButton>();
    // The user value is the button's index into kPlaces, which follows the same order as ButtonId.
    m_buttons[i]->SetUserValue(i);
    PlaceMenuButton(*m_buttons[i], this, kPlaces[i].file, kPlaces[i].frames, kPlaces[i].x, kPlaces[i].y);
  }
  m_welcome = std::make_unique<CStatusText>();
  m_welcome->SetFont(CStatusText::SharedFont());
  m_welcome->SetTextColor(0xFF000000u);
  m_welcome->SetPointSize(20);
  m_welcome->SetTextFlags(kTextCenter | kTextVCenter);
  m_welcome->SetBlitMode(3);
  m_welcome->SetZOrder(15);
  m_welcome->AttachTo(this);
  m_welcome->SetSize(CxSize{316, 36});
  m_welcome->Show(472, 14, kTopLeft);
  return m_error;
}

int CMainMenu::OnRoomEnter() {
  CBaseWindow::OnRoomEnter();
  // The welcome is refreshed on every entry, not only at load, so a player chosen in a pushed room
  // shows once that room pops back here.
  ShowWelcome();
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->PlayMusic(kMusic);
  m_blink.Start();
  return m_error;
}

int CMainMenu::OnRoomLeave() {
  m_blink.Stop();
  return CBaseWindow::OnRoomLeave();
}

int CMainMenu::OnRoomUnload() {
  m_blink.Stop();
  if (m_welcome) m_welcome->Detach();
  m_welcome.reset();
  for (auto& button : m_buttons) button.reset();
  return CBaseWindow::OnRoomUnload();
}

void CMainMenu::OnTick(int) { m_blink.Update(); }

void CMainMenu::ShowWelcome() {
  CHeartlineApp* app = CHeartlineApp::Get();
  // With no app, or with a current profile that has no name, the name is empty. The board then
  // asks for a new character and Play is disabled.
  const CxString name = app ? app->GetGame().Profile(app->GetGame().GetCurrentPlayer()).name : CxString();
  if (m_welcome) {
    if (name.IsEmpty())
      m_welcome->SetText("Select a new character.");
    else
      m_welcome->SetText(CxString::Format("Welcome %s!", name.c_str()).c_str());
  }
  if (CKissButton* play = m_buttons[kPlay].get()) {
    if (name.IsEmpty())
      play->Disable();
    else
      play->Enable();
  }
}

void CMainMenu::OnButtonEvent(COrbButton* button, int event) {
  if (!button || event != CxButton::kEventClick) return;
  int id = -1;
  for (int i = 0; i < kButtonCount; ++i)
    if (m_buttons[i].get() == button) id = i;
  if (id < 0) return;
  PlaySound("Common/sfx_click.wav");
  if (id == kQuit) {
    AskQuit();
    return;
  }
  if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->PushRoom(kPlaces[id].room);
}

void CMainMenu::AskQuit() {
  CYesNoDialog dialog;
  // If the definition fails to load, the request ends silently and the app keeps running.
  dialog.LoadDefinition(kQuitDialog);
  if (dialog.GetError() != 0) return;
  dialog.SetMessage("Are you sure you want to quit?");
  // No default keys are set, so the key lists stay empty and only the Yes and No buttons answer.
  // Any other way of closing leaves the answer false.
  dialog.DoModal();
  if (!dialog.GetAnswer()) return;
  CHeartlineApp* app = CHeartlineApp::Get();
  if (!app) return;
  app->StopMusic();
  app->RequestQuit();
}
