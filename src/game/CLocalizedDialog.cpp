/*
 * Builds the message dialogs. CLocalizedDialog lays out a status text from the loaded definition
 * and forces the mouse on for the modal run. CYesNoDialog records a yes or no from its keys or
 * named buttons and ends the modal loop through Answer.
 */
#include "game/CLocalizedDialog.h"

#include <algorithm>

#include "app/CxWindowApp.h"
#include "orb/COrbButton.h"
#include "orb/COrbDialogDefinition.h"
#include "ui/CxButton.h"

CLocalizedDialog::CLocalizedDialog() = default;

CLocalizedDialog::~CLocalizedDialog() { m_message.Detach(); }

int CLocalizedDialog::DoModal() {
  CxWindowApp* app = CxWindowApp::Get();
  // The old mouse setting is saved before it is forced on, and it is put back after the modal loop
  // returns, whatever code it returns.
  const bool mouseWasAllowed = app ? app->IsMouseAllowed() : true;
  if (app) app->SetMouseAllowed(true);
  const int code = COrbDialog::DoModal();
  if (app) app->SetMouseAllowed(mouseWasAllowed);
  return code;
}

void CLocalizedDialog::OnDefinitionLoaded(const COrbDialogDefinition& definition) {
  const CxRect& area = definition.textArea;
  m_message.SetFont(CStatusText::SharedFont());
  m_message.SetTextColor(definition.textColor);
  m_message.SetPointSize(definition.textSize);
  m_message.SetTextFlags(kTextCenter | kTextVCenter | kTextWordWrap);
  m_message.SetBlitMode(3);
  m_message.SetZOrder(static_cast<uint32_t>(-1));
  m_message.AttachTo(this);
  m_message.SetSize(CxSize{area.Width(), area.Height()});
  m_message.Show(area.left, area.top, 0);
}

CYesNoDialog::CYesNoDialog() = default;

void CYesNoDialog::SetDefaultKeys() {
  m_yesKeys = {89, 121};
  m_noKeys = {78, 110, 27};
}

void CYesNoDialog::Answer(bool yes) {
  m_answer = yes;
  EndModalLoop();
}

void CYesNoDialog::OnKeyHit(int key, int) {
  // The yes list is checked first, so a key found in both lists answers yes.
  if (std::find(m_yesKeys.begin(), m_yesKeys.end(), key) != m_yesKeys.end()) Answer(true);
  else if (std::find(m_noKeys.begin(), m_noKeys.end(), key) != m_noKeys.end()) Answer(false);
  // No key goes further.
}

void CYesNoDialog::OnNotify(int a, int b, int c, int d) {
  if (a == CxButton::kNotifyCode && c == CxButton::kEventClick) {
    for (const auto& button : GetButtons()) {
      // b carries the clicked control's handle. A matching button named neither Yes nor No lets
      // the search go on, and a click that no Yes or No button takes falls through to the base
      // handler.
      if (static_cast<int>(button->GetHandle()) != b) continue;
      if (button->GetName().EqualsNoCase("Yes")) {
        Answer(true);
        return;
      }
      if (button->GetName().EqualsNoCase("No")) {
        Answer(false);
        return;
      }
    }
  }
  COrbDialog::OnNotify(a, b, c, d);
}
