/*
 * Advances one 64-bit state by a fixed odd step and scrambles the result; the other draws and the
 * derived seeds build on that step.
 */
#include "rng.h"

namespace racer::synth {

namespace {
uint64_t splitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

Rng::Rng(uint64_t seed) : state_(seed) {}

uint64_t Rng::next() { return splitMix(state_); }

// Keeps the top 53 bits, which a double holds exactly, so the result can't round up to 1.0.
double Rng::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::normal() {
  // Irwin-Hall with four terms: variance 4/12, scaled to 1.
  const double s = uniform() + uniform() + uniform() + uniform() - 2.0;
  return s * 1.7320508075688772;
}

uint64_t Rng::mix(uint64_t seed, uint64_t salt) {
  uint64_t x = seed ^ (salt * 0xD6E8FEB86659FD93ull);
  return splitMix(x);
}

}  // namespace racer::synth
