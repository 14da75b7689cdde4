#pragma once
// A dialog box of the engine's own look: without a picture it draws a
// raised grey face with a bevelled frame under its children. The message
// box and the command console are built on it.

#include "graphics/CxDialogBox.h"

class CxCommonDialog : public CxDialogBox {
public:
  int Draw(CxRenderTarget* target, const CxRect& clip) override;
};
