#pragma once
// The game's credits: the lines of "CREDITS/credits.txt" rise through a
// window of 315 × 244 at (145, 218) of the picture "CREDITS/creditsBg.tga",
// 28 pixels a line, to the credits' own tune. The text starts with its top
// at the window's bottom edge and rises 3 pixels every 100 ms; the dialog
// closes when the text has left the window, or at once on Enter, Esc,
// Space, Alt+Q, Alt+F4 or a click.

#include <string>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "graphics/CxDialogBox.h"
#include "graphics/CxFont.h"

class CCreditsDialog : public CxDialogBox, public CxTimerListener {
public:
  static constexpr const char* kBackground = "CREDITS/creditsBg.tga";
  static constexpr const char* kText = "CREDITS/credits.txt";
  static constexpr const char* kMusic = "MUSIC/music_hawaiin.mp3";
  static constexpr const char* kFontFile = "COMMON/Eurostile Bold.ttf";
  static constexpr int kWindowX = 145, kWindowY = 218, kWindowWidth = 315, kWindowHeight = 244;
  static constexpr int kLineHeight = 28;
  static constexpr int kStep = 3;           // pixels
  static constexpr uint32_t kPeriod = 100;  // ms
  static constexpr int kMaxLineBytes = 254;
  static constexpr int kPointSize = 17;

  /// Loads the picture, the font and the text (a missing text leaves the
  /// window empty, and the dialog closes at its first step).
  CCreditsDialog();
  ~CCreditsDialog() override;

  /// Centred over the screen with the tune playing, until it closes.
  int DoModal() override;
  void OnKeyHit(int key, int flags) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  /// The steps due since the opening (3 pixels each), or the end.
  void OnTimer(CxTimerCallBack* timer) override;

  /// The lines of a credits text: line ends (LF, CR LF) removed, tabs
  /// written as four spaces, each line cut to 254 bytes.
  static std::vector<CxString> SplitLines(const std::string& text);

  CxSprite& GetText() { return m_text; }
  CxDisplayObject& GetWindow() { return m_window; }
  int GetSteps() const { return m_steps; }

private:
  void RenderText(const std::vector<CxString>& lines);

  CxDisplayObject m_window;
  CxSprite m_text;
  CxFontHandle m_font = kNoFontHandle;
  CxTimerCallBack m_timer;
  int m_steps = 0;
  uint32_t m_opened = 0;  // tick of the opening
};
