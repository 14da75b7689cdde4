#pragma once
// Moves the mouse pointer along a path: N samples of the order-2 open
// uniform B-spline through the control points (which is the polyline
// through them), one every T / N ms from the event's start.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/CxRect.h"
#include "script/CxEvent.h"

/// N samples evenly spaced over the spline's parameter, the last exactly the
/// last point. False (no samples) with fewer than two points or N < 1.
bool SampleOrder2Spline(const std::vector<CxPoint>& points, int n, std::vector<CxPoint>* samples);

class CCursorMoveAlongSplineEvent : public CxEvent {
public:
  using MoveFunction = std::function<void(const CxPoint&)>;
  /// samples must not be empty; move sets the pointer.
  CCursorMoveAlongSplineEvent(std::vector<CxPoint> samples, uint32_t totalMs, MoveFunction move);
  void Reset() override;
  void Begin() override;
  bool IsStarted() const override { return m_started; }
  bool IsDone() override;
  const std::vector<CxPoint>& Samples() const { return m_samples; }
  uint32_t StepMs() const { return m_stepMs; }

private:
  std::vector<CxPoint> m_samples;
  uint32_t m_stepMs;
  MoveFunction m_move;
  uint32_t m_start = 0;
  size_t m_next = 0;  // the next sample to visit
  bool m_started = false;
};
