/*
 * Single-precision vector helpers built on Dot. Zero-length inputs give a zero vector or a zero
 * angle instead of a division by zero.
 */
#include "core/CxVec3.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

float CxVec3::Length() const { return std::sqrt(Dot(*this)); }

CxVec3 CxVec3::Normalized() const {
  const float length = Length();
  if (length == 0.0f) return CxVec3{};
  return {x / length, y / length, z / length};
}

float CxVec3::Distance(const CxVec3& other) const { return (*this - other).Length(); }

CxVec3 CxVec3::RotatedZ(float angle) const {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {x * c - y * s, y * c + x * s, z};
}

float CxVec3::AngleTo(const CxVec3& other) const {
  const float lengths = Length() * other.Length();
  if (lengths == 0.0f) return 0.0f;
  // Rounding can push the cosine just past ±1, where acos is undefined.
  return std::acos(std::clamp(Dot(other) / lengths, -1.0f, 1.0f));
}

float CxVec3::Heading() const {
  // (0, -1) gives 0, (1, 0) gives π/2 and (0, 1) gives π.
  float heading = std::atan2(x, -y);
  if (heading < 0.0f) heading += kTwoPi;
  // Adding 2π to a tiny negative value can round to exactly kTwoPi, so the result is folded back
  // into [0, 2π).
  if (heading >= kTwoPi) heading -= kTwoPi;
  return heading;
}
