#pragma once
// The bevelled look of the engine's own widgets, drawn without pictures: a
// filled rectangle with a one-pixel outer and a one-pixel inner frame, each
// lit from the top left. Colours are ARGB.

#include <cstdint>

#include "core/CxRect.h"

class CxRenderTarget;

struct CxBevel {
  bool filled = true;
  uint32_t fill = 0;
  uint32_t outerTopLeft = 0;
  uint32_t outerBottomRight = 0;
  uint32_t innerTopLeft = 0;
  uint32_t innerBottomRight = 0;
};

/// A raised face: buttons, dialogs.
constexpr CxBevel kBevelRaised{true, 0xFFC0C0C0u, 0xFFC0C0C0u, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
/// A pressed face.
constexpr CxBevel kBevelSunken{true, 0xFFC0C0C0u, 0xFF808080u, 0xFFFFFFFFu, 0xFF000000u, 0xFFC0C0C0u};
/// A white well that holds text: edit fields and text lists.
constexpr CxBevel kBevelTextField{true, 0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF000000u, 0xFFC0C0C0u};

/// Fills rect (inclusive edges, target coordinates) unless the bevel is not
/// filled, then draws the top and left edges in the top-left colour and the
/// bottom and right edges in the other, first the outer frame, then the
/// inner one a pixel inside. Nothing outside clip (when given) is touched.
void ElkDrawBevel(CxRenderTarget* target, const CxRect& rect, const CxBevel& bevel, const CxRect* clip = nullptr);
