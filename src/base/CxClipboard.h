#pragma once
// Port: the platform's plain-text clipboard. The built-in one keeps the text
// in this process; headless runs and tests use it, a player's run installs
// the platform's own.

#include <string>

class CxClipboard {
public:
  virtual ~CxClipboard() = default;
  /// Puts UTF-8 text on the clipboard; false when the platform refused.
  virtual bool SetText(const std::string& text) = 0;
  /// The clipboard's text; false when there is none or it cannot be read.
  virtual bool GetText(std::string* text) = 0;
};

/// A clipboard that lives only in this process.
class CxMemoryClipboard final : public CxClipboard {
public:
  bool SetText(const std::string& text) override;
  bool GetText(std::string* text) override;
  void Clear() { m_text.clear(), m_hasText = false; }

private:
  std::string m_text;
  bool m_hasText = false;
};

/// The clipboard in use: the installed one, else the built-in memory one.
CxClipboard& ElkClipboard();
/// Borrows clipboard; nullptr restores the built-in memory one.
void ElkSetClipboard(CxClipboard* clipboard);
/// The built-in memory clipboard (tests clear it between cases).
CxMemoryClipboard& ElkMemoryClipboard();
