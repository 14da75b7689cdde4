#pragma once
// The scrolling credits: a text file rendered once into a tall picture that
// moves up through a viewport a few pixels at a time, with optional logos at
// its end and masks laid over the scrolling area. It ends when the text has
// left the top, or on a click or Enter, Escape, Space, Alt+Q or Alt+F4.

#include <string>
#include <vector>

#include "base/CxTimer.h"
#include "core/CxString.h"
#include "graphics/CxDialogBox.h"
#include "graphics/CxFont.h"

class CxOptions;

class COrbCreditsDialog : public CxDialogBox, public CxTimerListener {
public:
  static constexpr int kLineHeight = 24;       // pixels of each line before the spacing
  static constexpr int kMaxLineLength = 253;   // longer lines continue on the next one
  static constexpr int kBottomRoom = 100;      // pixels below the text, where the logos sit
  static constexpr int kLogoInset = 200;       // logos' distance from the text's sides

  /// Builds everything from the section "Credits" of the game layer's
  /// options. A missing text file leaves an empty screen that only the
  /// player ends.
  explicit COrbCreditsDialog(CxOptions& options);
  ~COrbCreditsDialog() override;

  void OnKeyHit(int key, int flags) override;
  void OnLButtonDown(int flags, const CxPoint& point) override;
  /// One scroll step.
  void OnTimer(CxTimerCallBack* timer) override;

  /// The lines of a credits text: carriage returns dropped, tabs as four
  /// spaces, a line feed ends a line, and a line longer than kMaxLineLength
  /// continues as the next one.
  static std::vector<CxString> SplitLines(const std::string& text);

  CxSprite& GetText() { return m_text; }
  CxDisplayObject& GetViewport() { return m_viewport; }
  CxSprite& GetLogo(int i) { return m_logos[i == 0 ? 0 : 1]; }
  CxSprite& GetMask(int i) { return m_masks[i == 0 ? 0 : 1]; }
  int GetScrollStep() const { return m_step; }
  int GetScrollPeriod() const { return m_period; }
  int GetSpacing() const { return m_spacing; }
  uint32_t GetFontColor() const { return m_color; }
  bool IsScrolling() const { return m_scrollTimer.IsRunning(); }

private:
  void MakeBackground(CxOptions& options);
  void RenderText(CxOptions& options, const std::vector<CxString>& lines);
  void PlaceLogos(CxOptions& options);
  void PlaceMasks(CxOptions& options);

  CxSprite m_text;
  CxDisplayObject m_viewport;
  CxSprite m_masks[2];
  CxSprite m_logos[2];
  CxFontHandle m_font = kDefaultFontHandle;
  int m_size = 0;
  int m_step = 3;
  int m_period = 100;
  int m_spacing = 4;
  uint32_t m_color = 0xFF000000u;
  CxTimerCallBack m_scrollTimer;
};
