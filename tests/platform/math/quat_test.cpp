/*
 * Pins down the rotation conventions: degrees, with roll about Z applied first, then pitch about
 * X, then yaw about Y, and products that apply the right factor first. Conversions to and from
 * Euler angles, axis and angle, and look directions are checked by hand-worked probes and by round
 * trips over grids. Since q and -q are the same rotation, most checks compare angles or rotated
 * vectors. Exact or bitwise comparison is kept for results that promise it, such as identity
 * fallbacks and the shortcuts that must match their longer forms.
 */
#include "platform/math/quat.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "math_test_util.h"

namespace racer {
namespace {

using test::sameAngle;
using test::sameRotation;
using test::vecNear;

// Sine and cosine of 30 degrees, and 1 / sqrt(2), which is the sine and cosine of 45 degrees.
constexpr float kS30 = 0.5f, kC30 = 0.8660254f, kR2 = 0.70710678f;

TEST(QuatTest, EulerAppliedToProbeVectors) {
  struct Case {
    Vec3 euler;  // pitch, yaw, roll
    Vec3 probe, expected;
  };
  // For (90, 90, 90) applied to right: roll takes right to up, pitch takes up to forward, and yaw
  // takes forward to right. For (0, 90, 30), roll gives (cos 30, sin 30, 0), and yaw then turns
  // the x part to -z.
  const Case cases[] = {
      // Positive yaw turns forward towards +X: (sin a, 0, cos a).
      {{0, 90, 0}, Vec3::forward(), Vec3::right()},
      {{0, -90, 0}, Vec3::forward(), Vec3::left()},
      {{0, 30, 0}, Vec3::forward(), {kS30, 0, kC30}},
      {{0, 180, 0}, Vec3::forward(), Vec3::back()},
      // Positive pitch turns forward downwards.
      {{30, 0, 0}, Vec3::forward(), {0, -kS30, kC30}},
      {{90, 0, 0}, Vec3::forward(), Vec3::down()},
      {{-90, 0, 0}, Vec3::forward(), Vec3::up()},
      // Positive roll turns right towards up.
      {{0, 0, 90}, Vec3::right(), Vec3::up()},
      // Roll first, then pitch, then yaw. In the opposite order the first
      // probe would end at left instead of right.
      {{90, 90, 90}, Vec3::right(), Vec3::right()},
      {{90, 90, 90}, Vec3::forward(), Vec3::down()},
      {{90, 90, 90}, Vec3::up(), Vec3::forward()},
      {{0, 90, 30}, Vec3::right(), {0, kS30, -kC30}},
      {{30, 90, 0}, Vec3::forward(), {kC30, -kS30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler" << c.euler << " * " << c.probe);
    EXPECT_TRUE(vecNear(Quat::euler(c.euler) * c.probe, c.expected));
    // The overload taking three floats must use the same order of angles as the vector one.
    EXPECT_TRUE(vecNear(Quat::euler(c.euler.x, c.euler.y, c.euler.z) * c.probe, c.expected));
  }
}

TEST(QuatTest, EulerIsYawTimesPitchTimesRoll) {
  const float p = 23, y = -117, r = 61;
  const Quat composed = Quat::angleAxis(y, Vec3::up()) * Quat::angleAxis(p, Vec3::right()) *
                        Quat::angleAxis(r, Vec3::forward());
  EXPECT_TRUE(sameRotation(Quat::euler(p, y, r), composed));
  const Vec3 probe{0.3f, -0.7f, 0.2f};
  // Turns the probe one rotation at a time, so it also checks that multiplying quaternions means
  // the same as applying them in turn.
  const Vec3 stepwise =
      Quat::angleAxis(y, Vec3::up()) *
      (Quat::angleAxis(p, Vec3::right()) * (Quat::angleAxis(r, Vec3::forward()) * probe));
  EXPECT_TRUE(vecNear(Quat::euler(p, y, r) * probe, stepwise));
}

TEST(QuatTest, AngleAxisMatchesAxisConventions) {
  EXPECT_TRUE(vecNear(Quat::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right()));
  EXPECT_TRUE(vecNear(Quat::angleAxis(90, Vec3::right()) * Vec3::forward(), Vec3::down()));
  EXPECT_TRUE(vecNear(Quat::angleAxis(90, {0, 5, 0}) * Vec3::forward(),
                      Vec3::right()));  // axis length ignored
  // A zero axis has no direction to turn about, so the angle is ignored and the result is exactly
  // identity.
  EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());

  float deg = 0;
  Vec3 axis;
  // The axis comes back with unit length. The angle stays positive and the direction is carried by
  // the axis, here -Z.
  Quat::angleAxis(60, {0, 0, -2}).toAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 60.0f, 1e-4f);
  EXPECT_TRUE(vecNear(axis, Vec3::back()));
  // No turn means no particular axis, yet a unit one must still be returned so that callers can
  // use it without a check.
  Quat::identity().toAngleAxis(deg, axis);
  EXPECT_EQ(deg, 0.0f);
  EXPECT_NEAR(axis.length(), 1.0f, 1e-6f);
}

TEST(QuatTest, EulerAnglesOfSimpleRotations) {
  EXPECT_EQ(Quat::identity().eulerAngles(), Vec3::zero());
  struct Case {
    Vec3 in, out;
  };
  // Angles are reported from 0 up to but not including 360, so -90 comes back as 270 and 400 as
  // 40.
  const Case cases[] = {
      {{0, -90, 0}, {0, 270, 0}},   {{-30, 0, 0}, {330, 0, 0}}, {{0, 0, 400}, {0, 0, 40}},
      {{10, 20, 30}, {10, 20, 30}}, {{0, 180, 0}, {0, 180, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler" << c.in);
    const Vec3 e = Quat::euler(c.in).eulerAngles();
    // This comparison doesn't wrap: a result just below 360 where 0 is expected would fail.
    EXPECT_TRUE(vecNear(e, c.out, 2e-3f)) << e;
  }
}

TEST(QuatTest, EulerAnglesRoundTripOverGrid) {
  // Pitch stops at 80 degrees either way. At 90, yaw and roll can no longer be told apart, which
  // the gimbal lock test covers.
  for (int p = -80; p <= 80; p += 20) {
    for (int y = -180; y <= 180; y += 45) {
      for (int r = -180; r <= 180; r += 45) {
        SCOPED_TRACE(testing::Message() << "pitch " << p << " yaw " << y << " roll " << r);
        const Quat q = Quat::euler(float(p), float(y), float(r));
        const Vec3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
          EXPECT_GE(e[i], 0.0f);
          // The upper limit is excluded: a tiny negative angle must not round up to exactly 360
          // when it is wrapped.
          EXPECT_LT(e[i], 360.0f);
        }
        // Pitch inside (-90, 90) makes the angles unique, modulo 360.
        EXPECT_TRUE(sameAngle(e.x, float(p), 2e-3f));
        EXPECT_TRUE(sameAngle(e.y, float(y), 2e-3f));
        EXPECT_TRUE(sameAngle(e.z, float(r), 2e-3f));
        // Checks the rotation as a whole too, because the angles are only an intermediate form.
        EXPECT_TRUE(sameRotation(Quat::euler(e), q));
      }
    }
  }
}

TEST(QuatTest, EulerAnglesAtGimbalLockPutsTurnIntoYaw) {
  // Pitched straight down, roll and yaw turn about the same world axis:
  // yaw(y) * pitch(90) * roll(r) == yaw(y - r) * pitch(90); for pitch -90 it is y + r.
  struct Case {
    Vec3 in, out;
  };
  // Roll is reported as 0 and folded into yaw: 30 - 20 = 10 when looking down, 30 + 20 = 50 when
  // looking up. Pitch -90 is reported as 270.
  const Case cases[] = {
      {{90, 30, 20}, {90, 10, 0}},
      {{-90, 30, 20}, {270, 50, 0}},
      {{90, 0, 0}, {90, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "euler" << c.in);
    const Quat q = Quat::euler(c.in);
    const Vec3 e = q.eulerAngles();
    // The tolerance is far wider than elsewhere. The sine of the pitch is almost flat near 90
    // degrees, so a tiny rounding error in it becomes a much larger error in the angle.
    EXPECT_TRUE(sameAngle(e.x, c.out.x, 0.05f)) << e;
    EXPECT_TRUE(sameAngle(e.y, c.out.y, 0.05f)) << e;
    EXPECT_TRUE(sameAngle(e.z, c.out.z, 0.05f)) << e;
    EXPECT_TRUE(sameRotation(Quat::euler(e), q, 0.05f));
  }
}

TEST(QuatTest, YawDegreesIsEulerYawBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // These are the inputs where a separate yaw calculation could part from the full conversion: the
  // lock at both poles and just beside it, unnormalised and zero quaternions, signed zeros,
  // wrapping and NaN.
  std::vector<Quat> cases = {
      Quat::identity(),
      {0, 0, 0, 0},          // zero: both report 0
      {0, 0, 0, -1},         // identity's negative
      {0, 2, 0, 2},          // not normalised
      {-0.0f, 0, -0.0f, 1},  // signed zeros
      Quat::euler(90, 30, 20),
      Quat::euler(-90, 30, 20),
      Quat::euler(89.9999f, 10, 5),  // just off gimbal lock
      Quat::euler(0, 180, 0),
      Quat::euler(0, -0.0001f, 0),  // wraps to just under 360
      {nan, 0, 0, 1},
  };
  // The pitch range includes both poles, and the uneven yaw step of 37 mostly avoids the round
  // angles where rounding errors tend to vanish.
  for (int p = -90; p <= 90; p += 15)
    for (int y = -360; y <= 360; y += 37)
      for (int r = -180; r <= 180; r += 60)
        cases.push_back(Quat::euler(float(p), float(y), float(r)));
  for (const Quat& q : cases) {
    SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
    // Comparing bits is stricter than ==, which treats 0 and -0 as equal, and it also works for
    // NaN, which never equals itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(q.yawDegrees()), std::bit_cast<uint32_t>(q.eulerAngles().y));
  }
}

TEST(QuatTest, AngleAxisFromAHalfTurnIsTheSameBitForBit) {
  const float angles[] = {0.0f,   -0.0f,  25.0f,  -25.0f,   90.0f,
                          -90.0f, 180.0f, 359.5f, -720.25f, 1e-6f};
  // Includes axes that aren't unit length and a zero axis, so normalising and the identity
  // fallback must also match.
  const Vec3 axes[] = {Vec3::up(), {0, 3, 0}, {0.1f, 0.98f, -0.2f}, {-2, 0.5f, 7}, Vec3::zero()};
  auto bits = [](const Quat& q) {
    return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                   std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
  };
  for (float a : angles) {
    // One HalfTurn is built per angle and used for every axis. Its result must match the direct
    // call exactly, so code can switch between the two forms without changing any output.
    const Quat::HalfTurn turn = Quat::HalfTurn::of(a);
    // The angle is stored untouched, down to the sign of -0 and whole turns such as -720.25.
    EXPECT_EQ(std::bit_cast<uint32_t>(turn.degrees), std::bit_cast<uint32_t>(a));
    for (const Vec3& axis : axes) {
      SCOPED_TRACE(testing::Message() << a << " deg about " << axis);
      EXPECT_EQ(bits(Quat::angleAxis(turn, axis)), bits(Quat::angleAxis(a, axis)));
    }
  }
}

TEST(QuatTest, LookRotationPointsForwardAndKeepsUp) {
  struct Case {
    Vec3 forward, up, expectedForward, expectedUp;
  };
  // Forward wins over up: it is only scaled to unit length, while up is a hint that gets bent
  // until it is perpendicular. For forward (1, 0, 0) and up (0, 1, 1) nothing needs bending, only
  // scaling to (0, 0.707, 0.707).
  const Case cases[] = {
      {Vec3::forward(), Vec3::up(), Vec3::forward(), Vec3::up()},
      {Vec3::right(), Vec3::up(), Vec3::right(), Vec3::up()},
      {{0, 0, -4}, Vec3::up(), Vec3::back(), Vec3::up()},
      {{0, 1, 1}, Vec3::up(), {0, kR2, kR2}, {0, kR2, -kR2}},  // looking up tilts up backwards
      {Vec3::forward(), {1, 1, 0}, Vec3::forward(), {kR2, kR2, 0}},  // rolled
      {Vec3::right(), {0, 1, 1}, Vec3::right(), {0, kR2, kR2}},      // up is made perpendicular
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lookRotation(" << c.forward << ", " << c.up << ")");
    const Quat q = Quat::lookRotation(c.forward, c.up);
    EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
    EXPECT_TRUE(vecNear(q.forward(), c.expectedForward));
    EXPECT_TRUE(vecNear(q.up(), c.expectedUp));
    // Right is up cross forward, in that order. Swapping the operands would give left.
    EXPECT_TRUE(vecNear(q.right(), Vec3::cross(c.expectedUp, c.expectedForward)));
  }
  EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0)));
  // A zero direction can't be looked along, so the result is exactly identity and not NaN.
  EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
}

TEST(QuatTest, LookRotationRebuildsAnyRotationFromItsAxes) {
  // Yaw and roll stop short of 180, as -180 already covers that rotation.
  for (int p = -75; p <= 75; p += 25) {
    for (int y = -180; y < 180; y += 30) {
      for (int r = -180; r < 180; r += 60) {
        const Quat q = Quat::euler(float(p), float(y), float(r));
        SCOPED_TRACE(testing::Message() << "euler(" << p << ", " << y << ", " << r << ")");
        // Two perpendicular axes fix a rotation completely, so nothing may be lost on the way.
        EXPECT_TRUE(sameRotation(Quat::lookRotation(q.forward(), q.up()), q));
      }
    }
  }
}

TEST(QuatTest, LookRotationWithForwardParallelToUpStillLooksForward) {
  const Vec3 forwards[] = {Vec3::up(), Vec3::down(), {0, 3, 0}};
  for (const Vec3& f : forwards) {
    SCOPED_TRACE(testing::Message() << "forward " << f);
    // The up hint is parallel to forward and says nothing about roll. The loop therefore asks only
    // for a unit result that faces the right way with its own up perpendicular.
    const Quat q = Quat::lookRotation(f, Vec3::up());
    EXPECT_NEAR(q.length(), 1.0f, 1e-5f);
    EXPECT_TRUE(vecNear(q.forward(), f.normalized()));
    EXPECT_NEAR(Vec3::dot(q.up(), q.forward()), 0.0f, 1e-5f);
  }
  // Looking straight up is a pitch of -90: up then points backwards.
  EXPECT_TRUE(vecNear(Quat::lookRotation(Vec3::up()).up(), Vec3::back()));
}

TEST(QuatTest, FromToRotation) {
  EXPECT_TRUE(vecNear(Quat::fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::forward(),
                      Vec3::right()));
  // A zero vector has no direction to turn to, so identity is returned.
  EXPECT_EQ(Quat::fromToRotation(Vec3::up(), Vec3::zero()), Quat::identity());
  EXPECT_TRUE(sameRotation(Quat::fromToRotation({0, 0, 2}, {0, 0, 5}), Quat::identity()));
  // Opposite directions: forward -> back is a half turn of yaw, which keeps up.
  const Quat turn = Quat::fromToRotation(Vec3::forward(), Vec3::back());
  EXPECT_TRUE(vecNear(turn * Vec3::forward(), Vec3::back()));
  EXPECT_TRUE(vecNear(turn * Vec3::up(), Vec3::up()));
  // For opposite vectors any perpendicular axis gives a valid half turn, so only the end result is
  // checked here.
  EXPECT_TRUE(vecNear(Quat::fromToRotation(Vec3::up(), Vec3::down()) * Vec3::up(), Vec3::down()));
  // General pairs: maps a onto b by the smallest angle.
  const Vec3 pairs[][2] = {
      {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 1, 0}, {0.01f, -1, 0}}, {{5, 0, 0}, {1, 1, 0}}};
  // The second pair is about 179.4 degrees apart, close to the opposite case where the axis
  // becomes ill-defined. Lengths differ within the pairs because only direction should count.
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p[0] << " -> " << p[1]);
    const Quat q = Quat::fromToRotation(p[0], p[1]);
    EXPECT_TRUE(vecNear(q * p[0].normalized(), p[1].normalized()));
    // The rotation's own angle must equal the angle between the vectors, 45 degrees for the last
    // pair. A larger one would mean added twist about the target.
    EXPECT_NEAR(Quat::angle(Quat::identity(), q), Vec3::angle(p[0], p[1]), 1e-2f);
  }
}

TEST(QuatTest, SlerpAndNlerpHalfway) {
  const Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
  // At the midpoint nlerp agrees with slerp by symmetry. In between it doesn't turn at a constant
  // rate, so the quarter point is checked for slerp alone.
  EXPECT_TRUE(sameRotation(Quat::nlerp(a, b, 0.5f), Quat::euler(0, 45, 0)));
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 0.25f), Quat::euler(0, 22.5f, 0)));
  // t is clamped for slerp and nlerp, not for slerpUnclamped.
  EXPECT_TRUE(sameRotation(Quat::slerp(a, b, 2.0f), b));
  EXPECT_TRUE(sameRotation(Quat::nlerp(a, b, -1.0f), a));
  // Twice the way along a 90 degree arc is 180 degrees.
  EXPECT_TRUE(sameRotation(Quat::slerpUnclamped(a, b, 2.0f), Quat::euler(0, 180, 0)));
  // Shortest way: -b is the same rotation as b, and 170 -> -170 crosses 180.
  const Quat negB{-b.x, -b.y, -b.z, -b.w};
  // One end has to be negated when the two lie on opposite sides. Without that the blend would
  // take the long way round and miss 45 degrees.
  EXPECT_TRUE(sameRotation(Quat::slerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
  EXPECT_TRUE(sameRotation(Quat::nlerp(a, negB, 0.5f), Quat::euler(0, 45, 0)));
  // The arc runs from 170 to 190, so its middle is 180 and forward points back. Averaging the
  // angles themselves would give 0.
  const Quat wrap = Quat::slerp(Quat::euler(0, 170, 0), Quat::euler(0, -170, 0), 0.5f);
  EXPECT_TRUE(vecNear(wrap.forward(), Vec3::back(), 1e-5f));
  // Nearly equal inputs take the linear path without dividing by ~0.
  const Quat tiny = Quat::euler(0, 0.001f, 0);
  EXPECT_TRUE(sameRotation(Quat::slerp(a, tiny, 0.5f), Quat::euler(0, 0.0005f, 0), 1e-4f));
}

TEST(QuatTest, InverseAndAngle) {
  const Quat qs[] = {Quat::euler(10, 20, 30), Quat::euler(-80, 170, 5),
                     Quat::angleAxis(123, {1, 2, 3})};
  const Vec3 v{0.5f, -2, 3};
  for (const Quat& q : qs) {
    SCOPED_TRACE(testing::Message() << q);
    // Both orders must cancel, and undoing the rotation must bring a vector back as well.
    EXPECT_TRUE(sameRotation(q * Quat::inverse(q), Quat::identity()));
    EXPECT_TRUE(sameRotation(Quat::inverse(q) * q, Quat::identity()));
    EXPECT_TRUE(vecNear(Quat::inverse(q) * (q * v), v, 1e-5f));
  }
  // Inverse of a non-unit quaternion still undoes it as a rotation.
  const Quat scaled{0, 0.5f, 0, 0.5f};
  EXPECT_TRUE(
      sameRotation(scaled.normalized() * Quat::inverse(scaled).normalized(), Quat::identity()));

  EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 90, 0)), 90.0f, 1e-4f);
  // A turn of 270 one way is 90 the other, and the smaller is reported.
  EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 270, 0)), 90.0f, 1e-4f);
  const Quat q = Quat::euler(10, 20, 30);
  EXPECT_NEAR(Quat::angle(q, Quat{-q.x, -q.y, -q.z, -q.w}), 0.0f, 1e-4f);
  // Guards precision for small angles. The cosine of the 0.005 degree half angle rounds to exactly
  // 1 in a float, so an arc cosine of a float dot product would return 0.
  EXPECT_NEAR(Quat::angle(Quat::identity(), Quat::euler(0, 0.01f, 0)), 0.01f, 1e-5f);
}

TEST(QuatTest, RotateTowardsStepsAndLands) {
  const Quat from = Quat::identity(), to = Quat::euler(0, 90, 0);
  EXPECT_TRUE(sameRotation(Quat::rotateTowards(from, to, 30), Quat::euler(0, 30, 0)));
  // The limit of 120 exceeds the 90 degrees left, so the target comes back exactly. Callers can
  // then test for arrival with ==.
  EXPECT_EQ(Quat::rotateTowards(from, to, 120), to);
  // With no distance left there is nothing to divide the step by, and the target must still come
  // back intact.
  EXPECT_EQ(Quat::rotateTowards(to, to, 5), to);
}

TEST(QuatTest, EqualityIsExactAndNormalizedHandlesZero) {
  const Quat q = Quat::euler(10, 20, 30);
  EXPECT_EQ(q, q);
  // Equality compares components, so q and -q differ although they rotate alike. Use Quat::angle
  // to compare rotations.
  EXPECT_NE(q, (Quat{-q.x, -q.y, -q.z, -q.w}));
  EXPECT_EQ(Quat{}, Quat::identity());
  // Normalising zero gives identity instead of dividing by a zero length.
  EXPECT_EQ((Quat{0, 0, 0, 0}).normalized(), Quat::identity());
  EXPECT_NEAR((Quat{1, 2, 3, 4}).normalized().length(), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace racer
