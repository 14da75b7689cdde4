#pragma once
// A vertical scroll bar of the engine's own look, drawn without pictures:
// square arrow buttons as wide as the bar (the default font's characters
// 30 and 31), a square grey thumb and a checkered track. The parts are
// made again whenever the bar is created or resized.

#include "ui/CxScrollBar.h"

class CxCommonVerticalScrollBar : public CxVerticalScrollBar {
public:
  int Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) override;
  void OnResize(const CxSize& size) override;

private:
  /// 1 when a part cannot be made.
  int Build();
};
