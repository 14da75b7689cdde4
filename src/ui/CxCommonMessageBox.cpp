/*
 * Lays out, runs and answers the engine's message box. The constructor sizes the box from the text
 * widths, then places the caption, the text and buttons whose user values are their indices. Run
 * shows the box modally until OnNotify or OnKeyHit ends the loop, and OnNotify turns a click back
 * into the index of the clicked button. ElkMessageBox asks an installed responder instead when
 * there is one.
 */
#include "ui/CxCommonMessageBox.h"

#include <algorithm>

#include "graphics/CxDisplayTree.h"
#include "graphics/CxFont.h"
#include "ui/CxCommonDrawText.h"
#include "ui/CxCommonPushButton.h"

namespace {

CxMessageBoxResponder& Responder() {
  // One responder serves the whole program, made on first use.
  static CxMessageBoxResponder responder;
  return responder;
}

int WidthOf(const char* text) {
  CxFont* font = ElkDefaultFont();
  return font && text ? font->TextWidth(text, CxCommonDrawText::kSize) : 0;
}

}  // namespace

CxSize CxCommonMessageBox::SizeFor(int captionWidth, int textWidth) {
  int width = std::max({kMinWidth, captionWidth, textWidth});
  int height = kHeight;
  // A 1500-pixel text gives lines = 2, so the box is 600 wide and 190 high. From 13 lines (7800
  // pixels and more) the height stays at 400.
  if (width > kMaxWidth) {
    // A long text wraps onto more lines of a box no wider than 600.
    const int lines = width / kMaxWidth;
    width = kMaxWidth;
    height = lines < 13 ? lines * 20 + kHeight : 400;
  }
  return CxSize{width, height};
}

CxCommonMessageBox::CxCommonMessageBox(const char* caption, const char* text, const std::vector<std::string>& labels)
    : m_caption(std::make_unique<CxCommonDrawText>()), m_text(std::make_unique<CxCommonDrawText>()) {
  if (!caption) caption = "";
  if (!text) text = "";
  const int textWidth = WidthOf(text);
  const CxSize size = SizeFor(WidthOf(caption), textWidth);
  const int w = size.width, h = size.height;
  Create(0, 0, w, h, nullptr, 0);
  SetZOrder(0);

  m_caption->Create(10, 10, w - 20, 20, this, 0);
  m_caption->SetTextFlags(kTextCenter | kTextVCenter);
  m_caption->SetText(caption);
  m_caption->Show();
  m_text->Create(10, 40, w - 20, h - 80, this, 0);
  // The text wraps only when it is wider than the box less 10 pixels; a 500-pixel text in a
  // 500-wide box wraps.
  m_text->SetTextFlags(textWidth > w - 10 ? (kTextWordWrap | kTextVCenter | kTextCenter) : (kTextCenter | kTextVCenter));
  m_text->SetText(text);
  m_text->Show();

  const int n = static_cast<int>(labels.size());
  for (int i = 0; i < n; ++i) {
    auto button = std::make_unique<CxCommonPushButton>();
    // Each button is at least 75 wide, otherwise as wide as its label plus 20.
    const int buttonWidth = std::max(75, WidthOf(labels[static_cast<size_t>(i)].c_str()) + 20);
    button->Create(0, 0, buttonWidth, kButtonHeight, this, i);
    button->SetLabel(labels[static_cast<size_t>(i)].c_str());
    // Buttons are centred at equal spacing 40 pixels above the bottom; two buttons in a 300-wide
    // box sit at x 100 and 200.
    button->Show((i + 1) * w / (n + 1), h - 40, kCentre);
    m_buttons.push_back(std::move(button));
  }
}

CxCommonMessageBox::~CxCommonMessageBox() {
  // The parts are children: they leave before the box goes.
  for (auto& button : m_buttons) button->Detach();
  m_caption->Detach();
  m_text->Detach();
}

int CxCommonMessageBox::Run() {
  if (!CxDisplayTree::Root()) return 0;
  // Reset so that a key ending the loop yields 0.
  m_result = 0;
  AttachToRoot();
  CenterInParent();
  DoModal();
  Hide();
  Detach();
  return m_result;
}

void CxCommonMessageBox::OnNotify(int a, int b, int c, int d) {
  if (a == CxButton::kNotifyCode && c == CxButton::kEventClick) {
    CxSprite* from = CxSprite::FromHandle(static_cast<uint32_t>(b));
    for (auto& button : m_buttons) {
      if (button.get() != from) continue;
      // The user value given at Create is the button's index.
      m_result = button->GetUserValue();
      EndModalLoop();
      return;
    }
  }
}

void CxCommonMessageBox::OnKeyHit(int key, int flags) { EndModalLoop(); }

CxMessageBoxResponder ElkSetMessageBoxResponder(CxMessageBoxResponder responder) {
  CxMessageBoxResponder old = std::move(Responder());
  Responder() = std::move(responder);
  return old;
}

int ElkMessageBox(const char* caption, const char* text, const std::vector<std::string>& labels) {
  if (Responder()) return Responder()(caption ? caption : "", text ? text : "", labels);
  CxCommonMessageBox box(caption, text, labels);
  return box.Run();
}

int ElkMessageBox(const char* caption, const char* text, const char* first, const char* second) {
  std::vector<std::string> labels;
  // With no first label, a given second label becomes index 0.
  if (first) labels.emplace_back(first);
  if (second) labels.emplace_back(second);
  return ElkMessageBox(caption, text, labels);
}
