/*
 * Renders the button's look into one horizontal strip surface with one frame per button state,
 * each frame the button's current size, and gives the strip to the CxButton base as its frames.
 * Create, OnResize and SetLabel each update the base or the label first and then call Render, so
 * the strip always matches the current size and label. The base's current state then picks which
 * frame is shown.
 */
#include "ui/CxCommonPushButton.h"

#include <memory>
#include <new>

#include "graphics/CxDrawSurface.h"
#include "graphics/CxDrawText.h"
#include "ui/CxBevel.h"

namespace {

// One state's look: the bevel drawn as background, the label's ARGB colour, and whether the label
// is offset as if pressed.
struct FrameLook {
  const CxBevel* bevel;
  uint32_t text;
  bool pressed;
};

// Frames in state order: up, pressed, hovered, pressed and hovered, disabled.
const FrameLook kFrames[CxButton::kStateCount] = {
    {&kBevelRaised, 0xFF000000u, false}, {&kBevelSunken, 0xFF000000u, true}, {&kBevelRaised, 0xFF0000FFu, false},
    {&kBevelSunken, 0xFF0000FFu, true},  {&kBevelRaised, 0xFF808080u, false},
};

}  // namespace

int CxCommonPushButton::Create(int x, int y, int width, int height, CxDisplayObject* parent, int userValue) {
  CxButton::Create(x, y, width, height, parent, userValue);
  return Render();
}

void CxCommonPushButton::OnResize(const CxSize& size) {
  CxButton::OnResize(size);
  Render();
}

void CxCommonPushButton::SetLabel(const char* label) {
  m_label = label ? label : "";
  Render();
}

int CxCommonPushButton::Render() {
  const int width = GetWidth(), height = GetHeight();
  // A button with no area has nothing to draw, and the earlier error value is returned unchanged.
  if (width <= 0 || height <= 0) return m_error;
  std::unique_ptr<CxDrawSurface> strip(new (std::nothrow) CxDrawSurface);
  if (!strip || strip->Create(width * kStateCount, height, 32) != 0)
    return ReportError(kErrOutOfMemory, "Could not allocate a new CxDrawSurface");
  for (int i = 0; i < kStateCount; ++i) {
    const FrameLook& look = kFrames[i];
    // Frame i starts at column i * width; with width 40, the pressed frame (i = 1) starts at x 40.
    const CxRect frame = CxRect::FromSize(i * width, 0, width, height);
    ElkDrawBevel(strip.get(), frame, *look.bevel);
    if (m_label.IsEmpty()) continue;
    const int shift = look.pressed ? kPressedShift : 0;
    // The label area is inset 2 pixels on each side and, in pressed frames, moved by
    // kPressedShift; a left edge of 40 becomes 46.
    const CxRect text{frame.left + 2 + shift, frame.top + 2 + shift, frame.right - 2 + shift, frame.bottom - 2 + shift};
    ElkDrawText(strip.get(), text, look.text, m_label.c_str(), kTextCenter | kTextVCenter, kLabelSize, nullptr, 0xFF000000u,
                nullptr);
  }
  // The size is captured before SetSurface and put back after it, so the button keeps its own size
  // whatever SetSurface does to it.
  const CxSize size = GetSize();
  SetSurface(std::move(strip), kStateCount);
  SetSize(size);
  // Selects the frame for the current state, so a redraw while hovered or pressed does not fall
  // back to the up frame.
  SetFrame(GetStateFrame(GetButtonState()));
  return m_error;
}
