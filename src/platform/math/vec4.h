/*
 * Four floats treated alike: w takes part in arithmetic, length, dot product and interpolation
 * just as x, y and z do. Conversion from and to Vec3 is explicit, through fromVec3() and xyz(), so
 * the caller decides what w means. The compound operators reuse the plain ones, and lerp() is
 * lerpUnclamped() with a clamped factor.
 */
#pragma once
// 4-D vector: homogeneous coordinates and packed shader parameters.
#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vec3.h"

namespace racer {

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;

  static constexpr Vec4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vec4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  /// (v, w): w = 1 for a point, 0 for a direction.
  static constexpr Vec4 fromVec3(const Vec3& v, float w) { return {v.x, v.y, v.z, w}; }
  // Drops w without dividing by it: (2, 4, 6, 2) gives (2, 4, 6), not (1, 2, 3).
  constexpr Vec3 xyz() const { return {x, y, z}; }

  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 4);
    // With asserts compiled out, an index outside 0 to 2 selects w.
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 4);
    return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
  }

  constexpr Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vec4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  constexpr Vec4& operator+=(const Vec4& o) { return *this = *this + o; }
  constexpr Vec4& operator-=(const Vec4& o) { return *this = *this - o; }
  constexpr Vec4& operator*=(float s) { return *this = *this * s; }
  constexpr Vec4& operator/=(float s) { return *this = *this / s; }
  /// Exact component comparison.
  constexpr bool operator==(const Vec4&) const = default;

  constexpr float sqrLength() const { return x * x + y * y + z * z + w * w; }
  float length() const { return std::sqrt(sqrLength()); }
  /// Unit vector in the same direction; vectors shorter than 1e-5 give zero.
  Vec4 normalized() const {
    const float len = length();
    // The length includes w, so a point with w = 1 does not keep w = 1, and its xyz part is in
    // general not unit length afterwards.
    return len > 1e-5f ? *this / len : zero();
  }
  static constexpr float dot(const Vec4& a, const Vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  static constexpr Vec4 lerpUnclamped(const Vec4& a, const Vec4& b, float t) {
    // Blending a point (w = 1) with a direction (w = 0) gives a w in between, 0.5 at t = 0.5.
    return a + (b - a) * t;
  }
  /// t clamped to [0, 1].
  static constexpr Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
  }
};

constexpr Vec4 operator*(float s, const Vec4& v) {
  return v * s;
}

}  // namespace racer
