#pragma once
// The question with a line to type in: a yes/no dialog with an edit field
// of its own font, 220 × 30 at (290, 315) of the dialog, holding "Pippa"
// until the caller sets another text. The field has the keyboard when the
// dialog opens, its text selected so that typing replaces it; Enter answers
// yes and Esc no. A player's name: at most nine characters, never ";"
// (which starts a comment in the profile store and would cut the name).

#include "game/CLocalizedDialog.h"
#include "graphics/CxFont.h"
#include "ui/CxEditText.h"

class CTextDialog : public CYesNoDialog {
public:
  static constexpr const char* kFontFile = "COMMON/Eurostile Bold.ttf";
  static constexpr int kMaxCharacters = 9;  // the length a profile keeps
  static constexpr int kFieldX = 290, kFieldY = 315, kFieldWidth = 220, kFieldHeight = 30;

  /// Loads the field's font; Enter (13) answers yes, Esc (27) no.
  CTextDialog();
  /// Frees the font.
  ~CTextDialog() override;

  /// The base's, then the field: a child of the dialog, its caret 4 × 24.
  void OnDefinitionLoaded(const COrbDialogDefinition& definition) override;
  /// The keyboard goes to the field (the dialog gives it its focus on opening).
  void SetFocus() override;

  /// Replaces the field's text and selects all of it.
  void SetText(const char* text);
  CxString GetText() const { return m_field.GetText(); }
  CxEditText& GetField() { return m_field; }

private:
  CxEditText m_field;
  CxFontHandle m_font = kNoFontHandle;
};
