#pragma once
// The parameters every blit takes: a numbered mode and its arguments.

#include <cstdint>

#include "core/CxRect.h"

class CxDrawSurface;

/// Mode 21: draws instead of the blitter, given the clipped rectangles and the key.
using CxBlitCallback = int (*)(CxDrawSurface* source, CxDrawSurface* destination, const CxRect& destRect,
                               const CxRect& sourceRect, int colorKey, int value2, int value3);

/// {mode, value, value2, value3}. A missing record means mode 0.
///
/// Modes (s source, d destination channel, 0–255; As, Ad alpha):
///   0 copy · 2 (s + d) / 2 · 3 alpha blend by As · 4 draw behind (by Ad) ·
///   5/6 weighted by As and Ad (6 also sums the alpha) · 7 mode 3 with As = value ·
///   8 mode 4 with Ad = value · 9 32→16 only: blend, then add value/8, value2/8,
///   value3/8 · 10 8→16 only: key pixels written as value · 11 value written for
///   every drawn pixel · 12 channels + value, value2, value3 · 14 24→16 only:
///   rows reversed · 16 nothing · 17 mask · 18 masked tint · 19 greyscale ·
///   21 callback · 22 grey blended by As · 23/24 modes 5/6 with As = value ·
///   25 blend by As × value / 255 · 26/27 tint by value (ARGB) then blend ·
///   28 additive. Any other mode copies.
///
/// The modes by name; any number not named here copies, as mode 0 does.
enum CxBlitMode : int {
  kBlitCopy = 0,
  kBlitAverage = 2,
  kBlitAlpha = 3,
  kBlitBehind = 4,
  kBlitWeighted = 5,
  kBlitWeightedSum = 6,
  kBlitAlphaValue = 7,
  kBlitBehindValue = 8,
  kBlitAlphaAdd = 9,
  kBlitKeyFill = 10,
  kBlitFill = 11,
  kBlitAddChannels = 12,
  kBlitReverseRows = 14,
  kBlitNothing = 16,
  kBlitMask = 17,
  kBlitMaskedTint = 18,
  kBlitGrey = 19,
  kBlitCallback = 21,
  kBlitGreyAlpha = 22,
  kBlitWeightedValue = 23,
  kBlitWeightedSumValue = 24,
  kBlitAlphaScaled = 25,
  kBlitTint = 26,
  kBlitTintScaled = 27,
  kBlitAdditive = 28,
};

/// A pointer does not fit in the 32-bit value on every platform, so the mask
/// surface of modes 17 and 18 and the function of mode 21 have fields of
/// their own.
struct CxBlitParams {
  int mode = 0;
  uint32_t value = 0;
  int value2 = 0;
  int value3 = 0;
  CxDrawSurface* mask = nullptr;        // borrowed (locked while read); modes 17, 18
  CxBlitCallback callback = nullptr;    // mode 21
};
