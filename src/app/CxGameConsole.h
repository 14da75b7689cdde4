#pragma once
// The in-game command console (class CxGameConsole), a development aid: a
// pane at the top of the screen that shows every log line and runs script
// commands typed into it, with a command history and aliases from the
// section "Engine.Game.CommandConsole.Aliases". The application makes it
// when "Engine.Game"/"AllowCommandConsole" is set; the grave accent and
// tilde keys show and hide it.

#include <memory>
#include <string>
#include <vector>

#include "core/CxLog.h"
#include "ui/CxCommonDialog.h"

class CxCommonEdit;
class CxCommonTextListBox;
class CxCommonVerticalScrollBar;
class CxOptions;

class CxGameConsole : public CxCommonDialog, public CxLogListener, public CxOutputListener {
public:
  static constexpr int kDefaultHistory = 128;
  static constexpr int kMaxAliasLength = 127;
  static constexpr const char* kSettings = "Engine.Game.CommandConsole";
  static constexpr const char* kAliases = "Engine.Game.CommandConsole.Aliases";

  /// Reads the history limits from options (borrowed: the application).
  explicit CxGameConsole(CxOptions& options);
  /// Removes itself as the log listener.
  ~CxGameConsole() override;

  /// Builds the parts for this size and installs itself as the log listener.
  int Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) override;
  /// Shows the console and gives its command line the keyboard.
  void Show(int x, int y, int anchor) override;
  using CxCommonDialog::Show;
  /// Hides it and gives the keyboard back to whoever had it before.
  void Hide() override;
  /// Enter runs the command line, Escape hides, Up and Down walk the
  /// history, Ctrl+C clears the output; other keys go to the command line.
  void OnKeyHit(int key, int flags) override;
  /// Scrolls the output by the wheel's steps.
  void OnMouseWheel(int flags, const CxPoint& point, int delta) override;
  /// The scroll bar reports here.
  void OnNotify(int a, int b, int c, int d) override;

  /// Appends text to the output, one line per line feed, dropping the
  /// oldest lines beyond the output limit, and scrolls to the end.
  void Output(const char* text) override;
  /// Runs command (or the alias it names) through the script engine after
  /// recording it in the history and echoing it; nothing for an empty one.
  void Execute(const char* command);
  void Toggle();
  void ClearOutput();

  void SetEcho(bool on) { m_echo = on; }
  int GetMaxOutput() const { return m_maxOutput; }
  int GetMaxHistory() const { return m_maxHistory; }
  const std::vector<std::string>& GetHistory() const { return m_history; }
  int GetHistoryCursor() const { return m_historyCursor; }
  CxCommonTextListBox* GetOutputList() const { return m_output.get(); }
  CxCommonEdit* GetCommandLine() const { return m_edit.get(); }
  CxCommonVerticalScrollBar* GetScrollBar() const { return m_scrollBar.get(); }
  /// The output's lines, oldest first.
  std::vector<std::string> OutputLines() const;

private:
  void AppendLine(const std::string& line);
  void RecallHistory(int step);
  /// The scroll bar follows the output's window.
  void SyncScrollBar();

  CxOptions& m_options;
  std::unique_ptr<CxCommonTextListBox> m_output;
  std::unique_ptr<CxCommonEdit> m_edit;
  std::unique_ptr<CxCommonVerticalScrollBar> m_scrollBar;
  std::vector<std::string> m_history;
  int m_historyCursor = 0;
  int m_maxOutput = kDefaultHistory;
  int m_maxHistory = kDefaultHistory;
  bool m_echo = true;
  bool m_listening = false;
  bool m_inOutput = false;
  CxLogListener* m_previousListener = nullptr;
};
