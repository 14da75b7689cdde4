#pragma once
// Points, sizes and rectangles in pixels (32-bit signed).
// Rectangle edges are inclusive: width = right − left + 1; (0, 0, −1, −1) is empty.

#include <algorithm>
#include <cstdint>

struct CxPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const CxPoint& a, const CxPoint& b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(const CxPoint& a, const CxPoint& b) { return !(a == b); }
};

struct CxSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const CxSize& a, const CxSize& b) { return a.width == b.width && a.height == b.height; }
};

struct CxRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = -1;
  int32_t bottom = -1;

  static CxRect FromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
    return CxRect{x, y, x + width - 1, y + height - 1};
  }

  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
  bool IsEmpty() const { return right < left || bottom < top; }
  bool Contains(const CxPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }

  void Offset(int32_t dx, int32_t dy) {
    left += dx, right += dx;
    top += dy, bottom += dy;
  }

  /// out = a ∩ b; true when the intersection is not empty (out is then valid).
  static bool Intersect(const CxRect& a, const CxRect& b, CxRect* out) {
    CxRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) r = CxRect{};
    if (out) *out = r;
    return !r.IsEmpty();
  }

  /// Smallest rectangle holding both; an empty operand adds nothing.
  static CxRect Bound(const CxRect& a, const CxRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return CxRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom)};
  }

  friend bool operator==(const CxRect& a, const CxRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  friend bool operator!=(const CxRect& a, const CxRect& b) { return !(a == b); }
};
