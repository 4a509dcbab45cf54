#pragma once
// Seedable random numbers that come out the same on every run and platform
// for a given seed (PCG32; no std distributions, whose output varies by
// library). Not for cryptography.
#include <cstdint>

#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace racer {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { this->seed(seed); }

  /// Restarts the sequence; the same seed always gives the same sequence.
  void seed(uint64_t seed) {
    state_ = 0;
    nextU32();
    state_ += seed;
    nextU32();
  }

  uint32_t nextU32() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + kIncrement;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
  }

  /// Uniform in [0, 1], both ends included (2^24 evenly spaced values).
  float value() { return static_cast<float>(nextU32() >> 8) * (1.0f / 16777215.0f); }
  /// Uniform in [min, max] (either order).
  float range(float min, float max) { return min + (max - min) * value(); }
  /// Uniform integer in [minInclusive, maxExclusive), unbiased; minInclusive
  /// when maxExclusive <= minInclusive.
  int range(int minInclusive, int maxExclusive);

  /// Uniform point inside (or on) the unit sphere.
  Vec3 insideUnitSphere();
  /// Uniform point inside (or on) the unit circle.
  Vec2 insideUnitCircle();
  /// Uniform direction (unit length).
  Vec3 onUnitSphere();

 private:
  static constexpr uint64_t kIncrement = 1442695040888963407ull;  // any odd constant; fixed stream
  uint64_t state_ = 0;
};

}  // namespace racer
