#include "game/C_HintBox.h"

C_HintBox::C_HintBox() {
  // A missing picture has reported why; the text still shows.
  Load(kPicture, 1);
  m_text.SetFont(CStatusText::SharedFont());
  m_text.SetTextColor(0xff000000u);
  m_text.SetTextFlags(kTextWordWrap);
  m_text.AttachTo(this);
  m_text.SetSize(CxSize{198, 130});
  m_text.Show(12, 12, 0);
}

C_HintBox::~C_HintBox() { m_text.Detach(); }
