#pragma once
// A modal dialog of the game layer built from a definition file: its
// background, buttons, scripts and idle time-outs are data. It answers to
// events "<its name>.<command>(…)" (EndModal, ShowButton, StartFlashButton, …)
// and remembers which button was clicked last, for its caller to read
// after DoModal returns.

#include <memory>
#include <vector>

#include "base/CxMainLoopHook.h"
#include "base/CxTimer.h"
#include "graphics/CxDialogBox.h"
#include "script/CxEvent.h"

class COrbButton;
struct COrbDialogDefinition;

class COrbDialog : public CxDialogBox, public CxMainLoopHook, public CxEventCreator, public CCommandHandler {
public:
  static constexpr int kDefaultIdleTime = 30000;  // ms
  static constexpr int kDefaultMaxIdleCount = 3;

  COrbDialog();
  /// Ends its loop, deletes its buttons and gives up its event-creator name.
  ~COrbDialog() override;

  /// Resets the buttons, shows the dialog on the display root (centred when
  /// the definition says so), starts the idle timer, runs the on-do-modal
  /// script, runs the loop, then hides and detaches it. Returns the error code.
  int DoModal() override;
  /// Records the clicked button, then passes the notification on.
  void OnNotify(int a, int b, int c, int d) override;
  void OnMainLoop() override;
  std::unique_ptr<CxEvent> CreateEvent(const char* creator, const char* name,
                                       const std::vector<CxString>& arguments) override;
  void OnCommand(const char* command, const std::vector<CxString>& arguments) override;

  // Virtual operations added to the dialog box's, in slot order.
  /// Called at the end of loading, after "OnLoad" ran.
  virtual void OnDefinitionLoaded(const COrbDialogDefinition& definition) {}
  virtual void ResetButtons();
  /// The n-th time-out script (from 1), when there are n.
  virtual void RunTimeOut(int n);

  /// Reads the definition file (through the file systems) and builds the
  /// dialog. Returns the dialog's error code: 9 "Could not find file %s",
  /// the file's code when it cannot be read, the background's when that
  /// cannot be loaded. A button whose
  /// picture is missing reports its error and the dialog still opens.
  int LoadDefinition(const char* fileName);
  /// Builds the dialog from a definition already read.
  int BuildFromDefinition(const COrbDialogDefinition& definition);
  /// The first button of that name (case ignored), or nullptr.
  COrbButton* FindButton(const char* name) const;
  void StartIdleTimer();
  void StopIdleTimer();

  /// Buttons, most recently made first.
  const std::vector<std::unique_ptr<COrbButton>>& GetButtons() const { return m_buttons; }
  /// The control id of the button clicked last in this dialog; −1 when none
  /// was clicked since the last DoModal began.
  int GetClickedId() const { return m_clickedId; }
  const CxString& GetOnDoModal() const { return m_onDoModal; }
  int GetTimeOutCount() const { return static_cast<int>(m_timeOutScripts.size()); }
  int GetIdleTime() const { return m_idleTime; }
  int GetMaxIdleCount() const { return m_maxIdleCount; }
  int GetIdleCount() const { return m_idleCount; }
  bool IsCentered() const { return m_centered; }

private:
  class CommandProxy;

  std::vector<std::unique_ptr<COrbButton>> m_buttons;
  CxString m_onDoModal;
  std::vector<CxString> m_timeOutScripts;
  CxTimer m_idleTimer;
  int m_idleCount = 0;
  int m_maxIdleCount = kDefaultMaxIdleCount;
  int m_idleTime = kDefaultIdleTime;
  bool m_centered = false;
  int m_clickedId = -1;
  std::shared_ptr<CommandProxy> m_proxy;  // what queued command events hold
};
