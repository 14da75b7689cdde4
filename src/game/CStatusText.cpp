/*
 * Counts living status texts, so the first construction loads the shared font and the last
 * destruction frees it.
 */
#include "game/CStatusText.h"

#include "graphics/CxFreeTypeFont.h"

int CStatusText::s_count = 0;
CxFontHandle CStatusText::s_font = kNoFontHandle;

CStatusText::CStatusText() {
  if (s_count++ == 0) {
    ElkRegisterFontLoader(".ttf", &ElkLoadFreeTypeFont);
    ElkLoadFont(kFontFile, &s_font);
  }
}

CStatusText::~CStatusText() {
  if (--s_count == 0 && s_font != kNoFontHandle) {
    ElkFreeFont(s_font);
    s_font = kNoFontHandle;
  }
}
