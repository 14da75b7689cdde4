#pragma once
// The engine's own message box: a caption, a text and a row of push
// buttons in a raised box centred on the display, run modally until a
// button is clicked (its index is the result) or a key is hit (result 0).
// It needs no picture, so it looks the same in a window, full screen and
// headless. Used for errors and the version box.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/CxCommonDialog.h"

class CxCommonDrawText;
class CxCommonPushButton;

class CxCommonMessageBox : public CxCommonDialog {
public:
  static constexpr int kMinWidth = 300;
  static constexpr int kMaxWidth = 600;
  static constexpr int kHeight = 150;
  static constexpr int kButtonHeight = 23;

  /// Lays the box out (not yet attached or shown).
  CxCommonMessageBox(const char* caption, const char* text, const std::vector<std::string>& labels);
  ~CxCommonMessageBox() override;

  /// Attaches the box to the display root, centres it, runs it modally and
  /// detaches it again. Returns the chosen button's index; 0 when a key
  /// ended it or no display exists.
  int Run();

  void OnNotify(int a, int b, int c, int d) override;
  void OnKeyHit(int key, int flags) override;

  /// The box's size for a caption and text of these widths (pixels).
  static CxSize SizeFor(int captionWidth, int textWidth);
  int GetResult() const { return m_result; }
  const std::vector<std::unique_ptr<CxCommonPushButton>>& GetButtons() const { return m_buttons; }
  CxCommonDrawText* GetTextItem() const { return m_text.get(); }

private:
  std::unique_ptr<CxCommonDrawText> m_caption;
  std::unique_ptr<CxCommonDrawText> m_text;
  std::vector<std::unique_ptr<CxCommonPushButton>> m_buttons;
  int m_result = 0;
};

/// Answers message boxes where no player is there to: given what the box
/// would show, returns the index of the button to press.
using CxMessageBoxResponder =
    std::function<int(const char* caption, const char* text, const std::vector<std::string>& labels)>;
/// Installs responder (an empty one removes it) and returns the old one.
/// While one is installed, message boxes ask it instead of being shown.
/// Test harnesses that run applications without a player install one.
CxMessageBoxResponder ElkSetMessageBoxResponder(CxMessageBoxResponder responder);

/// Shows a message box and returns the index of the button pressed.
int ElkMessageBox(const char* caption, const char* text, const std::vector<std::string>& labels);
/// The same with one or two buttons (second may be nullptr).
int ElkMessageBox(const char* caption, const char* text, const char* first, const char* second);
