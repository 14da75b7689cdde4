// CxDrawSurface's pixel operations: single pixels, lines, circles, fills,
// flood fill, colour replacement, mirroring, rotation, scrolling and the
// per-channel effects. Every entry clips to the surface before touching it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/CxBlit.h"
#include "graphics/CxDrawSurface.h"

namespace {

/// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

/// Largest radius drawn; beyond it a circle's outline would take seconds to step.
constexpr int64_t kMaxRadius = 1 << 20;

}  // namespace

// Put checks bounds but neither m_error nor the lock, so it suits callers that already hold a
// lock, as DrawCircle does.
void CxDrawSurface::Put(int x, int y, uint32_t value) {
  if (x >= 0 && y >= 0 && x < m_width && y < m_height) ElkWriteRaw(View(), x, y, value);
}

uint32_t CxDrawSurface::GetPixel(int x, int y) {
  // Zero is returned for an error, an off-surface point or a failed lock; callers cannot tell
  // these from a pixel whose raw value is 0.
  if (m_error || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  CxSurfaceLock lock(this);
  return lock.ok() ? ElkReadRaw(View(), x, y) : 0;
}

// Each channel getter reads through GetPixel and GetColor and keeps one byte of the result: red
// bits 16–23, green 8–15, blue 0–7.
uint8_t CxDrawSurface::GetRed(int x, int y) { return static_cast<uint8_t>(GetColor(GetPixel(x, y)) >> 16); }
uint8_t CxDrawSurface::GetGreen(int x, int y) { return static_cast<uint8_t>(GetColor(GetPixel(x, y)) >> 8); }
uint8_t CxDrawSurface::GetBlue(int x, int y) { return static_cast<uint8_t>(GetColor(GetPixel(x, y))); }

void CxDrawSurface::SetPixelColor(int x, int y, uint32_t argb) { SetPixel(x, y, MakeColor(argb)); }

void CxDrawSurface::SetPixel(int x, int y, uint32_t value) {
  if (m_error || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  CxSurfaceLock lock(this);
  if (lock.ok()) ElkWriteRaw(View(), x, y, value);
}

void CxDrawSurface::HorizontalSpan(int x1, int x2, int y, uint32_t value) {
  // Only the row is tested here; the x range is cut to the surface, so a span lying wholly off one
  // side ends up empty, and FillRect takes the lock.
  if (y < 0 || y >= m_height) return;
  const CxRect span{std::max(x1, 0), y, std::min(x2, m_width - 1), y};
  if (span.IsEmpty()) return;
  FillRect(&span, value);
}

void CxDrawSurface::FillRect(const CxRect* rect, uint32_t value) {
  if (m_error) return;
  CxRect r;
  if (!ClipRect(rect, &r)) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  // OnBeginFill and OnEndFill bracket every path that writes pixels, including the 32-bit early
  // return.
  OnBeginFill();
  const int w = r.Width();
  uint8_t* first = m_pBits + static_cast<ptrdiff_t>(r.top) * m_pitch + static_cast<ptrdiff_t>(r.left) * m_bpp / 8;
  // The 32-bit fast path needs both the first pixel and the pitch to be 4-aligned, so that every
  // row start is aligned as well.
  if (m_bpp == 32 && reinterpret_cast<uintptr_t>(first) % 4 == 0 && m_pitch % 4 == 0) {
    ElkFillRect32(first, m_pitch, w, r.Height(), value);
    OnEndFill();
    return;
  }
  for (int y = r.top; y <= r.bottom; ++y, first += m_pitch) {
    uint8_t* row = first;
    const uintptr_t address = reinterpret_cast<uintptr_t>(row);
    switch (m_bpp) {
      case 16:
        // A row starting at an odd address falls through to the per-pixel loop below instead of
        // the 16-bit row routine.
        if (address % 2 == 0) {
          ElkFillRow16(reinterpret_cast<uint16_t*>(row), w, static_cast<uint16_t>(value));
          continue;
        }
        break;
      // At 8 bpp only the low byte of value is written.
      case 8: std::memset(row, static_cast<int>(value & 0xFF), static_cast<size_t>(w)); continue;
      case 24:
        for (int i = 0; i < w; ++i) {
          // At 24 bpp the high byte goes first: bits 16–23, then 8–15, then 0–7.
          row[3 * i] = static_cast<uint8_t>(value >> 16);
          row[3 * i + 1] = static_cast<uint8_t>(value >> 8);
          row[3 * i + 2] = static_cast<uint8_t>(value);
        }
        continue;
      default: break;
    }
    // Depths with no row routine, and unaligned 16-bit rows, are written one pixel at a time.
    const CxPixelView v = View();
    for (int x = r.left; x <= r.right; ++x) ElkWriteRaw(v, x, y, value);
  }
  OnEndFill();
}

void CxDrawSurface::FillRectColor(const CxRect& rect, uint32_t argb) { FillRect(&rect, MakeColor(argb)); }

namespace {

/// Calls plot(x, y) for each point of the line from (x1, y1) to (x2, y2)
/// stepped along its longer axis, restricted to major positions in [0, limit).
template <class Plot>
void StepLine(int x1, int y1, int x2, int y2, int width, int height, Plot plot) {
  // Differences are taken in 64 bits so endpoints at opposite ends of the int range cannot
  // overflow; steps is the length along the longer axis, and a zero-length line plots its single
  // point.
  const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return plot(x1, y1);
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t start = xMajor ? x1 : y1, sign = (xMajor ? dx : dy) > 0 ? 1 : -1, limit = xMajor ? width : height;
  // Only the steps whose major coordinate lies on the surface.
  int64_t first = 0, last = steps;
  // The major-axis range is cut before the loop so off-surface stretches cost nothing: x1 = -5
  // stepping right over a width of 10 starts at i = 5, which is x = 0.
  if (sign > 0) {
    first = std::max<int64_t>(first, -start);
    last = std::min<int64_t>(last, limit - 1 - start);
  } else {
    first = std::max<int64_t>(first, start - (limit - 1));
    last = std::min<int64_t>(last, start);
  }
  for (int64_t i = first; i <= last; ++i) {
    // The minor coordinate is i times the minor delta over steps, rounded half up: for (0,0) to
    // (4,1), i = 2 gives floor((4 + 4) / 8) = 1 and i = 1 gives floor(6 / 8) = 0; FloorDiv keeps
    // negative slopes rounding the same way.
    const int64_t minor = FloorDiv(2 * i * (xMajor ? dy : dx) + steps, 2 * steps) + (xMajor ? y1 : x1);
    const int64_t major = start + sign * i;
    const int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
    // The minor coordinate can still leave the surface, so each point is checked before plot.
    if (x >= 0 && y >= 0 && x < width && y < height) plot(static_cast<int>(x), static_cast<int>(y));
  }
}

}  // namespace

void CxDrawSurface::DrawLine(int x1, int y1, int x2, int y2, uint32_t value) {
  if (m_error) return;
  // A horizontal line becomes a span fill with its ends ordered, which also covers a single point.
  if (y1 == y2) return HorizontalSpan(std::min(x1, x2), std::max(x1, x2), y1, value);
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  const CxPixelView v = View();
  StepLine(x1, y1, x2, y2, m_width, m_height, [&](int x, int y) { ElkWriteRaw(v, x, y, value); });
}

void CxDrawSurface::DrawLineColor(int x1, int y1, int x2, int y2, uint32_t argb) {
  DrawLine(x1, y1, x2, y2, MakeColor(argb));
}

void CxDrawSurface::DrawLineBlended(int x1, int y1, int x2, int y2, uint32_t value, float opacity) {
  if (m_error) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  // Opacity is clamped to 0..1: 0 leaves pixels as they are and 1 writes the colour's red, green
  // and blue outright.
  const float o = std::clamp(opacity, 0.0f, 1.0f);
  const CxPixelView v = View();
  const CxArgb c = ElkDecode(v, value);
  StepLine(x1, y1, x2, y2, m_width, m_height, [&](int x, int y) {
    // Each pixel is decoded, mixed toward c in red, green and blue only, and re-encoded.
    CxArgb d = ElkDecode(v, ElkReadRaw(v, x, y));
    d.r = static_cast<int>(d.r * (1 - o) + c.r * o);
    d.g = static_cast<int>(d.g * (1 - o) + c.g * o);
    d.b = static_cast<int>(d.b * (1 - o) + c.b * o);
    ElkWriteRaw(v, x, y, ElkEncode(v, d));
  });
}

// Each corner belongs to two edges and is written twice.
void CxDrawSurface::DrawRect(const CxRect& rect, uint32_t value) {
  DrawLine(rect.left, rect.top, rect.right, rect.top, value);
  DrawLine(rect.right, rect.top, rect.right, rect.bottom, value);
  DrawLine(rect.left, rect.bottom, rect.right, rect.bottom, value);
  DrawLine(rect.left, rect.top, rect.left, rect.bottom, value);
}

void CxDrawSurface::DrawRectColor(const CxRect& rect, uint32_t argb) { DrawRect(rect, MakeColor(argb)); }

namespace {

/// Midpoint circle (decision value from 3 − 2r); calls octant(x, y) per step.
template <class Octant>
void StepCircle(int radius, Octant octant) {
  // Steps one octant from (0, r) toward the diagonal until x passes y, the decision value choosing
  // when y drops. For r = 1: d = 1, (0, 1) is reported, d becomes 1 + 4·(0 − 1) + 10 = 7 with y =
  // 0, and the loop ends at x = 1.
  int64_t x = 0, y = radius, d = 3 - 2 * int64_t{radius};
  while (x <= y) {
    octant(x, y);
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - y) + 10;
      --y;
    }
    ++x;
  }
}

bool CircleTouches(int64_t cx, int64_t cy, int64_t r, int width, int height) {
  // A circle is drawn only when its radius is in 0..kMaxRadius and its bounding box reaches the
  // surface; centre (-20, 5) with radius 10 has right edge -10 and is skipped.
  return r >= 0 && r <= kMaxRadius && cx + r >= 0 && cy + r >= 0 && cx - r < width && cy - r < height;
}

}  // namespace

void CxDrawSurface::DrawCircle(int cx, int cy, int radius, uint32_t value) {
  if (m_error || !CircleTouches(cx, cy, radius, m_width, m_height)) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  // Each of the eight mirrored points is tested on its own, since parts of the circle may lie off
  // the surface.
  auto plot = [&](int64_t x, int64_t y) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) Put(static_cast<int>(x), static_cast<int>(y), value);
  };
  StepCircle(radius, [&](int64_t x, int64_t y) {
    plot(cx + x, cy + y), plot(cx - x, cy + y), plot(cx + x, cy - y), plot(cx - x, cy - y);
    plot(cx + y, cy + x), plot(cx - y, cy + x), plot(cx + y, cy - x), plot(cx - y, cy - x);
  });
}

void CxDrawSurface::FillCircle(int cx, int cy, int radius, uint32_t value) {
  if (m_error || !CircleTouches(cx, cy, radius, m_width, m_height)) return;
  auto span = [&](int64_t x1, int64_t x2, int64_t y) {
    if (y < 0 || y >= m_height) return;
    // Ends are clamped to -1 and m_width before the int cast so large centres cannot wrap;
    // HorizontalSpan then trims them onto the surface.
    HorizontalSpan(static_cast<int>(std::max<int64_t>(x1, -1)), static_cast<int>(std::min<int64_t>(x2, m_width)),
                   static_cast<int>(y), value);
  };
  // FillCircle takes no lock of its own; each span locks through FillRect, and rows reached by
  // several steps are filled more than once.
  StepCircle(radius, [&](int64_t x, int64_t y) {
    span(cx - x, cx + x, cy + y), span(cx - x, cx + x, cy - y);
    span(cx - y, cx + y, cy + x), span(cx - y, cx + y, cy - x);
  });
}

void CxDrawSurface::FloodFill(int x, int y, uint32_t value) {
  if (m_error || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  const CxPixelView v = View();
  const uint32_t start = ElkReadRaw(v, x, y);
  ElkWriteRaw(v, x, y, value);
  // Compare with what was written: a value wider than the depth is cut.
  if (ElkReadRaw(v, x, y) == start) return;
  // Breadth-first search with a growing vector and a head index; each pixel is written before it
  // is queued, so it no longer matches start and is queued at most once.
  std::vector<CxPoint> queue{CxPoint{x, y}};
  for (size_t head = 0; head < queue.size(); ++head) {
    const CxPoint p = queue[head];
    const CxPoint next[4] = {{p.x, p.y - 1}, {p.x + 1, p.y}, {p.x, p.y + 1}, {p.x - 1, p.y}};
    for (const CxPoint& n : next) {
      if (n.x < 0 || n.y < 0 || n.x >= m_width || n.y >= m_height) continue;
      if (ElkReadRaw(v, n.x, n.y) != start) continue;
      ElkWriteRaw(v, n.x, n.y, value);
      queue.push_back(n);
    }
  }
}

int CxDrawSurface::ReplaceColor(uint32_t oldValue, uint32_t newValue) {
  // Depths below 8 bits are left alone; raw values are compared, so oldValue must already be in
  // this surface's format.
  if (m_error || m_bpp < 8) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxPixelView v = View();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (ElkReadRaw(v, x, y) == oldValue) ElkWriteRaw(v, x, y, newValue);
  return m_error;
}

int CxDrawSurface::SwapColors(uint32_t a, uint32_t b) {
  if (m_error) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxPixelView v = View();
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const uint32_t p = ElkReadRaw(v, x, y);
      // Matches of a and b are exchanged in a single pass, so no pixel is swapped twice.
      if (p == a)
        ElkWriteRaw(v, x, y, b);
      else if (p == b)
        ElkWriteRaw(v, x, y, a);
    }
  return m_error;
}

int CxDrawSurface::MirrorHorizontal(const CxRect* rect) {
  if (m_error) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxPixelView v = View();
  for (int y = r.top; y <= r.bottom; ++y)
    for (int a = r.left, b = r.right; a < b; ++a, --b) {
      const uint32_t pa = ElkReadRaw(v, a, y);
      ElkWriteRaw(v, a, y, ElkReadRaw(v, b, y));
      ElkWriteRaw(v, b, y, pa);
    }
  return m_error;
}

int CxDrawSurface::FlipVertical(const CxRect* rect) {
  if (m_error) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxPixelView v = View();
  // Below 8 bpp pixels do not fill whole bytes, so they are swapped one by one; wider depths swap
  // whole row segments through a temporary buffer.
  if (m_bpp < 8) {
    for (int a = r.top, b = r.bottom; a < b; ++a, --b)
      for (int x = r.left; x <= r.right; ++x) {
        const uint32_t pa = ElkReadRaw(v, x, a);
        ElkWriteRaw(v, x, a, ElkReadRaw(v, x, b));
        ElkWriteRaw(v, x, b, pa);
      }
    return m_error;
  }
  const size_t bytes = static_cast<size_t>(r.Width()) * (m_bpp / 8);
  auto* row = static_cast<uint8_t*>(std::malloc(bytes));
  if (!row)
    return ReportError(kErrOutOfMemory, "Error: FlipVertical - Could not allocate %ld bytes for row", static_cast<long>(bytes));
  for (int a = r.top, b = r.bottom; a < b; ++a, --b) {
    uint8_t* pa = GetPixelAddress(r.left, a);
    uint8_t* pb = GetPixelAddress(r.left, b);
    std::memcpy(row, pa, bytes);
    std::memcpy(pa, pb, bytes);
    std::memcpy(pb, row, bytes);
  }
  std::free(row);
  return m_error;
}

int CxDrawSurface::Rotate(int degrees) {
  if (m_error || !IsCreated()) return m_error;
  // The angle is brought into 0..359 first, so -90 becomes 270 and 450 becomes 90.
  const int angle = ((degrees % 360) + 360) % 360;
  if (angle == 0) return m_error;
  if (angle == 180) {
    // A half turn is a horizontal mirror followed by a vertical flip of the whole surface, keeping
    // its size.
    MirrorHorizontal(nullptr);
    return FlipVertical(nullptr);
  }
  // Angles that are not a multiple of 90 leave the surface unchanged.
  if (angle != 90 && angle != 270) return m_error;
  if (HasExternalBits()) return m_error;  // someone else's buffer keeps its shape
  {
    CxSurfaceLock lock(this);
    if (!lock.ok()) return m_error;
    const int newWidth = m_height, newHeight = m_width;
    // The new pitch is packed to whole bytes, e.g. 10 pixels at 4 bpp gives (40 + 7) / 8 = 5
    // bytes, and the buffer is never smaller than m_minAllocation.
    const int newPitch = (newWidth * m_bpp + 7) / 8;
    const int64_t size = std::max<int64_t>(int64_t{newPitch} * newHeight, m_minAllocation);
    std::vector<uint8_t> turned(static_cast<size_t>(size));
    const CxPixelView from = View();
    CxPixelView to = from;
    to.bits = turned.data(), to.width = newWidth, to.height = newHeight, to.pitch = newPitch;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) ElkWriteRaw(to, m_height - 1 - y, x, ElkReadRaw(from, x, y));
    // The rotated pixels stay in turned until the new buffer exists; if allocation fails the
    // surface is destroyed and the error reported.
    if (!AllocateBits(size)) {
      Destroy();
      return ReportError(kErrOutOfMemory, "Unable to allocate %ld bytes for m_pBits", static_cast<long>(size));
    }
    std::memcpy(m_pBits, turned.data(), turned.size());
    m_width = newWidth, m_height = newHeight, m_pitch = newPitch;
  }
  // Three quarters is done as a quarter turn followed by a half turn.
  return angle == 270 ? Rotate(180) : m_error;
}

void CxDrawSurface::ScrollHorizontal(int pixels) {
  if (m_error || m_width <= 0) return;
  // The shift is reduced into 0..width−1 in 64 bits, so -1 on a 10-wide surface becomes 9 and 25
  // becomes 5.
  const int shift = static_cast<int>(((int64_t{pixels} % m_width) + m_width) % m_width);
  if (shift == 0) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  const CxPixelView v = View();
  std::vector<uint32_t> row(static_cast<size_t>(m_width));
  for (int y = 0; y < m_height; ++y) {
    if (m_bpp >= 8) {
      const int bytes = m_bpp / 8;
      uint8_t* p = GetPixelAddress(0, y);
      // Rotating the row moves its last shift pixels to the front, so the content moves right by
      // shift and wraps around.
      std::rotate(p, p + static_cast<ptrdiff_t>(m_width - shift) * bytes, p + static_cast<ptrdiff_t>(m_width) * bytes);
      continue;
    }
    // Packed depths go through a row of raw values, pixel x moving to (x + shift) mod width, the
    // same result as the byte rotation.
    for (int x = 0; x < m_width; ++x) row[static_cast<size_t>((x + shift) % m_width)] = ElkReadRaw(v, x, y);
    for (int x = 0; x < m_width; ++x) ElkWriteRaw(v, x, y, row[static_cast<size_t>(x)]);
  }
}

void CxDrawSurface::ScrollVertical(int rows, int suppress) {
  // A nonzero suppress turns scrolling off entirely.
  if (m_error || suppress || m_height <= 0) return;
  const int shift = static_cast<int>(((int64_t{rows} % m_height) + m_height) % m_height);
  if (shift == 0) return;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return;
  const ptrdiff_t pitch = m_pitch;
  // Rotating the whole block of rows moves the last shift rows to the top, so content moves down
  // by shift; this depends on rows being m_pitch apart in one buffer.
  std::rotate(m_pBits, m_pBits + (m_height - shift) * pitch, m_pBits + m_height * pitch);
}

int CxDrawSurface::Blur(int passes, const CxRect* rect) {
  if (m_error) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  // The kernel reaches 3 pixels, so a 3-pixel border of the clipped area stays unblurred and
  // anything under 7 pixels across is skipped: columns 0..5 become 3..2, which is empty.
  r = CxRect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
  if (r.IsEmpty()) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  // A symmetric 7 by 7 weighting whose weights total 1003; zero weights are skipped in the loop.
  static const int kWeights[7][7] = {
      {0, 0, 1, 2, 1, 0, 0},     {0, 3, 13, 22, 13, 3, 0},    {1, 13, 59, 97, 59, 13, 1}, {2, 22, 97, 159, 97, 22, 2},
      {1, 13, 59, 97, 59, 13, 1}, {0, 3, 13, 22, 13, 3, 0}, {0, 0, 1, 2, 1, 0, 0},
  };
  const CxPixelView v = View();
  for (int pass = 0; pass < passes; ++pass)
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) {
        int sum[3] = {0, 0, 0};
        for (int j = -3; j <= 3; ++j)
          for (int i = -3; i <= 3; ++i) {
            const int w = kWeights[j + 3][i + 3];
            if (!w) continue;
            int sx = x + i, sy = y + j;
            // A neighbour off the surface is replaced by the centre pixel.
            if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height) sx = x, sy = y;
            // At 24 bpp bytes are summed directly with no decode, since each byte is one channel.
            if (m_bpp == 24) {
              const uint8_t* p = GetPixelAddress(sx, sy);
              sum[0] += w * p[0], sum[1] += w * p[1], sum[2] += w * p[2];
            } else {
              const CxArgb c = ElkDecode(v, ElkReadRaw(v, sx, sy));
              sum[0] += w * c.r, sum[1] += w * c.g, sum[2] += w * c.b;
            }
          }
        // Sums are divided by 1000 and capped at 255, so a flat area of 200 stays 200 (200 × 1003
        // / 1000 = 200 in integers).
        for (int& s : sum) s = std::min(255, s / 1000);
        if (m_bpp == 24) {
          uint8_t* p = GetPixelAddress(x, y);
          p[0] = static_cast<uint8_t>(sum[0]), p[1] = static_cast<uint8_t>(sum[1]), p[2] = static_cast<uint8_t>(sum[2]);
        } else {
          CxArgb c;
          c.r = sum[0], c.g = sum[1], c.b = sum[2];
          ElkWriteRaw(v, x, y, ElkEncode(v, c));
        }
      }
  return m_error;
}

namespace {

/// Applies f to the colour of every pixel of r (16, 24, 32 bpp), keeping alpha.
template <class F>
void ForEachColour(CxDrawSurface* s, const CxRect& r, F f) {
  // Callers must already hold the surface lock; alpha is kept because f changes only the channels
  // it sets.
  const CxPixelView v = s->View();
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      CxArgb c = ElkDecode(v, ElkReadRaw(v, x, y));
      f(c);
      ElkWriteRaw(v, x, y, ElkEncode(v, c));
    }
}

}  // namespace

int CxDrawSurface::Darken(int amount, const CxRect* rect) {
  if (m_error || m_bpp < 16) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  // The factor runs from 0 (black) to 1 (unchanged) as amount goes from 0 to 255; amount 128 turns
  // a channel of 200 into 100.
  const float factor = static_cast<float>(std::clamp(amount, 0, 255)) / 255.0f;
  ForEachColour(this, r, [&](CxArgb& c) {
    c.r = std::min(255, static_cast<int>(c.r * factor));
    c.g = std::min(255, static_cast<int>(c.g * factor));
    c.b = std::min(255, static_cast<int>(c.b * factor));
  });
  return m_error;
}

int CxDrawSurface::Brighten(int amount, const CxRect* rect) {
  if (m_error || m_bpp < 16) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  // The factor runs from 1 to 2 and results are capped at 255: amount 255 turns 100 into 200 and
  // 200 into 255.
  const float factor = 1 + static_cast<float>(std::clamp(amount, 0, 255)) / 255.0f;
  ForEachColour(this, r, [&](CxArgb& c) {
    c.r = std::min(255, static_cast<int>(c.r * factor));
    c.g = std::min(255, static_cast<int>(c.g * factor));
    c.b = std::min(255, static_cast<int>(c.b * factor));
  });
  return m_error;
}

int CxDrawSurface::SetAlpha(int alpha, const CxRect* rect) {
  // Only 16- and 32-bit surfaces with alpha bits change: alpha goes to the top byte at 32 bpp and,
  // at 16 bpp, as its high four bits into bits 12–15.
  if (m_error || (m_bpp != 16 && m_bpp != 32) || !m_alphaBits) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  const CxPixelView v = View();
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      const uint32_t p = ElkReadRaw(v, x, y);
      // For example alpha 200 at 16 bpp stores 200 >> 4 = 12 in the top nibble.
      ElkWriteRaw(v, x, y, m_bpp == 32 ? (p & 0x00FFFFFFu) | (a << 24) : (p & 0x0FFFu) | ((a >> 4) << 12));
    }
  return m_error;
}

int CxDrawSurface::ScaleAlpha(float factor, const CxRect* rect) {
  if (m_error || (m_bpp != 16 && m_bpp != 32) || !m_alphaBits) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxPixelView v = View();
  const float f = std::max(0.0f, factor);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) {
      const uint32_t p = ElkReadRaw(v, x, y);
      if (m_bpp == 32) {
        const uint32_t a = static_cast<uint32_t>(std::min(255.0f, static_cast<float>(p >> 24) * f));
        ElkWriteRaw(v, x, y, (p & 0x00FFFFFFu) | (a << 24));
      } else {
        // The 16-bit alpha nibble is first scaled to 0..240: nibble 15 with factor 0.5 gives 120,
        // stored back as 120 >> 4 = 7.
        const uint32_t a = static_cast<uint32_t>(std::min(255.0f, static_cast<float>((p >> 12) * 16) * f));
        ElkWriteRaw(v, x, y, (p & 0x0FFFu) | ((a >> 4) << 12));
      }
    }
  return m_error;
}

int CxDrawSurface::BlendToward(uint32_t value, int amount, const CxRect* rect) {
  // Only 16 bpp surfaces whose format ElkIsPlain16 accepts are changed.
  if (m_error || m_bpp != 16 || !ElkIsPlain16(m_pixelFormat)) return m_error;
  CxRect r;
  if (!ClipRect(rect, &r)) return m_error;
  CxSurfaceLock lock(this);
  if (!lock.ok()) return m_error;
  const CxLayout16 layout = ElkLayout16(m_pixelFormat);
  amount = std::clamp(amount, 0, 256);
  std::vector<uint16_t> scratch;
  for (int y = r.top; y <= r.bottom; ++y) {
    uint8_t* row = GetPixelAddress(r.left, y);
    // A row at an odd address cannot be read as uint16_t, so it is copied into an aligned scratch
    // buffer, blended there and copied back.
    if (reinterpret_cast<uintptr_t>(row) % 2 == 0) {
      ElkBlendTowardRow16(reinterpret_cast<uint16_t*>(row), r.Width(), layout, value, amount);
      continue;
    }
    scratch.resize(static_cast<size_t>(r.Width()));
    std::memcpy(scratch.data(), row, scratch.size() * 2);
    ElkBlendTowardRow16(scratch.data(), r.Width(), layout, value, amount);
    std::memcpy(row, scratch.data(), scratch.size() * 2);
  }
  return m_error;
}
