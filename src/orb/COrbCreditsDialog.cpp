/*
 * Builds the credits screen in the constructor from the "Credits" options. That means a
 * background, a viewport the size of the dialog and the font. Next, the text file is split into
 * lines and drawn once into a tall sprite attached to the viewport, with logos attached to that
 * sprite and masks attached to the dialog itself. The scroll timer starts only when the text
 * sprite was made. It drives OnTimer, which moves the sprite up by the step each period and ends
 * the modal loop once the sprite has moved fully above the top. Keys and clicks end the loop at
 * any time.
 */
#include "orb/COrbCreditsDialog.h"

#include <algorithm>
#include <cstdio>

#include "app/CxApp.h"
#include "app/CxWindowApp.h"
#include "base/CxKeyCodes.h"
#include "core/CxFileSystem.h"
#include "core/CxLog.h"
#include "core/CxOptions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"

namespace {

constexpr const char* kSection = "Credits";

CxString ReadText(CxOptions& options, const char* key) {
  CxString text = options.GetString(kSection, key, "");
  text.Truncate(255);
  return text;
}

}  // namespace

std::vector<CxString> COrbCreditsDialog::SplitLines(const std::string& text) {
  std::vector<CxString> lines;
  std::string line;
  int read = 0;  // characters of the file in the current line
  bool open = false;
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back(line.c_str());
      line.clear();
      read = 0;
      open = false;
      continue;
    }
    // The count includes dropped carriage returns and counts a tab as one character, so 253 read
    // characters close the line before the 254th. For example, a 600-character line gives lines of
    // 253, 253 and 94.
    if (read == kMaxLineLength) {
      lines.emplace_back(line.c_str());
      line.clear();
      read = 0;
    }
    open = true;
    ++read;
    if (c == '\r') continue;
    if (c == '\t') line += "    ";
    else line += c;
  }
  // A final line without a line feed is kept, but text ending in a line feed adds no empty line;
  // "a\n\nb" gives "a", "" and "b".
  if (open) lines.emplace_back(line.c_str());
  return lines;
}

COrbCreditsDialog::COrbCreditsDialog(CxOptions& options) : m_scrollTimer(this) {
  m_step = options.GetInt(kSection, "ScrollPixelsPerInterval", 3);
  m_period = options.GetInt(kSection, "ScrollTimeInterval", 100);
  m_spacing = options.GetInt(kSection, "TextSpacing", 4);
  MakeBackground(options);
  m_viewport.Create(0, 0, GetWidth(), GetHeight(), this, 0);
  m_viewport.Show();

  const CxString font = ReadText(options, "Font");
  // A font that fails to load falls back to the default handle, which the destructor does not
  // free.
  if (!font.IsEmpty() && ElkLoadFont(font.c_str(), &m_font) != 0) m_font = kDefaultFontHandle;
  m_size = options.GetInt(kSection, "FontPointSize", 0);
  const CxString textFile = ReadText(options, "TextFile");
  std::string text;
  if (!textFile.IsEmpty()) {
    if (ElkFsReadWholeFile(textFile.c_str(), &text) == 0) {
      RenderText(options, SplitLines(text));
    } else {
      ElkLog("Credits: cannot read %s; nothing scrolls", textFile.c_str());
    }
  }
  PlaceMasks(options);
}

COrbCreditsDialog::~COrbCreditsDialog() {
  m_scrollTimer.Stop();
  for (CxSprite& mask : m_masks) mask.Unload();
  for (CxSprite& logo : m_logos) logo.Unload();
  m_text.Unload();
  m_viewport.Hide();
  m_viewport.Detach();
  if (m_font != kDefaultFontHandle) ElkFreeFont(m_font);
  Unload();
}

void COrbCreditsDialog::MakeBackground(CxOptions& options) {
  const CxString background = ReadText(options, "Background");
  if (!background.IsEmpty()) {
    Load(background.c_str(), 1);
    return;
  }
  CxWindowApp* app = CxWindowApp::Get();
  const CxDisplayObject* root = CxDisplayTree::Root();
  // Without a background picture, the dialog takes the display root's size, else the
  // application's, else 0 by 0. It uses the application's depth, or 32 without one.
  const int width = root ? root->GetWidth() : app ? app->GetAppWidth() : 0;
  const int height = root ? root->GetHeight() : app ? app->GetAppHeight() : 0;
  CreateSurface(width, height, app ? app->GetAppDepth() : 32);
}

void COrbCreditsDialog::RenderText(CxOptions& options, const std::vector<CxString>& lines) {
  const int depth = options.GetInt(kSection, "Depth", 16);
  const CxString color = options.GetString(kSection, "FontColor", "");
  unsigned char r = 0, g = 0, b = 0;
  // Three characters whose codes are the red, green and blue values.
  if (!color.IsEmpty() && std::sscanf(color.c_str(), "%c, %c, %c", &r, &g, &b) == 3)
    m_color = 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;

  CxFont* font = ElkFindFont(m_font);
  if (!font) font = ElkDefaultFont();
  // Each line takes kLineHeight plus the spacing. With spacing 4, 10 lines make 280 pixels; adding
  // kBottomRoom gives a surface 380 high, 10 pixels wider than the widest line.
  const long long pitch = kLineHeight + static_cast<long long>(m_spacing);
  long long height = pitch * static_cast<long long>(lines.size());
  int width = 0;
  for (const CxString& line : lines) width = std::max(width, font ? font->TextWidth(line.c_str(), m_size) : 0);
  // A picture taller than a surface can be fails to be made and reports so.
  height = std::clamp<long long>(height, 0, 0x7FFFFFFF - kBottomRoom);
  // On failure nothing is shown, the timer never starts and the logos are not placed.
  if (m_text.CreateSurface(width + 10, static_cast<int>(height) + kBottomRoom, depth) != 0) return;

  CxDrawSurface* surface = m_text.GetSurface();
  uint32_t flags = kTextCenter | 0x08;
  // At 32 bits the picture starts fully clear and glyphs write alpha. At other depths it is filled
  // with a key colour that the sprite treats as transparent.
  if (depth == 32) {
    surface->FillRect(nullptr, 0);
    m_text.SetBlitMode(kBlitAlpha);
    flags |= kGlyphWriteAlpha;
  } else {
    const uint32_t key = surface->MakeColor(0xFFFF00FFu);
    surface->FillRect(nullptr, key);
    m_text.SetColorKey(static_cast<int>(key));
  }
  m_text.AttachTo(&m_viewport);
  m_text.Show(m_viewport.GetWidth() / 2, m_viewport.GetHeight() / 2, kTopMiddle);

  long long y = 0;
  for (const CxString& line : lines) {
    // Lines past the surface's height, which only the clamp can cause, are not drawn; empty lines
    // still advance y.
    if (y + kLineHeight > surface->GetHeight()) break;
    if (!line.IsEmpty()) {
      const int top = static_cast<int>(y);
      ElkDrawText(surface, CxRect{0, top, surface->GetWidth() - 1, top + kLineHeight - 1}, m_color, line.c_str(),
                  flags, m_size, ElkFindFont(m_font), 0xFF000000u, nullptr);
    }
    y += pitch;
  }

  m_scrollTimer.Start(static_cast<uint32_t>(m_period));
  PlaceLogos(options);
}

void COrbCreditsDialog::PlaceLogos(CxOptions& options) {
  const char* keys[2] = {"Logo1", "Logo2"};
  for (int i = 0; i < 2; ++i) {
    const CxString file = ReadText(options, keys[i]);
    if (file.IsEmpty()) continue;
    CxSprite& logo = m_logos[i];
    logo.Load(file.c_str(), 1);
    logo.AttachTo(&m_text);
    const int bottom = m_text.GetHeight() - 1;
    // Logos sit on the text's bottom row inside kBottomRoom, kLogoInset pixels from the left or
    // right edge. As children of the text, they scroll with it.
    if (i == 0) logo.Show(kLogoInset, bottom, kBottomLeft);
    else logo.Show(m_text.GetWidth() - kLogoInset, bottom, kBottomRight);
  }
}

void COrbCreditsDialog::PlaceMasks(CxOptions& options) {
  const char* keys[2] = {"Mask1", "Mask2"};
  for (int i = 0; i < 2; ++i) {
    const CxString file = ReadText(options, keys[i]);
    if (file.IsEmpty()) continue;
    CxPoint position;
    options.GetPoint(kSection, CxString::Format("%sPosition", keys[i]).c_str(), &position, CxPoint{0, 0});
    CxSprite& mask = m_masks[i];
    mask.Load(file.c_str(), 1);
    if (mask.GetSurface()) mask.SetTransparentPixelAt(CxPoint{0, 0});
    // Attached to the dialog rather than to the text, so masks stay in place while the text moves.
    mask.SetZOrder(1);
    mask.AttachTo(this);
    mask.Show(position.x, position.y, kTopLeft);
  }
}

void COrbCreditsDialog::OnTimer(CxTimerCallBack* timer) {
  if (timer != &m_scrollTimer) return;
  const CxPoint at = m_text.GetPosition();
  const int y = at.y - m_step;
  // Scrolling goes on while the sprite's top is above minus its height; a 380-pixel text ends once
  // y reaches -380 or less.
  if (y > -m_text.GetHeight()) {
    m_text.Show(at.x, y, kTopLeft);
    m_scrollTimer.Start(static_cast<uint32_t>(m_period));
  } else {
    EndModalLoop();
  }
}

void COrbCreditsDialog::OnKeyHit(int key, int flags) {
  const bool alt = key == (kKeyAltFlag | 'Q') || key == (kKeyAltFlag | 'q') || key == (kKeyAltFlag | (kKeyF1 + 3));
  if (key == kKeyEnter || key == kKeyEscape || key == kKeySpace || alt) {
    EndModalLoop();
    return;
  }
  CxDialogBox::OnKeyHit(key, flags);
}

void COrbCreditsDialog::OnLButtonDown(int flags, const CxPoint& point) {
  EndModalLoop();
  CxDialogBox::OnLButtonDown(flags, point);
}
