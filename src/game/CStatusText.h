#pragma once
// Every text the game shows in its own font. The font is shared: the first
// living status text loads "COMMON/Eurostile Bold.ttf", the last one to go
// frees it. A status text does not select the font itself; its users set it
// after construction.

#include "graphics/CxDrawText.h"
#include "graphics/CxFont.h"

class CStatusText : public CxDrawText {
public:
  static constexpr const char* kFontFile = "COMMON/Eurostile Bold.ttf";
  CStatusText();
  ~CStatusText() override;
  CStatusText(const CStatusText&) = delete;
  CStatusText& operator=(const CStatusText&) = delete;

  /// The shared font (kNoFontHandle when it could not be loaded).
  static CxFontHandle SharedFont() { return s_font; }
  static int LivingCount() { return s_count; }

private:
  static int s_count;
  static CxFontHandle s_font;
};
