#pragma once
// Linear RGBA colour, each channel nominally 0..1 (HDR values above 1 are allowed).
#include "platform/math/mathf.h"

namespace racer {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  /// Fully transparent black.
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  /// Per-channel interpolation, t clamped to [0, 1].
  static constexpr Color lerp(const Color& x, const Color& y, float t) {
    t = mathf::clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  /// Same colour with alpha replaced.
  constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }

  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  /// Component-wise product (tinting).
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  /// Scales all four channels, alpha included.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  /// Exact channel comparison.
  constexpr bool operator==(const Color&) const = default;
};

constexpr Color operator*(float s, const Color& c) {
  return c * s;
}

}  // namespace racer
