#include "platform/math/noise.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/math/mathf.h"

namespace racer {
namespace {

// Permutation of 0..255 (doubled to skip a wrap), shuffled once at compile
// time with a fixed LCG so the pattern is the same on every build.
constexpr std::array<uint8_t, 512> makePermutation() {
  std::array<uint8_t, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
  uint32_t state = 0x9E3779B9u;
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
    const uint8_t t = p[i];
    p[i] = p[j];
    p[j] = t;
  }
  std::array<uint8_t, 512> out{};
  for (int i = 0; i < 512; ++i) out[i] = p[i & 255];
  return out;
}
constexpr std::array<uint8_t, 512> kPerm = makePermutation();

// The noise is a slice of 3-D gradient noise at this depth: off the lattice,
// so integer (x, y) do not all fall on zero-valued grid points.
constexpr float kSliceZ = 0.4142136f;
// Raw values on this slice stay within about +-0.99 (98% of them within
// +-0.6), so halving them fills nearly all of [0, 1]; the clamp is a guard.
constexpr float kOutputScale = 0.5f;

float fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Dot product of (x, y, z) with one of the 12 cube-edge gradients.
float grad(int hash, float x, float y, float z) {
  const int h = hash & 15;
  const float u = h < 8 ? x : y;
  const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

float noise3(float x, float y, float z) {
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255,
            zi = static_cast<int>(fz) & 255;
  x -= fx, y -= fy, z -= fz;
  const float u = fade(x), v = fade(y), w = fade(z);
  const int a = kPerm[xi] + yi, aa = kPerm[a] + zi, ab = kPerm[a + 1] + zi;
  const int b = kPerm[xi + 1] + yi, ba = kPerm[b] + zi, bb = kPerm[b + 1] + zi;
  return lerp(
      lerp(lerp(grad(kPerm[aa], x, y, z), grad(kPerm[ba], x - 1, y, z), u),
           lerp(grad(kPerm[ab], x, y - 1, z), grad(kPerm[bb], x - 1, y - 1, z), u), v),
      lerp(lerp(grad(kPerm[aa + 1], x, y, z - 1), grad(kPerm[ba + 1], x - 1, y, z - 1), u),
           lerp(grad(kPerm[ab + 1], x, y - 1, z - 1), grad(kPerm[bb + 1], x - 1, y - 1, z - 1), u),
           v),
      w);
}

}  // namespace

float perlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  // Fold far-away coordinates into one period first so float precision and
  // the int conversion in noise3 stay well-behaved.
  // (Inside one period the remainder is the coordinate itself, so the call is skipped.)
  if (!(std::fabs(x) < 256.0f)) x = std::fmod(x, 256.0f);
  if (!(std::fabs(y) < 256.0f)) y = std::fmod(y, 256.0f);
  return mathf::clamp01(0.5f + kOutputScale * noise3(x, y, kSliceZ));
}

}  // namespace racer
