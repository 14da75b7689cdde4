#pragma once
// A text list box of the engine's own look: a white well with a sunken
// frame, its rows inside the frame.

#include "ui/CxListBox.h"

class CxCommonTextListBox : public CxTextListBox {
public:
  CxCommonTextListBox() { SetContentOffset(CxPoint{2, 2}); }
  int Draw(CxRenderTarget* target, const CxRect& clip) override;
};
