#pragma once
// Rng: a small seeded random source for the sound generators. The same seed gives
// the same numbers on every machine (no standard-library distributions involved),
// which keeps the generated sound files byte-for-byte reproducible.
#include <cstdint>

namespace racer::synth {

class Rng {
 public:
  explicit Rng(uint64_t seed = 1);

  /// 64 random bits.
  uint64_t next();
  /// Uniform in [0, 1).
  double uniform();
  /// Uniform in [-1, 1).
  double bipolar() { return uniform() * 2.0 - 1.0; }
  /// Uniform in [lo, hi).
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  /// Roughly normal with mean 0 and deviation 1 (sum of four uniforms, bounded by ±3.5).
  double normal();
  /// True with probability p (0..1).
  bool chance(double p) { return uniform() < p; }

  /// A seed derived from this seed and a label, for independent streams (per note, per layer).
  static uint64_t mix(uint64_t seed, uint64_t salt);

 private:
  uint64_t state_;
};

}  // namespace racer::synth
