#pragma once
// High scores ("ScoreMenu"): the ten lines of the top ten, "%d. %d -------
// %s" with rank, score and name, and Back.

#include <memory>

#include "game/CBaseWindow.h"

class COrbButton;
class CStatusText;

class CScoreMenu : public CBaseWindow {
public:
  static constexpr int kLines = 10;
  static constexpr int kLineX = 276, kFirstLineY = 150, kLineStep = 30, kLineWidth = 260, kLineHeight = 26;

  CScoreMenu();
  ~CScoreMenu() override;

  /// The room, then the table as it reads now and Back.
  int OnRoomLoad() override;
  int OnRoomUnload() override;
  void OnButtonEvent(COrbButton* button, int event) override;

  CStatusText* GetLine(int index) const;
  COrbButton* GetBack() const { return m_back.get(); }

private:
  std::unique_ptr<CStatusText> m_lines[kLines];
  std::unique_ptr<COrbButton> m_back;
};
