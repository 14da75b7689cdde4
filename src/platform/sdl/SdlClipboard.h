#pragma once
// The platform clipboard and key state over SDL2. Both need SDL's video
// part, which the window starts; until then the clipboard refuses (and
// the edit field then does nothing) and no key counts as held.

#include "base/CxClipboard.h"
#include "base/CxKeyState.h"

class SdlClipboard final : public CxClipboard {
public:
  bool SetText(const std::string& text) override;
  bool GetText(std::string* text) override;
};

class SdlKeyState final : public CxKeyState {
public:
  bool IsKeyHeld(int code) override;
};
