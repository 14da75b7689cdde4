/*
 * Builds the high-score room. On load it reads the top-ten table from the game and lays out one
 * text line per rank and a Back button; on unload it frees them before the base unload. The room
 * registers under "ScoreMenu" so the registrar can create it by name, and Back plays its sound and
 * pops this room off the application's room stack.
 */
#include "game/CScoreMenu.h"

#include "app/CxGameApp.h"
#include "app/CxGameRoomRegistrar.h"
#include "game/CDatingGame.h"
#include "game/CHeartlineApp.h"
#include "game/CStatusText.h"
#include "game/MenuParts.h"
#include "orb/COrbButton.h"

namespace {

std::unique_ptr<CxGameWindow> NewScoreMenu() { return std::make_unique<CScoreMenu>(); }
// Static registration: the registrar maps the name "ScoreMenu" to the factory above.
CxGameRoomRegistrar s_registrar("ScoreMenu", &NewScoreMenu);

}  // namespace

CScoreMenu::CScoreMenu() = default;

CScoreMenu::~CScoreMenu() = default;

CStatusText* CScoreMenu::GetLine(int index) const {
  // Indices outside 0 to kLines − 1 give nullptr instead of reading past the array.
  return index >= 0 && index < kLines ? m_lines[index].get() : nullptr;
}

int CScoreMenu::OnRoomLoad() {
  CBaseWindow::OnRoomLoad();
  // A table that cannot be read shows what could be read: empty lines, 0.
  stTopTenData table[CDatingGame::kTopTenCount];
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->GetGame().ReadTopTen(table);
  for (int i = 0; i < kLines; ++i) {
    auto line = std::make_unique<CStatusText>();
    line->SetFont(CStatusText::SharedFont());
    line->SetTextColor(0xFF6D1F3Au);
    line->SetPointSize(18);
    line->SetTextFlags(kTextVCenter);
    line->SetBlitMode(3);
    line->SetZOrder(15);
    line->AttachTo(this);
    line->SetSize(CxSize{kLineWidth, kLineHeight});
    // Rows are kLineStep apart, so row 0 sits at y 150 and row 9 at 150 + 9 × 30 = 420.
    line->Show(kLineX, kFirstLineY + i * kLineStep, kTopLeft);
    // The rank is i + 1, so the first entry with a score of 500 reads "1. 500 ------- " and its
    // name.
    line->SetText(CxString::Format("%d. %d ------- %s", i + 1, table[i].score, table[i].name.c_str()).c_str());
    m_lines[i] = std::move(line);
  }
  m_back = std::make_unique<COrbButton>();
  m_back->SetName("Back");
  PlaceMenuButton(*m_back, this, "Common/back_btn.png", 5, 354, 487);
  return m_error;
}

int CScoreMenu::OnRoomUnload() {
  for (auto& line : m_lines) line.reset();
  m_back.reset();
  return CBaseWindow::OnRoomUnload();
}

void CScoreMenu::OnButtonEvent(COrbButton* button, int event) {
  // Only a click on Back acts; other buttons and other events are ignored.
  if (!button || button != m_back.get() || event != CxButton::kEventClick) return;
  PlaySound("Common/sfx_back_btn.wav");
  // The room is popped only when the application is a CxGameApp; otherwise the sound plays and the
  // room stays.
  if (CxGameApp* app = dynamic_cast<CxGameApp*>(CxApp::Get())) app->PopRoom();
}
