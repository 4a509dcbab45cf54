/*
 * Gives the math tests comparisons that allow for float rounding and return a GoogleTest
 * AssertionResult, so a failure prints both values through the stream operators of the math types.
 * They are meant to be wrapped in EXPECT_TRUE. Each succeeds only when a "difference <= tolerance"
 * check holds, so a NaN is reported as a failure.
 */
#pragma once
// Tolerant comparisons for the math tests, with readable failure messages.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/math/math.h"
#include "platform/math/math_io.h"

namespace racer::test {

// The tolerance applies to each axis separately and is absolute, so large coordinates may need a
// wider one than the default.
inline ::testing::AssertionResult vecNear(const Vec3& actual, const Vec3& expected,
                                          float tol = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol &&
      std::fabs(actual.z - expected.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

inline ::testing::AssertionResult vecNear(const Vec2& actual, const Vec2& expected,
                                          float tol = 1e-5f) {
  if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << tol << " of " << expected;
}

/// Same rotation (q and -q count as equal), within tolDegrees.
inline ::testing::AssertionResult sameRotation(const Quat& actual, const Quat& expected,
                                               float tolDegrees = 1e-3f) {
  // The comparison is on the angle of the rotation between the two, so the tolerance is in degrees
  // and not in quaternion components.
  const float a = Quat::angle(actual, expected);
  if (a <= tolDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " differs from " << expected << " by " << a << " degrees";
}

inline ::testing::AssertionResult matNear(const Mat4& actual, const Mat4& expected,
                                          float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    // Written as a negated <= on purpose: with a plain > a NaN element would compare false and
    // pass as equal.
    if (!(std::fabs(actual.m[i] - expected.m[i]) <= tol)) {
      return ::testing::AssertionFailure()
             << actual << " differs from " << expected << " at m[" << i << "]";
    }
  }
  return ::testing::AssertionSuccess();
}

/// Equal as angles, i.e. modulo 360.
inline ::testing::AssertionResult sameAngle(float actual, float expected, float tol = 1e-3f) {
  // The difference is wrapped before the check, so 359 and -1 count as equal.
  const float d = std::fabs(mathf::deltaAngle(actual, expected));
  if (d <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual << " is " << d << " degrees away from " << expected;
}

}  // namespace racer::test
