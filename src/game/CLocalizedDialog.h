#pragma once
// The game's dialogs with a message: a dialog of the game layer whose text
// is a status text placed by the definition file's "TextArea", "TextColor"
// and "TextSize" (defaults 85, 112, 331, 167; 248, 232, 200; 20). The mouse
// is allowed while the dialog runs and restored afterwards.

#include <vector>

#include "game/CStatusText.h"
#include "orb/COrbDialog.h"

class CLocalizedDialog : public COrbDialog {
public:
  CLocalizedDialog();
  ~CLocalizedDialog() override;
  int DoModal() override;
  void OnDefinitionLoaded(const COrbDialogDefinition& definition) override;
  /// The question the caller sets.
  CStatusText& GetMessageText() { return m_message; }
  void SetMessage(const char* text) { m_message.SetText(text); }

private:
  CStatusText m_message;
};

/// A question answered yes or no: by its "Yes" and "No" buttons (names
/// compared without case) or by the keys in its two lists. The lists start
/// empty, and every key is swallowed while the dialog runs.
class CYesNoDialog : public CLocalizedDialog {
public:
  CYesNoDialog();
  void AddYesKey(int key) { m_yesKeys.push_back(key); }
  void AddNoKey(int key) { m_noKeys.push_back(key); }
  void ClearYesKeys() { m_yesKeys.clear(); }
  void ClearNoKeys() { m_noKeys.clear(); }
  /// Yes: "Y", "y"; no: "N", "n", Esc.
  void SetDefaultKeys();
  void OnKeyHit(int key, int flags) override;
  void OnNotify(int a, int b, int c, int d) override;
  bool GetAnswer() const { return m_answer; }

private:
  void Answer(bool yes);

  bool m_answer = false;
  std::vector<int> m_yesKeys;
  std::vector<int> m_noKeys;
};
