/*
 * Shows the credits text rising through a window over a background picture until the text has gone
 * or the player dismisses it. The constructor reads the whole text, splits it into lines and draws
 * all of them once into one tall surface inside the window. DoModal centres the dialog, starts the
 * music and starts the timer. OnTimer works out from the clock how many steps are due and moves
 * the text up by that many. Closing stops the timer, and destruction frees the font.
 */
#include "game/CCreditsDialog.h"

#include <algorithm>

#include "base/CxClock.h"
#include "base/CxKeyCodes.h"
#include "core/CxFileSystem.h"
#include "game/CHeartlineApp.h"
#include "graphics/CxBlitParams.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"

namespace {

constexpr uint32_t kTextColor = 0xFF6D1F3Au;

}  // namespace

CCreditsDialog::CCreditsDialog() : m_timer(this) {
  SetName("Credits");
  Load(kBackground, 1);
  // Alpha blitting is used only when the picture loaded with 32 bits per pixel.
  if (GetSurface() && GetSurface()->GetBitsPerPixel() == 32) SetBlitMode(kBlitAlpha);
  // A failed load marks the font as absent, so the destructor frees nothing.
  if (ElkLoadFont(kFontFile, &m_font) != 0) m_font = kNoFontHandle;
  m_window.Create(kWindowX, kWindowY, kWindowWidth, kWindowHeight, this, 0);
  m_window.Show();
  std::string text;
  if (ElkFsFileExists(kText)) ElkFsReadWholeFile(kText, &text);
  RenderText(SplitLines(text));
}

CCreditsDialog::~CCreditsDialog() {
  m_timer.Stop();
  m_text.Detach();
  m_window.Hide();
  m_window.Detach();
  if (m_font != kNoFontHandle) ElkFreeFont(m_font);
}

std::vector<CxString> CCreditsDialog::SplitLines(const std::string& text) {
  std::vector<CxString> lines;
  std::string line;
  auto finish = [&] {
    if (line.size() > static_cast<size_t>(kMaxLineBytes)) {
      // Never inside a UTF-8 character.
      size_t cut = kMaxLineBytes;
      while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
      line.resize(cut);
    }
    // Empty lines are kept as well, so blank rows still take space in the scroll.
    lines.emplace_back(line.c_str());
    line.clear();
  };
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      finish();
    else if (c == '\t')
      line += "    ";
    else
      line += c;
  }
  // A last line with no newline is kept. A trailing newline adds no empty line.
  if (!line.empty()) finish();
  return lines;
}

void CCreditsDialog::RenderText(const std::vector<CxString>& lines) {
  if (lines.empty()) return;
  // For example, 40 lines give a surface 1120 pixels tall.
  const int height = kLineHeight * static_cast<int>(lines.size());
  // If the surface cannot be made, the text has no surface and OnTimer ends the dialog at its
  // first step.
  if (m_text.CreateSurface(kWindowWidth, height, 32) != 0) return;
  CxDrawSurface* surface = m_text.GetSurface();
  surface->FillRect(nullptr, 0);
  m_text.SetBlitMode(kBlitAlpha);
  int top = 0;
  for (const CxString& line : lines) {
    // Empty lines are not drawn but still move top down by a line.
    if (!line.IsEmpty())
      ElkDrawText(surface, CxRect{0, top, kWindowWidth - 1, top + kLineHeight - 1}, kTextColor, line.c_str(),
                  kTextCenter | kTextVCenter | kGlyphWriteAlpha, kPointSize, ElkFindFont(m_font), 0xFF000000u, nullptr);
    top += kLineHeight;
  }
  m_text.AttachTo(&m_window);
  // The text begins just below the window and rises into it.
  m_text.Show(0, kWindowHeight, kTopLeft);
}

int CCreditsDialog::DoModal() {
  AttachToRoot();
  const CxDisplayObject* root = CxDisplayTree::Root();
  // A root 800 wide and a dialog 600 wide give x = 100.
  const int x = root ? (root->GetWidth() - GetWidth()) / 2 : 0;
  const int y = root ? (root->GetHeight() - GetHeight()) / 2 : 0;
  SetZOrder(0);
  Show(x, y, kTopLeft);
  if (CHeartlineApp* app = CHeartlineApp::Get()) app->PlayMusic(kMusic);
  // Resets the step count and opening tick before the timer starts, because OnTimer counts due
  // steps from them.
  m_steps = 0;
  m_opened = ElkClock().Ticks();
  m_timer.Start(kPeriod);
  const int code = CxDialogBox::DoModal();
  m_timer.Stop();
  Hide();
  Detach();
  return code;
}

void CCreditsDialog::OnKeyHit(int key, int flags) {
  const bool alt = key == (kKeyAltFlag | 'Q') || key == (kKeyAltFlag | 'q') || key == (kKeyAltFlag | (kKeyF1 + 3));
  if (key == kKeyEnter || key == kKeyEscape || key == kKeySpace || alt) {
    EndModalLoop();
    return;
  }
  CxDialogBox::OnKeyHit(key, flags);
}

void CCreditsDialog::OnLButtonDown(int, const CxPoint&) { EndModalLoop(); }

void CCreditsDialog::OnTimer(CxTimerCallBack* timer) {
  if (timer != &m_timer) return;
  // Steps fall due every 100 ms from the opening, however the frames fall:
  // a late frame takes every step that came due since the last one.
  const uint32_t elapsed = ElkClock().Ticks() - m_opened;
  const int due = static_cast<int>(elapsed / kPeriod);
  while (m_steps < due) {
    ++m_steps;
    const CxPoint at = m_text.GetPosition();
    const int y = at.y - kStep;
    // The text is gone once its bottom passes the window's top. 1120 pixels of text starting at
    // 244 need 455 steps, about 45.5 seconds.
    if (!m_text.GetSurface() || y <= -m_text.GetHeight()) {
      EndModalLoop();
      return;
    }
    m_text.Show(at.x, y, kTopLeft);
  }
  // Restarts for the rest of the current period: at 350 ms elapsed it waits 50 ms.
  m_timer.Start(kPeriod - elapsed % kPeriod);
}
