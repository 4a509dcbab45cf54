#include "platform/math/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/math/random.h"

namespace racer {
namespace {

TEST(NoiseTest, StaysInUnitRangeWithMeanNearHalfAndWideSpread) {
  Random rng(11);
  float lo = 1.0f, hi = 0.0f;
  double sum = 0.0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    const float v = perlinNoise(rng.range(-500.0f, 500.0f), rng.range(-500.0f, 500.0f));
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    sum += v;
  }
  EXPECT_NEAR(sum / n, 0.5, 0.02);
  EXPECT_LT(lo, 0.1f);
  EXPECT_GT(hi, 0.9f);
}

TEST(NoiseTest, DeterministicAndContinuous) {
  Random rng(5);
  for (int i = 0; i < 2000; ++i) {
    const float x = rng.range(-100.0f, 100.0f), y = rng.range(-100.0f, 100.0f);
    const float v = perlinNoise(x, y);
    EXPECT_EQ(perlinNoise(x, y), v);
    // Gradient noise has bounded slope: a millimetre step barely moves it.
    EXPECT_NEAR(perlinNoise(x + 1e-3f, y), v, 5e-3f);
    EXPECT_NEAR(perlinNoise(x, y + 1e-3f), v, 5e-3f);
  }
}

TEST(NoiseTest, VariesAlongIntegerLatticeLines) {
  // Sampling a grid at whole numbers must not give a flat field.
  std::set<float> gridValues;
  for (int x = 0; x < 16; ++x) {
    for (int y = 0; y < 16; ++y) gridValues.insert(perlinNoise(float(x), float(y)));
  }
  EXPECT_GT(gridValues.size(), 3u);

  // Scrolling along one row (a typical "noise over time" use) wanders smoothly.
  float lo = 1.0f, hi = 0.0f, prev = perlinNoise(0.0f, 0.37f), maxStep = 0.0f;
  for (int i = 1; i <= 1000; ++i) {
    const float v = perlinNoise(i * 0.01f, 0.37f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    maxStep = std::max(maxStep, std::fabs(v - prev));
    prev = v;
  }
  EXPECT_GT(hi - lo, 0.1f);
  EXPECT_LT(maxStep, 0.05f);
  std::set<float> rowValues;
  for (int i = 0; i < 10; ++i) rowValues.insert(perlinNoise(float(i), 0.0f));
  EXPECT_GT(rowValues.size(), 2u);
}

TEST(NoiseTest, RepeatsEvery256UnitsToTheBit) {
  // Coordinates on a 1/64 grid stay exact when shifted by whole periods, so a
  // shifted sample must give the very same value, on either side of zero and
  // right at the period's edges.
  const float coords[] = {0.0f,   -0.0f,       0.015625f, 3.5f,        17.25f,
                          128.0f, 255.984375f, -0.5f,     -255.984375f};
  for (float x : coords) {
    for (float y : {0.421875f, -7.75f, 200.5f}) {
      SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
      const float v = perlinNoise(x, y);
      for (float shift : {256.0f, -256.0f, 512.0f, 2560.0f, -5120.0f}) {
        EXPECT_EQ(perlinNoise(x + shift, y), v) << "x shift " << shift;
        EXPECT_EQ(perlinNoise(x, y + shift), v) << "y shift " << shift;
      }
    }
  }
  EXPECT_EQ(perlinNoise(256.0f, 1.0f), perlinNoise(0.0f, 1.0f));
  EXPECT_EQ(perlinNoise(-256.0f, 1.0f), perlinNoise(0.0f, 1.0f));
}

TEST(NoiseTest, HandlesHugeAndNonFiniteInput) {
  const float v = perlinNoise(1e9f, -3e8f);
  EXPECT_GE(v, 0.0f);
  EXPECT_LE(v, 1.0f);
  EXPECT_EQ(perlinNoise(NAN, 0.0f), 0.5f);
  EXPECT_EQ(perlinNoise(0.0f, INFINITY), 0.5f);
}

}  // namespace
}  // namespace racer
