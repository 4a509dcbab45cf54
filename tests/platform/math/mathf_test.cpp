/*
 * Checks the scalar helpers: clamping, interpolation, wrapping, angle arithmetic, tolerant
 * equality and smoothed motion. Most tests run a table of hand-computed cases, with a trace naming
 * the failing row. The smoothing tests instead run many frames, feeding each result and the
 * velocity back into the next call, and check every step as well as the end point.
 */
#include "platform/math/mathf.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "math_test_util.h"

namespace racer {
namespace {

using test::sameAngle;

TEST(MathfTest, ConstantsAndClampTypes) {
  // This is the smallest positive float, not the gap between 1 and the next float. Adding it to an
  // ordinary number changes nothing.
  EXPECT_EQ(mathf::kEpsilon, std::numeric_limits<float>::denorm_min());
  EXPECT_GT(mathf::kEpsilon, 0.0f);
  EXPECT_FLOAT_EQ(90.0f * mathf::kDeg2Rad, mathf::kPi / 2.0f);
  // Mixed literals keep the float type, ints stay ints.
  static_assert(std::is_same_v<decltype(mathf::clamp(0.5f, 0, 1)), float>);
  // The result type follows the mix of arguments, so integer bounds don't truncate a float value.
  static_assert(std::is_same_v<decltype(mathf::clamp(5, 0, 3)), int>);
  EXPECT_EQ(mathf::clamp(5, 0, 3), 3);
  EXPECT_EQ(mathf::clamp(-2.5f, 0, 1), 0.0f);
  EXPECT_EQ(mathf::clamp(0.25f, 0, 1), 0.25f);
}

TEST(MathfTest, LerpClampsTButUnclampedExtrapolates) {
  struct Case {
    float a, b, t, clamped, unclamped;
  };
  // At t = -0.5 the free form gives 0 + 10 * -0.5 = -5 where the clamped one stays at 0. Equal
  // ends give that value for any t, as in the last row.
  const Case cases[] = {
      {0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, -0.5f, 0, -5}, {0, 10, 1.5f, 10, 15},
      {10, 0, 0.25f, 7.5f, 7.5f}, {-4, 4, 0.5f, 0, 0},   {3, 3, 7, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lerp(" << c.a << ", " << c.b << ", " << c.t << ")");
    EXPECT_FLOAT_EQ(mathf::lerp(c.a, c.b, c.t), c.clamped);
    EXPECT_FLOAT_EQ(mathf::lerpUnclamped(c.a, c.b, c.t), c.unclamped);
  }
}

TEST(MathfTest, InverseLerpClampsAndHandlesEqualEnds) {
  struct Case {
    float a, b, v, expected;
  };
  // Reversed ends work too: (2.5 - 10) / (0 - 10) = 0.75. Equal ends give 0, where the plain
  // formula would divide by zero.
  const Case cases[] = {
      {0, 10, 5, 0.5f},     {0, 10, -5, 0}, {0, 10, 15, 1},
      {10, 0, 2.5f, 0.75f}, {2, 2, 5, 0},   {2, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "inverseLerp(" << c.a << ", " << c.b << ", " << c.v << ")");
    EXPECT_FLOAT_EQ(mathf::inverseLerp(c.a, c.b, c.v), c.expected);
  }
}

TEST(MathfTest, SmoothStepEasesAndClamps) {
  struct Case {
    float from, to, t, expected;
  };
  // The curve is 3t^2 - 2t^3. At t = 0.25 that is 0.1875 - 0.03125 = 0.15625, so going from 2 to
  // -2 gives 2 - 4 * 0.15625 = 1.375.
  const Case cases[] = {
      {0, 1, 0.5f, 0.5f}, {0, 1, 0.25f, 0.15625f}, {10, 20, 0.75f, 18.4375f}, {0, 1, -1, 0},
      {0, 1, 2, 1},       {2, -2, 0.25f, 1.375f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "smoothStep(" << c.from << ", " << c.to << ", " << c.t << ")");
    EXPECT_FLOAT_EQ(mathf::smoothStep(c.from, c.to, c.t), c.expected);
  }
}

TEST(MathfTest, RepeatAndPingPong) {
  EXPECT_FLOAT_EQ(mathf::repeat(370, 360), 10);
  // Negative input wraps upwards into the range, unlike fmod, which would keep the sign and return
  // -1.
  EXPECT_FLOAT_EQ(mathf::repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(mathf::repeat(-720, 360), 0);
  EXPECT_FLOAT_EQ(mathf::pingPong(1, 2), 1);
  // With length 2 the wave repeats every 4: it rises from 0 to 2, then falls, so 3 gives 4 - 3 =
  // 1. An input of 5.5 is the same as 1.5, and -1 the same as 3.
  EXPECT_FLOAT_EQ(mathf::pingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(mathf::pingPong(4, 2), 0);
  EXPECT_FLOAT_EQ(mathf::pingPong(5.5f, 2), 1.5f);
  EXPECT_FLOAT_EQ(mathf::pingPong(-1, 2), 1);
}

TEST(MathfTest, DeltaAngleIsShortestSignedDifference) {
  struct Case {
    float current, target, expected;
  };
  // The result lies in (-180, 180]. A half turn is reported as +180 whichever way it is asked, and
  // 181 becomes 181 - 360 = -179.
  const Case cases[] = {
      {350, 10, 20}, {10, 350, -20}, {0, 180, 180},  {180, 0, 180}, {0, -180, 180}, {0, 181, -179},
      {0, 540, 180}, {720, 10, 10},  {-90, 90, 180}, {45, 30, -15}, {-10, 10, 20},  {0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "deltaAngle(" << c.current << ", " << c.target << ")");
    const float d = mathf::deltaAngle(c.current, c.target);
    EXPECT_FLOAT_EQ(d, c.expected);
    EXPECT_GT(d, -180.0f);
    EXPECT_LE(d, 180.0f);
  }
}

TEST(MathfTest, LerpAngleGoesTheShortWayAcrossZero) {
  // 350 -> 10 passes through 0 (reported as 360: the result is not wrapped).
  EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, 0.5f), 360);
  // The signed difference is +20, so a quarter of the way is 350 + 5 = 355.
  EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, 0.25f), 355);
  EXPECT_FLOAT_EQ(mathf::lerpAngle(10, 350, 0.5f), 0);
  // Going down, 10 - 20 * 0.75 = -5. It is left negative rather than turned into 355.
  EXPECT_FLOAT_EQ(mathf::lerpAngle(10, 350, 0.75f), -5);
  // t is clamped.
  EXPECT_TRUE(sameAngle(mathf::lerpAngle(350, 10, 2.0f), 10));
  EXPECT_FLOAT_EQ(mathf::lerpAngle(350, 10, -1.0f), 350);
  // Every step stays within the 20 degree arc through 0.
  for (int i = 0; i <= 20; ++i) {
    const float a = mathf::lerpAngle(350, 10, i / 20.0f);
    EXPECT_GE(a, 350.0f);
    EXPECT_LE(a, 370.0f);
  }
}

TEST(MathfTest, MoveTowardsStopsOnTarget) {
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 30), 10);
  EXPECT_FLOAT_EQ(mathf::moveTowards(5, -5, 2), 3);
  EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(350, 10, 5), 355);
  // The step of 30 exceeds the remaining 20 degrees, so the target itself comes back: 10, not the
  // unwrapped 370.
  EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(350, 10, 30), 10);
  EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(10, 350, 5), 5);
}

TEST(MathfTest, ApproximatelyAtTheEdges) {
  struct Case {
    float a, b;
    bool expected;
  };
  const float eps = mathf::kEpsilon;
  // The difference must be strictly less than the larger of 1e-6 times the bigger magnitude and 8
  // * kEpsilon. At 1e6 the limit is about 1, so 0.5 passes and 2 does not. The strictness is why
  // exactly 8 steps from zero fails.
  const Case cases[] = {
      {1.0f, 1.0000005f, true},    // relative difference below 1e-6
      {1.0f, 1.000002f, false},    // above 1e-6
      {-1.0f, -1.0000005f, true},  // sign does not matter
      {1e6f, 1e6f + 0.5f, true},   // scales with magnitude
      {1e6f, 1e6f + 2.0f, false},  // two millionths of the magnitude
      {0.0f, 0.0f, true},          //
      {0.0f, eps, true},           // near zero the floor is 8 denormal steps
      {0.0f, 7 * eps, true},       //
      {0.0f, 8 * eps, false},      //
      {0.0f, 1e-30f, false},       // tiny but far above the floor
      {mathf::kInfinity, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "approximately(" << c.a << ", " << c.b << ")");
    EXPECT_EQ(mathf::approximately(c.a, c.b), c.expected);
    // Swapping the arguments must not change the answer.
    EXPECT_EQ(mathf::approximately(c.b, c.a), c.expected);
  }
}

TEST(MathfTest, SignTreatsZeroAsPositive) {
  EXPECT_EQ(mathf::sign(0.0f), 1.0f);
  // Negative zero counts as positive, so a test of the sign bit would be wrong here.
  EXPECT_EQ(mathf::sign(-0.0f), 1.0f);
  EXPECT_EQ(mathf::sign(3.0f), 1.0f);
  EXPECT_EQ(mathf::sign(-0.001f), -1.0f);
}

TEST(MathfTest, SmoothDampMatchesHandComputedStep) {
  // omega = 2, x = 0.2, decay = 1 / (1 + 0.2 + 0.0192 + 0.00188) = 0.818947
  // change = -10, temp = -2, v = 4 * decay, out = 10 - 12 * decay.
  float velocity = 0.0f;
  // The arguments after the velocity are smoothing time, top speed and time step. The velocity is
  // passed by reference and updated, so the caller must keep it between frames.
  const float out = mathf::smoothDamp(0.0f, 10.0f, velocity, 1.0f, mathf::kInfinity, 0.1f);
  EXPECT_NEAR(out, 0.172636f, 1e-5f);
  EXPECT_NEAR(velocity, 3.275788f, 1e-5f);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershootAndRespectsMaxSpeed) {
  const float dt = 1.0f / 60.0f;
  struct Case {
    float start, target, maxSpeed;
  };
  const Case cases[] = {{0, 10, mathf::kInfinity}, {10, -5, mathf::kInfinity}, {0, 100, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " max " << c.maxSpeed);
    float x = c.start, v = 0.0f;
    // Multiplying by the direction lets the same two inequalities check both rising and falling
    // motion.
    const float dir = c.target > c.start ? 1.0f : -1.0f;
    for (int i = 0; i < 60 * 10; ++i) {
      const float next = mathf::smoothDamp(x, c.target, v, 0.5f, c.maxSpeed, dt);
      ASSERT_GE((next - x) * dir, 0.0f) << "moved backwards at step " << i;
      ASSERT_LE((next - c.target) * dir, 0.0f) << "overshot at step " << i;
      // The extra 0.1% absorbs float rounding in the step. For the uncapped cases the limit is
      // infinite and this check is always met.
      ASSERT_LE(std::fabs(next - x), c.maxSpeed * dt * 1.001f) << "too fast at step " << i;
      x = next;
    }
    // Ten simulated seconds is ample: even the capped case needs only a little over 100 / 20 = 5
    // seconds.
    EXPECT_NEAR(x, c.target, 1e-3f);
  }
}

TEST(MathfTest, SmoothDampSnapsOntoTargetInsteadOfOvershooting) {
  // A long frame with a big velocity towards the target would carry past it.
  float v = 1000.0f;
  // The target is hit exactly and the velocity is cleared. If it kept its value, the next frame
  // would push the value off the target again.
  EXPECT_EQ(mathf::smoothDamp(0.0f, 10.0f, v, 0.1f, mathf::kInfinity, 1.0f), 10.0f);
  EXPECT_EQ(v, 0.0f);
  v = -1000.0f;
  EXPECT_EQ(mathf::smoothDamp(0.0f, -10.0f, v, 0.1f, mathf::kInfinity, 1.0f), -10.0f);
  EXPECT_EQ(v, 0.0f);
}

TEST(MathfTest, SmoothDampIgnoresZeroStep) {
  float v = 2.0f;
  // A zero time step, as on a paused frame, must leave both value and velocity alone. Working out
  // a velocity by dividing by the step would give NaN.
  EXPECT_EQ(mathf::smoothDamp(3.0f, 3.0f, v, 0.3f, mathf::kInfinity, 0.0f), 3.0f);
  EXPECT_EQ(v, 2.0f);
}

TEST(MathfTest, SmoothDampAngleConvergesAlongTheShorterWay) {
  struct Case {
    float start, target, direction;  // +1 increasing, -1 decreasing
  };
  // Three of the rows cross a wrap point. From 170 to -170 the short way goes up through 180, a 20
  // degree arc.
  const Case cases[] = {{350, 10, +1}, {10, 350, -1}, {170, -170, +1}, {0, 90, +1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
    float a = c.start, v = 0.0f;
    const float arc = std::fabs(mathf::deltaAngle(c.start, c.target));
    for (int i = 0; i < 300; ++i) {
      const float next =
          mathf::smoothDampAngle(a, c.target, v, 0.3f, mathf::kInfinity, 1.0f / 60.0f);
      ASSERT_GE((next - a) * c.direction, 0.0f) << "turned the long way at step " << i;
      // Angles are carried on unwrapped, so 350 heads for 370 rather than jumping to 10. That is
      // why the distance from the start can be measured by plain subtraction, and why the end is
      // compared with sameAngle.
      ASSERT_LE(std::fabs(next - c.start), arc + 1e-3f) << "left the short arc at step " << i;
      a = next;
    }
    EXPECT_TRUE(sameAngle(a, c.target, 1e-2f));
  }
}

}  // namespace
}  // namespace racer
