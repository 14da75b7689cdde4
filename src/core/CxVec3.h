#pragma once
// Three floats: positions and directions on the screen plane (y grows down).

struct CxVec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  float Length() const;
  float Dot(const CxVec3& other) const { return x * other.x + y * other.y + z * other.z; }
  /// Unit vector in the same direction; a zero vector stays zero.
  CxVec3 Normalized() const;
  float Distance(const CxVec3& other) const;
  /// Rotation about z by angle radians: x′ = x cos a − y sin a, y′ = y cos a + x sin a.
  CxVec3 RotatedZ(float angle) const;
  /// Angle between the two vectors in [0, π]; 0 when either is zero.
  float AngleTo(const CxVec3& other) const;
  /// Heading in [0, 2π) measured from (0, −1): 0 is up on the screen, π/2 is right.
  float Heading() const;

  CxVec3 operator+(const CxVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  CxVec3 operator-(const CxVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  CxVec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  friend bool operator==(const CxVec3& a, const CxVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};
