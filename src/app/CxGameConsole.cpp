/*
 * Builds the console's parts (output list, command line, scroll bar) inside the dialog, then takes
 * over the log listener, so every log line reaches Output, which splits it into lines, trims the
 * list and keeps the scroll bar in step. Enter on the command line reaches Execute, which records
 * the history, echoes, swaps in an alias and hands the text to the application's script engine.
 * Until Create has run, output, recall and scrolling do nothing, because each checks that its
 * parts exist.
 */
#include "app/CxGameConsole.h"

#include <algorithm>

#include "app/CxApp.h"
#include "base/CxKeyCodes.h"
#include "core/CxOptions.h"
#include "graphics/CxDisplayTree.h"
#include "graphics/CxFontUtf8.h"
#include "script/CxLuaEngine.h"
#include "ui/CxCommonEdit.h"
#include "ui/CxCommonTextListBox.h"
#include "ui/CxCommonVerticalScrollBar.h"

namespace {

constexpr int kMargin = 5;
constexpr int kEditHeight = 20;
constexpr int kEditBottomGap = 6;
constexpr int kBarWidth = 16;

// Log lines may carry bytes of any encoding (a file name, say); the list
// shows them with U+FFFD instead of refusing them.
std::string WellFormed(const std::string& text) {
  if (ElkUtf8IsWellFormed(text.data(), text.size())) return text;
  std::vector<uint32_t> codePoints;
  ElkUtf8Decode(text.data(), text.size(), &codePoints);
  std::string clean;
  ElkUtf8Encode(codePoints, &clean);
  return clean;
}

}  // namespace

CxGameConsole::CxGameConsole(CxOptions& options) : m_options(options) {
  // At least 1, so AppendLine's trimming loop stops once the list is empty; with a limit of 0 its
  // condition would still hold on an empty list.
  m_maxOutput = std::max(1, options.GetInt(kSettings, "MaxOutputHistory", kDefaultHistory));
  m_maxHistory = std::max(1, options.GetInt(kSettings, "MaxCommandHistory", kDefaultHistory));
}

CxGameConsole::~CxGameConsole() {
  // ElkSetLogListener returns the listener it replaces; when that is not this console, a later
  // listener had been installed and is put back.
  if (m_listening) {
    CxLogListener* current = ElkSetLogListener(m_previousListener);
    if (current != this) ElkSetLogListener(current);  // someone else took over meanwhile: leave them
  }
  // Focus leaves the command line, and each part is detached from the display tree before its
  // unique_ptr member frees it.
  if (CxDisplayTree::Focus() == m_edit.get()) CxDisplayTree::SetFocus(nullptr);
  for (CxDisplayObject* part : {static_cast<CxDisplayObject*>(m_output.get()),
                                static_cast<CxDisplayObject*>(m_edit.get()),
                                static_cast<CxDisplayObject*>(m_scrollBar.get())})
    if (part) part->Detach();
}

int CxGameConsole::Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) {
  CxCommonDialog::Create(x, y, width, height, parent, userValue);
  const int listHeight = height - 33;

  m_output = std::make_unique<CxCommonTextListBox>();
  m_output->Create(kMargin, kMargin, width - 30, listHeight, this, 0);
  m_output->SetHighlightSelection(false);
  m_output->Show();

  m_edit = std::make_unique<CxCommonEdit>();
  m_edit->Create(kMargin, height - kEditBottomGap - kEditHeight, width - 2 * kMargin, kEditHeight, this, 0);
  // Printable ASCII only (the default set); every key also comes here, so
  // that Up, Down and Ctrl+C reach the console.
  m_edit->SetEditFlags(CxEditText::kEditable | CxEditText::kClipboard | CxEditText::kPassKeys);
  m_edit->Show();

  m_scrollBar = std::make_unique<CxCommonVerticalScrollBar>();
  m_scrollBar->Create(width - kMargin - kBarWidth, kMargin, kBarWidth, listHeight, this, 0);
  m_scrollBar->Show();
  SyncScrollBar();

  if (!m_listening) {
    m_previousListener = ElkSetLogListener(this);
    m_listening = true;
  }
  return m_error;
}

// ---------------------------------------------------------------------------
// Output and commands

void CxGameConsole::AppendLine(const std::string& line) {
  if (!m_output) return;
  while (m_output->GetCount() >= m_maxOutput) m_output->RemoveItem(0);
  m_output->AddText(-1, line.c_str());
}

void CxGameConsole::Output(const char* text) {
  // A line logged while a line is being added (an error report on the way)
  // reaches standard error only: the list is in the middle of a change.
  if (!text || !m_output || m_inOutput) return;
  m_inOutput = true;
  const std::string all = WellFormed(text);
  size_t start = 0;
  // Each line feed ends a line: "a\nb" gives two lines, and "a\n" gives "a" and then an empty
  // line.
  for (;;) {
    const size_t end = all.find('\n', start);
    AppendLine(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  m_output->ScrollToBottom();
  SyncScrollBar();
  m_inOutput = false;
}

std::vector<std::string> CxGameConsole::OutputLines() const {
  std::vector<std::string> lines;
  if (m_output)
    for (int i = 0; i < m_output->GetCount(); ++i) lines.push_back(m_output->GetTextAt(i).str());
  return lines;
}

void CxGameConsole::ClearOutput() {
  if (m_output) m_output->RemoveAll();
  SyncScrollBar();
}

void CxGameConsole::Execute(const char* command) {
  if (!command || !*command) return;
  // The oldest entry is dropped before the new one goes in, and the cursor resets so the next Up
  // recalls this command.
  if (static_cast<int>(m_history.size()) >= m_maxHistory) m_history.erase(m_history.begin());
  m_history.emplace_back(command);
  m_historyCursor = 0;
  if (m_echo) Output(command);
  CxString run = command;
  // The whole command is looked up as an alias name; a match runs the alias value cut to 127
  // characters, while the history and the echo keep the typed text.
  if (const CxOptionVariable* alias = m_options.FindVariable(kAliases, command))
    run = alias->m_value.Left(kMaxAliasLength);
  CxApp* app = CxApp::Get();
  CxLuaEngine* engine = app ? app->GetScriptEngine() : nullptr;
  if (engine && !run.IsEmpty()) engine->RunString(run);
}

void CxGameConsole::RecallHistory(int step) {
  if (m_history.empty() || !m_edit) return;
  const int count = static_cast<int>(m_history.size());
  // Wraps both ways: with 3 entries and cursor 0, Up gives ((-1 % 3) + 3) % 3 = 2, the newest;
  // Down from 2 gives 0, the oldest.
  m_historyCursor = ((m_historyCursor + step) % count + count) % count;
  m_edit->SetText(m_history[static_cast<size_t>(m_historyCursor)].c_str());
  m_edit->PlaceCaret(m_edit->CharCount());
}

// ---------------------------------------------------------------------------
// Showing and input

void CxGameConsole::Toggle() {
  if (IsVisible()) Hide();
  else Show();
}

void CxGameConsole::Show(int x, int y, int anchor) {
  CxCommonDialog::Show(x, y, anchor);
  if (m_edit) m_edit->SetFocus();
}

void CxGameConsole::Hide() {
  // Read before the base Hide, so focus is handed back only when the command line held it.
  const bool hadKeyboard = m_edit && CxDisplayTree::Focus() == m_edit.get();
  CxCommonDialog::Hide();
  if (hadKeyboard) CxDisplayTree::SetFocus(CxDisplayTree::PreviousFocus());
}

void CxGameConsole::OnKeyHit(int key, int flags) {
  switch (key) {
    case kKeyEnter: {
      if (!m_edit) return;
      const CxString command = m_edit->GetText();
      m_edit->SetText("");
      Execute(command);
      return;
    }
    case kKeyEscape: Hide(); return;
    case kKeyUp: RecallHistory(-1); return;
    case kKeyDown: RecallHistory(1); return;
    case kKeyCtrlFlag | 'C':
    case kKeyCtrlFlag | 'c': ClearOutput(); return;
    default:
      // Keys the command line passed on have been handled there already.
      if (m_edit && CxDisplayTree::Focus() != m_edit.get()) m_edit->OnKeyHit(key, flags);
      return;
  }
}

void CxGameConsole::OnMouseWheel(int flags, const CxPoint& point, int delta) {
  if (!m_output) return;
  if (delta > 0) m_output->ScrollUpBy(delta);
  else if (delta < 0) m_output->ScrollDownBy(-delta);
  SyncScrollBar();
}

void CxGameConsole::OnNotify(int a, int b, int c, int d) {
  if (m_scrollBar && a == CxScrollBar::kNotifyCode &&
      CxSprite::FromHandle(static_cast<uint32_t>(b)) == m_scrollBar.get() && m_output) {
    if (c != m_output->GetFirstVisible()) m_output->SetFirstVisible(c);
  }
}

void CxGameConsole::SyncScrollBar() {
  if (!m_scrollBar || !m_output) return;
  const int visible = m_output->ComputeVisibleCount();
  // With 50 lines and 10 visible the bar runs 0 to 40 with 41 positions and a page of 10; fewer
  // lines than fit give 0 to 0.
  const int last = std::max(0, m_output->GetCount() - std::max(visible, 1));
  m_scrollBar->SetRange(0, last);
  m_scrollBar->SetPositions(last + 1);
  m_scrollBar->SetPage(std::max(visible, 1));
  m_scrollBar->SetValue(m_output->GetFirstVisible());
}
