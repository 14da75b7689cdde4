#pragma once
// Help ("HelpMenu"): pages that are the states of "help_screen.xni", shown
// from the first; the arrows step back and forth through them, wrapping
// both ways, and OK goes back.

#include <memory>

#include "game/CBaseWindow.h"
#include "orb/COrbSprite.h"

class COrbButton;

class CHelpMenu : public CBaseWindow {
public:
  static constexpr const char* kPages = "help_screen.xni";

  CHelpMenu();
  ~CHelpMenu() override;

  int OnRoomLoad() override;
  int OnRoomUnload() override;
  void OnButtonEvent(COrbButton* button, int event) override;

  /// The page delta pages on (−1 back, 1 forward), wrapping at both ends.
  void Turn(int delta);
  int GetPage() const { return m_pages.GetState(); }
  int GetPageCount() const { return m_pages.GetStateCount(); }
  COrbButton* GetButton(const char* name) const;

private:
  COrbSprite m_pages;
  std::unique_ptr<COrbButton> m_left, m_right, m_ok;
};
