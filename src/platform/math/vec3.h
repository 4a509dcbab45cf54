#pragma once
// 3-D vector. World axes: +X right, +Y up, +Z forward (left-handed).
#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vec3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vec3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vec3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vec3 back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vec3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vec3 left() { return {-1.0f, 0.0f, 0.0f}; }

  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 3);
    return i == 0 ? x : (i == 1 ? y : z);
  }

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  constexpr Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  constexpr Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr Vec3& operator/=(float s) { return *this = *this / s; }
  /// Exact component comparison.
  constexpr bool operator==(const Vec3&) const = default;

  constexpr float sqrLength() const { return x * x + y * y + z * z; }
  float length() const { return std::sqrt(sqrLength()); }
  /// Unit vector in the same direction; vectors shorter than 1e-5 give zero.
  Vec3 normalized() const {
    const float len = length();
    return len > 1e-5f ? *this / len : zero();
  }
  void normalize() { *this = normalized(); }

  static constexpr float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
  }
  /// The usual cross product. In our left-handed axes cross(up, forward) is
  /// right and cross(forward, right) is up.
  static constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(const Vec3& a, const Vec3& b) { return (a - b).length(); }
  static constexpr Vec3 scale(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static constexpr Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
  }
  /// t clamped to [0, 1].
  static constexpr Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
  }
  /// Moves current towards target by at most maxDistanceDelta without overshooting.
  static Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistanceDelta) {
    const Vec3 d = target - current;
    const float sqr = d.sqrLength();
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
      return target;
    return current + d * (maxDistanceDelta / std::sqrt(sqr));
  }
  /// v shortened to at most maxLength.
  static Vec3 clampLength(const Vec3& v, float maxLength) {
    const float sqr = v.sqrLength();
    if (sqr <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(sqr));
  }
  /// Unsigned angle in degrees, 0..180; 0 when either vector is zero.
  static float angle(const Vec3& a, const Vec3& b) {
    // atan2 of |a x b| and a . b stays accurate for tiny and near-180 angles.
    // atan2(0, 0) is 0, which covers zero-length inputs.
    return std::atan2(cross(a, b).length(), dot(a, b)) * mathf::kRad2Deg;
  }
  /// Angle in degrees, -180..180: positive when a positive rotation about
  /// axis turns from towards to, so signedAngle(forward, right, up) = +90.
  static float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float a = angle(from, to);
    return dot(axis, cross(from, to)) < 0.0f ? -a : a;
  }
  /// v projected onto the line along onNormal (any length); zero for a zero normal.
  static Vec3 project(const Vec3& v, const Vec3& onNormal) {
    const float sqr = dot(onNormal, onNormal);
    if (sqr < 1e-30f) return zero();
    return onNormal * (dot(v, onNormal) / sqr);
  }
  /// v with its component along planeNormal removed.
  static Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - project(v, planeNormal);
  }
  /// Mirrors direction off the plane with unit normal `normal`.
  static constexpr Vec3 reflect(const Vec3& direction, const Vec3& normal) {
    return direction - normal * (2.0f * dot(direction, normal));
  }
  static Vec3 min(const Vec3& a, const Vec3& b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  static Vec3 max(const Vec3& a, const Vec3& b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
  return v * s;
}

}  // namespace racer
