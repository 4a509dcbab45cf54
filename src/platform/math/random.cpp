/*
 * Builds bounded integers and uniform points on top of the generator's single state. The rejection
 * loops use a varying number of draws, so how far a call advances the sequence depends on the
 * values drawn.
 */
#include "platform/math/random.h"

#include <cmath>

namespace racer {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-and-reject: unbiased without a division in the common case.
  uint64_t m = static_cast<uint64_t>(nextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < span) {
    // This is 2^32 mod span, the count of surplus low words: for span 6 it is 4, so lows 0 to 3
    // are redrawn.
    const uint32_t threshold = (0u - span) % span;
    while (low < threshold) {
      m = static_cast<uint64_t>(nextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

Vec3 Random::insideUnitSphere() {
  // Rejection from the cube: accepts about half the time, stays uniform.
  for (;;) {
    const Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    const Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    const Vec3 p = insideUnitSphere();
    const float sqr = p.sqrLength();
    // Points very near the centre are redrawn, as dividing by a tiny length would lose precision.
    if (sqr > 1e-6f) return p / std::sqrt(sqr);
  }
}

}  // namespace racer
