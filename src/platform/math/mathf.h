#pragma once
// Scalar helpers shared by the whole game: clamping, interpolation, angle
// wrapping and the damped followers used by cameras and steering.
// Angles are in degrees everywhere in this namespace.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace racer::mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Smallest positive float (a denormal). Used as the floor of approximately().
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Clamps v to [lo, hi]. Mixed argument types use their common type, so
/// clamp(speed, 0, 1) stays a float and clamp(i, 0, n) stays an int.
template <typename T, typename L, typename H>
requires std::is_arithmetic_v<T> && std::is_arithmetic_v<L> && std::is_arithmetic_v<H>
constexpr std::common_type_t<T, L, H> clamp(T v, L lo, H hi) {
  using R = std::common_type_t<T, L, H>;
  const R r = static_cast<R>(v);
  if (r < static_cast<R>(lo)) return static_cast<R>(lo);
  if (r > static_cast<R>(hi)) return static_cast<R>(hi);
  return r;
}

constexpr float clamp01(float v) {
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

constexpr float lerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
/// Linear interpolation with t clamped to [0, 1].
constexpr float lerp(float a, float b, float t) {
  return lerpUnclamped(a, b, clamp01(t));
}

/// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  return clamp01((v - a) / (b - a));
}

/// Wraps t into [0, length] (never negative, like a modulo that respects sign).
inline float repeat(float t, float length) {
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

/// t bounced back and forth between 0 and length.
inline float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

/// Shortest signed difference from current to target, in (-180, 180].
inline float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

/// Interpolates between angles the shorter way round, t clamped to [0, 1].
/// The result is not wrapped: lerpAngle(350, 10, 0.5) is 360.
inline float lerpAngle(float a, float b, float t) {
  return a + deltaAngle(a, b) * clamp01(t);
}

/// Moves current towards target by at most maxDelta (a negative maxDelta moves away).
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

/// moveTowards for angles: goes the shorter way and lands exactly on target.
inline float moveTowardsAngle(float current, float target, float maxDelta) {
  const float d = deltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return moveTowards(current, current + d, maxDelta);
}

/// Hermite ease between from and to: from + (to - from)(3c^2 - 2c^3), c = clamp01(t).
constexpr float smoothStep(float from, float to, float t) {
  const float c = clamp01(t);
  return from + (to - from) * (c * c * (3.0f - 2.0f * c));
}

/// Critically damped spring towards target (Game Programming Gems 4, 1.10).
/// velocity is carried between calls; smoothTime (s, > 0) is roughly the time
/// to reach the target; maxSpeed (units/s, may be kInfinity) caps the speed;
/// deltaTime (s) is the frame step. Never overshoots the target.
inline float smoothDamp(float current, float target, float& velocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float change = clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Do not overshoot: snap onto the target and stop there.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0.0f;
  }
  return output;
}

/// smoothDamp for angles in degrees, along the shorter way round. The result
/// is not wrapped into [0, 360).
inline float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
}

/// True when a and b differ by less than a millionth of the larger magnitude
/// (or by less than 8 * kEpsilon near zero).
inline bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

/// +1 for f >= 0 (including -0), -1 otherwise.
constexpr float sign(float f) {
  return f >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace racer::mathf
