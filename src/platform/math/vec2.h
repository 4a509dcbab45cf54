/*
 * Float pair with value semantics: the operators return new vectors, and the compound forms assign
 * that result back. Length, distance and normalising all build on sqrLength(), while lerp() clamps
 * its factor and hands over to lerpUnclamped(). Functions that need a square root, fmin or fmax
 * are plain inline rather than constexpr.
 */
#pragma once
// 2-D vector: screen positions, UI layout, track-map coordinates.
#include <cassert>
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

struct Vec2 {
  float x = 0, y = 0;

  static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vec2 one() { return {1.0f, 1.0f}; }
  static constexpr Vec2 up() { return {0.0f, 1.0f}; }
  static constexpr Vec2 down() { return {0.0f, -1.0f}; }
  static constexpr Vec2 right() { return {1.0f, 0.0f}; }
  static constexpr Vec2 left() { return {-1.0f, 0.0f}; }

  constexpr float& operator[](int i) {
    assert(i >= 0 && i < 2);
    // With asserts compiled out, an index other than 0 selects y.
    return i == 0 ? x : y;
  }
  constexpr float operator[](int i) const {
    assert(i >= 0 && i < 2);
    return i == 0 ? x : y;
  }

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr Vec2& operator*=(float s) { return *this = *this * s; }
  constexpr Vec2& operator/=(float s) { return *this = *this / s; }
  /// Exact component comparison.
  constexpr bool operator==(const Vec2&) const = default;

  constexpr float sqrLength() const { return x * x + y * y; }
  float length() const { return std::sqrt(sqrLength()); }
  /// Unit vector in the same direction; vectors shorter than 1e-5 give zero.
  Vec2 normalized() const {
    const float len = length();
    // The cutoff also keeps a zero vector from being divided by its own length.
    return len > 1e-5f ? *this / len : zero();
  }
  void normalize() { *this = normalized(); }

  static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
  // A t outside 0 to 1 extrapolates along the line: t = 2 gives the point as far beyond b as b is
  // from a.
  static constexpr Vec2 lerpUnclamped(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  /// t clamped to [0, 1].
  static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return lerpUnclamped(a, b, mathf::clamp01(t));
  }
  /// Moves current towards target by at most maxDistanceDelta without overshooting.
  static Vec2 moveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
    const Vec2 d = target - current;
    const float sqr = d.sqrLength();
    // Equal points return here, before the division by the distance below. The sign test matters
    // because squaring would hide a negative step, which has to reach the last line and move away
    // from target.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
      return target;
    // Scales the offset to the step length: from (0, 0) towards (3, 4) with step 2 the factor is 2
    // / 5, giving (1.2, 1.6).
    return current + d * (maxDistanceDelta / std::sqrt(sqr));
  }
  static constexpr Vec2 scale(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
  // If one component is NaN, fmin and fmax return the other one.
  static Vec2 min(Vec2 a, Vec2 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)}; }
  static Vec2 max(Vec2 a, Vec2 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}

}  // namespace racer
