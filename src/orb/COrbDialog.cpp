/*
 * A script-driven modal dialog. LoadDefinition reads an options file, and BuildFromDefinition
 * makes the background or a blank surface and the buttons, stores the idle timeouts, registers the
 * dialog as event creator under its name and runs onLoad. DoModal resets the buttons, shows the
 * dialog on the root, runs onDoModal and then the base modal loop, while OnNotify records the
 * clicked button's user value. Script commands reach OnCommand through a shared proxy held by the
 * events, which the destructor cuts off. OnMainLoop polls the idle timer and runs numbered timeout
 * scripts.
 */
#include "orb/COrbDialog.h"

#include <cstdlib>

#include "app/CxApp.h"
#include "app/CxWindowApp.h"
#include "core/CxOptions.h"
#include "graphics/CxDrawSurface.h"
#include "orb/COrbButton.h"
#include "orb/COrbDialogDefinition.h"
#include "script/CxEventKinds.h"
#include "script/CxLuaEngine.h"
#include "ui/CxButton.h"

namespace {

// "StartFlashButton(name[, period])": a period that is not a positive number
// of milliseconds takes the default, so a script cannot make it toggle every frame.
int FlashPeriod(const std::vector<CxString>& arguments) {
  // For example, ("Btn", "250") gives 250, while ("Btn"), ("Btn", "0") or ("Btn", "abc") give
  // kDefaultFlashPeriod.
  const int period = arguments.size() > 1 ? std::atoi(arguments[1].c_str()) : 0;
  return period > 0 ? period : COrbButton::kDefaultFlashPeriod;
}

void RunScript(const CxString& script) { CxApp::RunScript(script.c_str()); }

}  // namespace

// Command events may wait on a channel longer than the dialog lives; they
// hold this proxy, which forgets the dialog when it goes.
class COrbDialog::CommandProxy : public CCommandHandler {
public:
  // Holds a plain pointer. Forget, called from the dialog's destructor, clears it, and after that
  // commands are dropped.
  explicit CommandProxy(COrbDialog* dialog) : m_dialog(dialog) {}
  void Forget() { m_dialog = nullptr; }
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override {
    if (m_dialog) m_dialog->OnCommand(command, arguments);
  }

private:
  COrbDialog* m_dialog;
};

namespace {

class DialogCommandEvent : public CCommandEvent {
public:
  DialogCommandEvent(std::shared_ptr<CCommandHandler> proxy, const char* command, std::vector<CxString> arguments)
      : CCommandEvent(proxy.get(), command, std::move(arguments)), m_proxy(std::move(proxy)) {}

private:
  // Shares ownership of the proxy, so the handler pointer given to the base stays valid however
  // long the event waits.
  std::shared_ptr<CCommandHandler> m_proxy;
};

}  // namespace

COrbDialog::COrbDialog() : m_proxy(std::make_shared<CommandProxy>(this)) { SetName("DialogBox"); }

COrbDialog::~COrbDialog() {
  // Forgotten first, so a command event still waiting finds no dialog to call.
  m_proxy->Forget();
  EndModalLoop();
  StopIdleTimer();
  m_buttons.clear();
  Unload();
  // By creator, not by name: a name is a pattern that could match others'.
  ElkRemoveEventCreator(this);
}

int COrbDialog::LoadDefinition(const char* fileName) {
  CxOptions options;
  const int code = options.Load(fileName);
  // The options store takes a missing file quietly (its own file is
  // optional); a dialog without its definition is an error worth telling.
  if (code == kErrFileNotFound) return ReportError(code, "Could not find file %s", fileName ? fileName : "");
  if (code != 0) return SetErrorCode(code);  // reported where it arose
  COrbDialogDefinition definition;
  ElkReadDialogDefinition(options, &definition);
  return BuildFromDefinition(definition);
}

int COrbDialog::BuildFromDefinition(const COrbDialogDefinition& definition) {
  if (!definition.name.IsEmpty()) SetName(definition.name.c_str());
  // Registered under the final name: the definition's name, or "DialogBox" from the constructor.
  ElkRegisterEventCreator(GetName().c_str(), this);

  if (!definition.background.IsEmpty()) {
    SetMovieDriverFlags(definition.movieDriverFlags);
    Load(definition.background.c_str(), 1);
    CxDrawSurface* surface = GetSurface();
    if (surface && surface->GetBitsPerPixel() == 32) {
      SetBlitMode(kBlitAlpha);
    } else if (definition.transparentPixel.x != -1 && definition.transparentPixel.y != -1) {
      SetTransparentPixelAt(definition.transparentPixel);
    }
  } else {
    CxWindowApp* windowApp = CxWindowApp::Get();
    // A size of -1 takes the application's width or height only when a window application exists;
    // otherwise -1 is passed to Create.
    const int width = definition.size.x == -1 && windowApp ? windowApp->GetAppWidth() : definition.size.x;
    const int height = definition.size.y == -1 && windowApp ? windowApp->GetAppHeight() : definition.size.y;
    Create(0, 0, width, height, nullptr, 0);
  }
  if (definition.position.x != -1 && definition.position.y != -1)
    SetPosition(definition.position.x, definition.position.y, kTopLeft);
  m_centered = definition.centered;

  for (const COrbButtonDefinition& b : definition.buttons) {
    std::unique_ptr<COrbButton> button = ElkMakeOrbButton(b);
    button->AttachTo(this);
    button->Show(b.position.x, b.position.y, kTopLeft);
    // Each button is put in front, so m_buttons runs in reverse definition order. FindButton
    // therefore returns the last-defined of two buttons with the same name.
    m_buttons.insert(m_buttons.begin(), std::move(button));
  }

  m_onDoModal = definition.onDoModal;
  m_timeOutScripts = definition.timeOutScripts;
  m_idleTime = definition.idleTime;
  m_maxIdleCount = definition.maxIdleCount;
  const std::shared_ptr<const bool> alive = AliveToken();
  RunScript(definition.onLoad);
  // The onLoad script can delete the dialog, and then 0 comes back without touching members.
  // Otherwise the result is m_error, which OnDefinitionLoaded may have set.
  if (!*alive) return 0;
  OnDefinitionLoaded(definition);
  return m_error;
}

COrbButton* COrbDialog::FindButton(const char* name) const {
  if (!name) return nullptr;
  for (const auto& button : m_buttons)
    if (button->GetName().EqualsNoCase(name)) return button.get();
  return nullptr;
}

void COrbDialog::ResetButtons() {
  for (const auto& button : m_buttons) button->SetButtonState(CxButton::kStateUp);
}

void COrbDialog::RunTimeOut(int n) {
  // Scripts are numbered from 1: n = 2 runs the second; 0 or a number past the end runs nothing.
  if (n >= 1 && n <= static_cast<int>(m_timeOutScripts.size())) RunScript(m_timeOutScripts[static_cast<size_t>(n - 1)]);
}

void COrbDialog::StartIdleTimer() {
  m_idleTimer.Stop();
  m_idleCount = 0;
  m_idleTimer.Start(static_cast<uint32_t>(m_idleTime));
}

void COrbDialog::StopIdleTimer() { m_idleTimer.Stop(); }

int COrbDialog::DoModal() {
  if (m_error != 0) return m_error;
  // m_clickedId stays -1 when the dialog closes without a button click.
  m_clickedId = -1;
  ResetButtons();
  AttachToRoot();
  if (m_centered) CenterInParent();
  else Show();
  StartIdleTimer();
  const std::shared_ptr<const bool> alive = AliveToken();
  RunScript(m_onDoModal);
  if (!*alive) return 0;
  const int result = CxDialogBox::DoModal();
  // If a script run during the loop deleted the dialog, the result is returned without touching
  // members.
  if (!*alive) return result;
  StopIdleTimer();
  Hide();
  Detach();
  return result;
}

void COrbDialog::OnNotify(int a, int b, int c, int d) {
  if (a == CxButton::kNotifyCode && c == CxButton::kEventClick) {
    for (const auto& button : m_buttons) {
      // The clicked button is matched by handle and recorded by its user value, the control id
      // from its definition.
      if (static_cast<int>(button->GetHandle()) == b) m_clickedId = button->GetUserValue();
    }
  }
  CxDialogBox::OnNotify(a, b, c, d);
}

void COrbDialog::OnMainLoop() {
  if (!m_idleTimer.IsRunning() || !m_idleTimer.HasEnd() || m_idleTimer.IsPaused()) return;
  // Polled from the main loop. It fires only for a running, unpaused timer that has an end and no
  // time left, and at most m_maxIdleCount times. With a count of 3, scripts 1, 2 and 3 run one
  // idle period apart; the timer is restarted after the third but not acted on again.
  if (m_idleTimer.Remaining() > 0 || m_idleCount >= m_maxIdleCount) return;
  ++m_idleCount;
  // Restarted before the script runs: the script may delete the dialog.
  m_idleTimer.Start(static_cast<uint32_t>(m_idleTime));
  RunTimeOut(m_idleCount);
}

std::unique_ptr<CxEvent> COrbDialog::CreateEvent(const char* creator, const char* name,
                                                 const std::vector<CxString>& arguments) {
  if (!creator || !name || !GetName().EqualsNoCase(creator) || ElkCompareNoCase(name, "TODO") == 0) return nullptr;
  return std::make_unique<DialogCommandEvent>(m_proxy, name, arguments);
}

void COrbDialog::OnCommand(const char* command, const std::vector<CxString>& arguments) {
  if (!command) return;
  const CxString verb = command;
  if (verb.EqualsNoCase("EndModal")) {
    EndModalLoop();
    return;
  }
  if (verb.EqualsNoCase("Center")) {
    CenterInParent();
    return;
  }
  if (verb.EqualsNoCase("LoadSurface")) {
    if (arguments.empty()) return;
    Load(arguments[0].c_str(), 1);
    Show();
    return;
  }
  // Verbs match ignoring case. Every verb from here on needs a first argument naming one of this
  // dialog's buttons, and an unknown button or verb does nothing.
  COrbButton* button = arguments.empty() ? nullptr : FindButton(arguments[0].c_str());
  if (!button) return;
  if (verb.EqualsNoCase("ShowButton")) button->Show();
  else if (verb.EqualsNoCase("HideButton")) button->Hide();
  else if (verb.EqualsNoCase("DisableButton")) button->Disable();
  else if (verb.EqualsNoCase("EnableButton")) button->Enable();
  else if (verb.EqualsNoCase("HighlightButton")) button->Highlight();
  else if (verb.EqualsNoCase("UnHighlightButton")) button->UnHighlight();
  else if (verb.EqualsNoCase("StartFlashButton"))
    button->StartFlash(FlashPeriod(arguments));
  else if (verb.EqualsNoCase("StopFlashButton")) button->StopFlash();
}
