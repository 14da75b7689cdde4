/*
 * Sets up the name-entry dialog. The constructor loads the font and restricts what the field
 * accepts, the definition callback styles the field and attaches it, and the destructor detaches
 * it and frees the font.
 */
#include "game/CTextDialog.h"

#include <string>

#include "base/CxKeyCodes.h"
#include "graphics/CxDisplayTree.h"

CTextDialog::CTextDialog() {
  // A failed load leaves kNoFontHandle, which the destructor checks before freeing.
  if (ElkLoadFont(kFontFile, &m_font) != 0) m_font = kNoFontHandle;
  AddYesKey(kKeyEnter);
  AddNoKey(kKeyEscape);
  std::string allowed;
  // Printable ASCII from space (32) to tilde (126), with ';' left out.
  for (int c = 32; c <= 126; ++c)
    if (c != ';') allowed += static_cast<char>(c);
  m_field.SetAllowedChars(allowed.c_str());
  m_field.SetMaxLength(kMaxCharacters);
}

CTextDialog::~CTextDialog() {
  // The caret and the field are released before the font they draw with is freed.
  m_field.SetCaret(nullptr);
  m_field.Detach();
  if (m_font != kNoFontHandle) ElkFreeFont(m_font);
}

void CTextDialog::OnDefinitionLoaded(const COrbDialogDefinition& definition) {
  CYesNoDialog::OnDefinitionLoaded(definition);
  m_field.SetFont(m_font);
  m_field.SetPointSize(20);
  m_field.SetTextColor(0xFF3B1020u);
  // The selected text shows white on the game's pink.
  m_field.SetHighlightColors(0xFFFFFFFFu, 0xFFE91E63u);
  m_field.SetBlitMode(3);
  m_field.SetZOrder(10);
  m_field.AttachTo(this);
  m_field.SetSize(CxSize{kFieldWidth, kFieldHeight});
  m_field.MakeCaret(24, 0xFFAD1457u);
  SetText("Pippa");
  m_field.Show(kFieldX, kFieldY, kTopLeft);
}

void CTextDialog::SetFocus() { m_field.SetFocus(); }

void CTextDialog::SetText(const char* text) {
  m_field.SetText(text ? text : "");
  // Selecting from 0 to the character count makes the first keystroke replace the whole text.
  m_field.SetSelection(0, m_field.CharCount());
}
