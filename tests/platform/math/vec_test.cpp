/*
 * Checks the two-, three- and four-component vector types against values worked out by hand. Exact
 * comparison is used where floats should hold the result without rounding, and vecNear or a
 * tolerance where it may round. Degenerate input such as zero vectors is covered too, because the
 * result there has to be a defined value and not NaN.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

namespace racer {
namespace {

using test::vecNear;

TEST(Vec3Test, ArithmeticAndIndexing) {
  Vec3 v{1, 2, 3};
  EXPECT_EQ(v + Vec3::one(), (Vec3{2, 3, 4}));
  EXPECT_EQ(v - Vec3::one(), (Vec3{0, 1, 2}));
  EXPECT_EQ(-v, (Vec3{-1, -2, -3}));
  EXPECT_EQ(v * 2.0f, (Vec3{2, 4, 6}));
  EXPECT_EQ(2.0f * v, (Vec3{2, 4, 6}));
  EXPECT_EQ(v / 2.0f, (Vec3{0.5f, 1, 1.5f}));
  v += Vec3::one();
  v *= 2.0f;
  v -= Vec3{0, 0, 8};
  v /= 2.0f;
  // Step by step: {1,2,3} + 1 = {2,3,4}, doubled {4,6,8}, less {0,0,8} = {4,6,0}, halved {2,3,0}.
  EXPECT_EQ(v, (Vec3{2, 3, 0}));
  EXPECT_NE(v, Vec3::zero());
  v[2] = 7.0f;
  EXPECT_EQ(v[0], 2.0f);
  EXPECT_EQ(v[1], 3.0f);
  EXPECT_EQ(v.z, 7.0f);
  EXPECT_EQ(Vec3::scale({1, 2, 3}, {4, 5, 6}), (Vec3{4, 10, 18}));
  EXPECT_EQ(Vec3::min({1, 5, -3}, {2, 4, -4}), (Vec3{1, 4, -4}));
  EXPECT_EQ(Vec3::max({1, 5, -3}, {2, 4, -4}), (Vec3{2, 5, -3}));
}

TEST(Vec3Test, CrossFollowsOurAxes) {
  // Right, up, forward form a cycle: crossing two neighbours in that order gives the third, and
  // swapping the operands would flip the sign.
  EXPECT_EQ(Vec3::cross(Vec3::up(), Vec3::forward()), Vec3::right());
  EXPECT_EQ(Vec3::cross(Vec3::forward(), Vec3::right()), Vec3::up());
  EXPECT_EQ(Vec3::cross(Vec3::right(), Vec3::up()), Vec3::forward());
  EXPECT_EQ(Vec3::cross({2, 0, 0}, {4, 0, 0}), Vec3::zero());
}

TEST(Vec3Test, LengthAndNormalize) {
  const Vec3 v{3, 4, 12};
  EXPECT_FLOAT_EQ(v.length(), 13.0f);
  EXPECT_FLOAT_EQ(v.sqrLength(), 169.0f);
  EXPECT_TRUE(vecNear(v.normalized(), {3.0f / 13, 4.0f / 13, 12.0f / 13}));
  // A zero vector has no direction, and dividing by its length would give NaN, so zero comes back.
  EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
  EXPECT_EQ((Vec3{1e-6f, 0, 0}).normalized(), Vec3::zero());  // below the 1e-5 cut-off
  Vec3 w{0, -5, 0};
  w.normalize();
  EXPECT_EQ(w, Vec3::down());
  EXPECT_FLOAT_EQ(Vec3::distance({1, 1, 1}, {1, 4, 5}), 5.0f);
  EXPECT_FLOAT_EQ(Vec3::dot({1, 2, 3}, {4, -5, 6}), 12.0f);
}

TEST(Vec3Test, AngleBetweenVectors) {
  struct Case {
    Vec3 a, b;
    float expected;
  };
  // The angle of 1e-4 rad is there because its cosine, about 1 - 5e-9, rounds to 1 in a float; an
  // arc cosine of the dot product would then report 0 instead of 0.0057 degrees.
  const Case cases[] = {
      {Vec3::forward(), Vec3::right(), 90},      {Vec3::forward(), Vec3::forward(), 0},
      {Vec3::forward(), Vec3::back(), 180},      {Vec3::forward(), {1, 0, 1}, 45},
      {{0, 0, 5}, {0, 0.1f, 0.1f}, 45},           // lengths do not matter
      {{1, 0, 0}, {-1, 1.7320508f, 0}, 120},      //
      {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057295779f},  // tiny angles stay accurate
      {Vec3::zero(), Vec3::forward(), 0},        {Vec3::up(), Vec3::zero(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle(" << c.a << ", " << c.b << ")");
    EXPECT_NEAR(Vec3::angle(c.a, c.b), c.expected, 1e-4f);
    EXPECT_NEAR(Vec3::angle(c.b, c.a), c.expected, 1e-4f);
  }
}

TEST(Vec3Test, SignedAngleFollowsPositiveRotationAboutAxis) {
  // Swapping the two vectors or flipping the axis reverses the sign; the size of the angle stays
  // the same.
  EXPECT_FLOAT_EQ(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vec3::signedAngle(Vec3::right(), Vec3::forward(), Vec3::up()), -90.0f);
  EXPECT_FLOAT_EQ(Vec3::signedAngle(Vec3::forward(), Vec3::right(), Vec3::down()), -90.0f);
  EXPECT_NEAR(Vec3::signedAngle(Vec3::forward(), {-1, 0, 1}, Vec3::up()), -45.0f, 1e-4f);
}

TEST(Vec3Test, ProjectReflect) {
  // The target need not have unit length: 3 * 5 / 25 = 0.6, and 0.6 * {0,5,0} = {0,3,0}. The plane
  // projection below keeps the remainder.
  EXPECT_TRUE(vecNear(Vec3::project({2, 3, 4}, {0, 5, 0}), {0, 3, 0}));
  EXPECT_TRUE(vecNear(Vec3::projectOnPlane({2, 3, 4}, {0, 5, 0}), {2, 0, 4}));
  EXPECT_EQ(Vec3::project({2, 3, 4}, Vec3::zero()), Vec3::zero());
  EXPECT_TRUE(vecNear(Vec3::reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
  EXPECT_TRUE(vecNear(Vec3::reflect({0, 0, 3}, Vec3::back()), {0, 0, -3}));
}

TEST(Vec3Test, LerpAndMoveTowards) {
  const Vec3 a{0, 0, 0}, b{10, -10, 4};
  EXPECT_TRUE(vecNear(Vec3::lerp(a, b, 0.5f), {5, -5, 2}));
  // lerp limits t to 0..1, so values outside land exactly on an end point; lerpUnclamped
  // extrapolates.
  EXPECT_EQ(Vec3::lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vec3::lerp(a, b, -1.0f), a);
  EXPECT_TRUE(vecNear(Vec3::lerpUnclamped(a, b, 1.5f), {15, -15, 6}));
  EXPECT_TRUE(vecNear(Vec3::moveTowards(a, {10, 0, 0}, 3), {3, 0, 0}));
  EXPECT_EQ(Vec3::moveTowards(a, b, 100), b);  // lands exactly
  // With no distance left there is no direction to normalize, so this must return the target and
  // not NaN.
  EXPECT_EQ(Vec3::moveTowards(b, b, 1), b);
  // Length 50 is cut to 5, a factor of 0.1; the vector after it is already short enough and must
  // come back unchanged.
  EXPECT_TRUE(vecNear(Vec3::clampLength({0, 30, 40}, 5), {0, 3, 4}));
  EXPECT_EQ(Vec3::clampLength({0, 3, 0}, 5), (Vec3{0, 3, 0}));
}

TEST(Vec2Test, BasicsMatchVec3) {
  Vec2 v{3, 4};
  EXPECT_FLOAT_EQ(v.length(), 5.0f);
  EXPECT_TRUE(vecNear(v.normalized(), {0.6f, 0.8f}));
  EXPECT_EQ(Vec2::zero().normalized(), Vec2::zero());
  EXPECT_EQ(v + Vec2::one(), (Vec2{4, 5}));
  EXPECT_EQ(-v * 2.0f, (Vec2{-6, -8}));
  EXPECT_EQ(v / 2.0f, (Vec2{1.5f, 2}));
  v[1] = 1;
  EXPECT_EQ(v, (Vec2{3, 1}));
  EXPECT_FLOAT_EQ(Vec2::dot({1, 2}, {3, 4}), 11.0f);
  EXPECT_FLOAT_EQ(Vec2::distance({0, 0}, {-3, 4}), 5.0f);
  EXPECT_EQ(Vec2::lerp({0, 0}, {2, 4}, 3.0f), (Vec2{2, 4}));
  EXPECT_TRUE(vecNear(Vec2::lerp({0, 0}, {2, 4}, 0.25f), {0.5f, 1}));
  EXPECT_TRUE(vecNear(Vec2::lerpUnclamped({0, 0}, {2, 4}, -1.0f), {-2, -4}));
  EXPECT_TRUE(vecNear(Vec2::moveTowards({0, 0}, {0, 10}, 4), {0, 4}));
  // A step longer than the remaining distance stops at the target and does not overshoot.
  EXPECT_EQ(Vec2::moveTowards({0, 0}, {0, 10}, 40), (Vec2{0, 10}));
}

TEST(Vec4Test, Basics) {
  const Vec4 a{1, 2, 3, 4}, b{4, 3, 2, 1};
  EXPECT_EQ(a + b, (Vec4{5, 5, 5, 5}));
  EXPECT_EQ(a - b, (Vec4{-3, -1, 1, 3}));
  EXPECT_EQ(a * 2.0f, (Vec4{2, 4, 6, 8}));
  EXPECT_FLOAT_EQ(Vec4::dot(a, b), 20.0f);
  EXPECT_FLOAT_EQ((Vec4{1, 1, 1, 1}).length(), 2.0f);
  // The w given to fromVec3 must not leak into the three components read back.
  EXPECT_EQ(Vec4::fromVec3({1, 2, 3}, 1).xyz(), (Vec3{1, 2, 3}));
  EXPECT_EQ(a[3], 4.0f);
}

}  // namespace
}  // namespace racer
