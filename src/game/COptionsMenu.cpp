/*
 * Runs the options room. Load records the current volumes and builds the two bars and four
 * buttons, and only then sets m_ready so that bar reports take effect. Dragging a bar applies that
 * volume at once through ApplyVolumes. OK sets m_accepted, saves, and either pops the room or
 * switches the display engine. Any leave or unload without m_accepted writes the entry volumes
 * back.
 */
#include "game/COptionsMenu.h"

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "game/CCreditsDialog.h"
#include "game/CHeartlineApp.h"
#include "game/MenuParts.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"
#include "orb/COrbButton.h"

namespace {

std::unique_ptr<CxGameWindow> NewOptionsMenu() { return std::make_unique<COptionsMenu>(); }
CxGameRoomRegistrar s_registrar("OptionsMenu", &NewOptionsMenu);

}  // namespace

COptionsMenu::COptionsMenu() = default;

COptionsMenu::~COptionsMenu() = default;

COrbButton* COptionsMenu::GetButton(const char* name) const {
  for (COrbButton* button : {m_checkBox.get(), m_credits.get(), m_ok.get(), m_cancel.get()})
    if (button && button->GetName().EqualsNoCase(name)) return button;
  return nullptr;
}

void COptionsMenu::ApplyVolumes(int effects, int music) {
  CHeartlineApp* app = CHeartlineApp::Get();
  if (!app) return;
  CDatingGame& game = app->GetGame();
  game.SetSfxVolume(effects);
  game.SetMusicVolume(music);
  app->ApplyVolumes();
}

void COptionsMenu::MakeBar(CxScrollBar& bar, const char* name, int x, int y, int value) {
  bar.SetName(name);
  bar.SetArrowSize(0);
  bar.LoadThumb(kThumb);
  if (CxSprite* thumb = bar.GetThumb()) {
    CxDrawSurface* surface = thumb->GetSurface();
    if (surface && surface->GetBitsPerPixel() == 32)
      thumb->SetBlitMode(kBlitAlpha);
    else if (surface)
      thumb->SetTransparentPixelAt(CxPoint{0, 0});
  }
  const int height = bar.GetThumb() ? bar.GetThumb()->GetHeight() : 20;
  bar.SetSize(kBarWidth, height);
  // The range 0 to kPositions - 1, here 0 to 127, matches the 128 positions.
  bar.SetRange(0, kPositions - 1);
  bar.SetPositions(kPositions);
  bar.SetPage(8);
  bar.SetListener(this);
  bar.SetZOrder(900);
  bar.AttachTo(this);
  bar.Show(x, y, kTopLeft);
  // The value is set last, once the bar is built. During load m_ready is still false, so any
  // report this causes is ignored.
  bar.SetValue(value);
}

int COptionsMenu::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  m_accepted = false;
  m_ready = false;
  CHeartlineApp* app = CHeartlineApp::Get();
  m_entryEffects = app ? app->GetGame().GetSfxVolume() : CDatingGame::kMaxVolume;
  m_entryMusic = app ? app->GetGame().GetMusicVolume() : CDatingGame::kMaxVolume;
  MakeBar(m_musicBar, "musicVol", 370, 260, m_entryMusic);
  MakeBar(m_effectsBar, "masterVol", 370, 338, m_entryEffects);

  struct Place {
    std::unique_ptr<COrbButton>* button;
    const char* name;
    const char* file;
    int x, y;
  };
  const Place places[] = {{&m_checkBox, "FullScreen", "Common/But_A_CheckBox_01.png", 480, 92},
                          {&m_credits, "Credits", "Common/credits_btn.png", 330, 420},
                          {&m_ok, "OK", "Common/ok_button.png", 260, 500},
                          {&m_cancel, "Cancel", "Common/cancel_btn.png", 420, 500}};
  for (const Place& p : places) {
    *p.button = std::make_unique<COrbButton>();
    (*p.button)->SetName(p.name);
    PlaceMenuButton(**p.button, this, p.file, 5, p.x, p.y);
  }
  m_checkBox->SetKind(CxButton::kCheckBox);
  // The box starts checked when the app uses DirectDraw, and Accept compares it with that setting
  // again.
  if (app && app->UsesDirectDraw()) m_checkBox->SetChecked(true);
  m_ready = true;
  return m_error;
}

int COptionsMenu::OnRoomLeave() {
  if (!m_accepted) ApplyVolumes(m_entryEffects, m_entryMusic);
  return CBaseWindow::OnRoomLeave();
}

int COptionsMenu::OnRoomUnload() {
  // A room left by another way than its leave (a restart) restores too.
  if (!m_accepted) ApplyVolumes(m_entryEffects, m_entryMusic);
  // The menu is marked accepted so that a later leave does not restore the volumes again; the next
  // load clears the flag.
  m_accepted = true;
  m_ready = false;
  for (CxScrollBar* bar : {&m_musicBar, &m_effectsBar}) {
    bar->SetListener(nullptr);
    bar->Detach();
  }
  m_checkBox.reset();
  m_credits.reset();
  m_ok.reset();
  m_cancel.reset();
  return CBaseWindow::OnRoomUnload();
}

void COptionsMenu::OnScrollBarValue(CxScrollBar* bar, int value) {
  if (!m_ready) return;
  CHeartlineApp* app = CHeartlineApp::Get();
  if (!app) return;
  const CDatingGame& game = app->GetGame();
  // Each bar changes only its own volume and keeps the other at the game's current value. The
  // room's own sounds then take the new effect volume.
  if (bar == &m_musicBar)
    ApplyVolumes(game.GetSfxVolume(), value);
  else if (bar == &m_effectsBar)
    ApplyVolumes(value, game.GetMusicVolume());
  m_sounds.SetVolumeAll(CBaseWindow::GetEffectVolume());
}

void COptionsMenu::Accept() {
  PlaySound("Common/sfx_back_btn.wav");
  CHeartlineApp* app = CHeartlineApp::Get();
  // The flag is set before the app check, so even without an app, leaving does not restore the
  // entry volumes.
  m_accepted = true;
  if (!app) return;
  app->GetGame().SaveAll();
  const bool wanted = m_checkBox && m_checkBox->IsChecked();
  // If the box matches the current engine, the room just pops. Otherwise SwitchDisplayEngine runs
  // and this method does not pop.
  if (wanted == app->UsesDirectDraw())
    app->PopRoom();
  else
    app->SwitchDisplayEngine();
}

void COptionsMenu::ShowCredits() {
  CCreditsDialog credits;
  credits.DoModal();
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->PlayMusic(kMenuMusic);
}

void COptionsMenu::OnButtonEvent(COrbButton* button, int event) {
  if (!button || event != CxButton::kEventClick) return;
  if (button == m_ok.get()) {
    Accept();
    return;
  }
  if (button == m_cancel.get()) {
    PlaySound("Common/sfx_back_btn.wav");
    // Cancel pops without setting m_accepted, so OnRoomLeave puts the entry volumes back.
    if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->PopRoom();
    return;
  }
  // Every other button, the check box included, plays the click sound, and only Credits does
  // anything further here.
  PlaySound("Common/sfx_click.wav");
  if (button == m_credits.get()) ShowCredits();
}
