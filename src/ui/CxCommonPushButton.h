#pragma once
// A push button of the engine's own look, drawn without pictures: whenever
// it is created, resized or relabelled it renders five frames of its size,
// one per button state (raised, pressed, hovered, pressed and hovered,
// greyed out), with the label centred in the default font.

#include "core/CxString.h"
#include "ui/CxButton.h"

class CxCommonPushButton : public CxButton {
public:
  static constexpr int kLabelSize = 12;
  /// How far a pressed label moves right and down.
  static constexpr int kPressedShift = 4;

  int Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) override;
  void OnResize(const CxSize& size) override;
  void SetLabel(const char* label);
  const CxString& GetLabel() const { return m_label; }

private:
  /// Draws the five frames; 1 when the surface cannot be made.
  int Render();

  CxString m_label;
};
