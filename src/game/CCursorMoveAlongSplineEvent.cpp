#include "game/CCursorMoveAlongSplineEvent.h"

#include <cmath>
#include <utility>

#include "base/CxClock.h"

bool SampleOrder2Spline(const std::vector<CxPoint>& points, int n, std::vector<CxPoint>* samples) {
  samples->clear();
  if (points.size() < 2 || n < 1) return false;
  // Order 2 with knots 0, 0, 1, …, k−1, k−1: segment i runs linearly from
  // point i to point i + 1 over u in [i, i + 1].
  const double span = static_cast<double>(points.size() - 1);
  for (int i = 0; i < n; ++i) {
    if (i == n - 1) {
      samples->push_back(points.back());
      break;
    }
    const double u = n == 1 ? span : span * i / (n - 1);
    const size_t segment = static_cast<size_t>(u);
    const double t = u - static_cast<double>(segment);
    const CxPoint& a = points[segment];
    const CxPoint& b = points[segment + 1 < points.size() ? segment + 1 : segment];
    samples->push_back(CxPoint{static_cast<int>(std::lround(a.x + (b.x - a.x) * t)),
                               static_cast<int>(std::lround(a.y + (b.y - a.y) * t))});
  }
  return true;
}

CCursorMoveAlongSplineEvent::CCursorMoveAlongSplineEvent(std::vector<CxPoint> samples, uint32_t totalMs,
                                                         MoveFunction move)
    : m_samples(std::move(samples)),
      m_stepMs(m_samples.empty() ? 0 : totalMs / static_cast<uint32_t>(m_samples.size())),
      m_move(std::move(move)) {}

void CCursorMoveAlongSplineEvent::Reset() {
  m_started = false;
  m_next = 0;
}

void CCursorMoveAlongSplineEvent::Begin() {
  m_started = true;
  m_start = ElkClock().Ticks();
  m_next = 0;
  IsDone();  // the first sample at once
}

bool CCursorMoveAlongSplineEvent::IsDone() {
  if (!m_started) return false;
  const uint32_t elapsed = ElkClock().Ticks() - m_start;
  // Every sample whose time has come, in order: a slow frame skips none.
  while (m_next < m_samples.size() && (m_stepMs == 0 || elapsed >= m_stepMs * m_next)) {
    if (m_move) m_move(m_samples[m_next]);
    ++m_next;
  }
  return m_next >= m_samples.size();
}
