/*
 * Runs the help room. On load it shows the pages sprite at its first state and builds the Left,
 * Right and OK buttons; on unload it frees them. Arrow clicks turn the page through Turn, which
 * wraps the state index. OK plays the back sound and pops the room off the app's room stack.
 */
#include "game/CHelpMenu.h"

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "game/MenuParts.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxDrawSurface.h"
#include "orb/COrbButton.h"

namespace {

// Registered with s_registrar under "HelpMenu"; each call returns a new menu.
std::unique_ptr<CxGameWindow> NewHelpMenu() { return std::make_unique<CHelpMenu>(); }
CxGameRoomRegistrar s_registrar("HelpMenu", &NewHelpMenu);

}  // namespace

CHelpMenu::CHelpMenu() = default;

CHelpMenu::~CHelpMenu() = default;

// Checks the three buttons in order and skips any that are not built, as before load or after
// unload. It returns the first one whose name matches without regard to case.
COrbButton* CHelpMenu::GetButton(const char* name) const {
  for (COrbButton* button : {m_left.get(), m_right.get(), m_ok.get()})
    if (button && button->GetName().EqualsNoCase(name)) return button;
  return nullptr;
}

int CHelpMenu::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  m_pages.LoadDefinition(kPages, nullptr);
  m_pages.SetState(0);
  if (m_pages.GetSurface() && m_pages.GetSurface()->GetBitsPerPixel() == 32) m_pages.SetBlitMode(kBlitAlpha);
  // Behind the buttons, which sit over its transparent margins.
  m_pages.SetZOrder(1010);
  m_pages.AttachTo(this);
  m_pages.Show(0, 0, kTopLeft);
  struct Place {
    std::unique_ptr<COrbButton>* button;
    const char* name;
    const char* file;
    int x, y;
  };
  const Place places[] = {{&m_left, "Left", "help_arrowleft.png", 12, 543},
                          {&m_right, "Right", "help_arrowright.png", 720, 543},
                          {&m_ok, "OK", "Common/ok_button.png", 349, 547}};
  // Each load builds new buttons, and assigning through the pointer frees any left from an earlier
  // load.
  for (const Place& p : places) {
    *p.button = std::make_unique<COrbButton>();
    (*p.button)->SetName(p.name);
    PlaceMenuButton(**p.button, this, p.file, 5, p.x, p.y);
  }
  return m_error;
}

int CHelpMenu::OnRoomUnload() {
  m_left.reset();
  m_right.reset();
  m_ok.reset();
  m_pages.Unload();
  return CBaseWindow::OnRoomUnload();
}

void CHelpMenu::Turn(int delta) {
  const int count = m_pages.GetStateCount();
  if (count <= 0) return;
  // Adding count before the second modulo keeps a negative sum in range. With 5 pages, page 0 and
  // delta -1 give (-1 % 5 + 5) % 5 = 4, and page 4 with delta 1 gives 0.
  const int page = ((m_pages.GetState() + delta) % count + count) % count;
  m_pages.SetState(page);
  m_pages.Show();
}

void CHelpMenu::OnButtonEvent(COrbButton* button, int event) {
  if (!button || event != CxButton::kEventClick) return;
  if (button == m_ok.get()) {
    PlaySound("Common/sfx_back_btn.wav");
    if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->PopRoom();
    return;
  }
  PlaySound("Common/sfx_click.wav");
  if (button == m_left.get())
    Turn(-1);
  else if (button == m_right.get())
    Turn(1);
}
