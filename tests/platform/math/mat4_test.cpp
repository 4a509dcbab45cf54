/*
 * Pins down the matrix conventions: column-major storage, column vectors, +Z as forward in view
 * space, and a clip depth from -1 at the near plane to 1 at the far plane. Rotation matrices are
 * checked against the quaternions they come from, and composed matrices against hand-traced
 * points. Products, inverses and camera matrices are then checked against each other, so a changed
 * convention tends to fail in several tests at once.
 */
#include "platform/math/mat4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math_test_util.h"

namespace racer {
namespace {

using test::matNear;
using test::vecNear;

TEST(Mat4Test, ColumnMajorLayout) {
  const Mat4 t = Mat4::translate({1, 2, 3});
  // Element (row, col) lives at m[col * 4 + row], so the translation in column 3 fills m[12] to
  // m[14].
  EXPECT_EQ(t.m[12], 1.0f);
  EXPECT_EQ(t.m[13], 2.0f);
  EXPECT_EQ(t.m[14], 3.0f);
  EXPECT_EQ(t(0, 3), 1.0f);
  EXPECT_EQ(t(2, 3), 3.0f);
  EXPECT_EQ(t(3, 3), 1.0f);
  EXPECT_EQ(t.transpose()(3, 0), 1.0f);
  EXPECT_EQ(t.transpose().transpose(), t);
  Mat4 z;
  z(1, 2) = 5.0f;
  EXPECT_EQ(z.m[2 * 4 + 1], 5.0f);
  // A default matrix is all zeros, not identity.
  EXPECT_EQ(Mat4{}.m[0], 0.0f);
}

TEST(Mat4Test, RotateMatchesQuaternionRotation) {
  const Quat qs[] = {Quat::euler(0, 90, 0), Quat::euler(30, 0, 0), Quat::euler(12, -70, 33)};
  const Vec3 probes[] = {Vec3::forward(), Vec3::up(), {1, -2, 0.5f}};
  // Without translation or projection, multiplyVector and multiplyPoint must agree with each other
  // as well as with the quaternion.
  for (const Quat& q : qs) {
    const Mat4 r = Mat4::rotate(q);
    for (const Vec3& p : probes) {
      SCOPED_TRACE(testing::Message() << q << " * " << p);
      EXPECT_TRUE(vecNear(r.multiplyVector(p), q * p));
      EXPECT_TRUE(vecNear(r.multiplyPoint(p), q * p));
    }
  }
  EXPECT_TRUE(
      vecNear(Mat4::rotate(Quat::euler(0, 90, 0)).multiplyVector(Vec3::forward()), Vec3::right()));
}

TEST(Mat4Test, TrsScalesThenRotatesThenTranslates) {
  const Vec3 pos{10, 0, -5}, scale{2, 3, 4};
  const Quat rot = Quat::euler(0, 90, 0);
  const Mat4 m = Mat4::trs(pos, rot, scale);
  EXPECT_TRUE(matNear(m, Mat4::translate(pos) * Mat4::rotate(rot) * Mat4::scale(scale)));
  // forward scaled by 4 -> (0,0,4), yawed -> (4,0,0), moved -> (14,0,-5).
  EXPECT_TRUE(vecNear(m.multiplyPoint3x4(Vec3::forward()), {14, 0, -5}));
  EXPECT_TRUE(vecNear(m.multiplyPoint(Vec3::forward()), {14, 0, -5}));
  EXPECT_TRUE(vecNear(m.multiplyVector(Vec3::forward()), {4, 0, 0}));  // no translation
  // Up is scaled by 3 and lies on the yaw axis, so the rotation leaves it alone: (0, 3, 0) plus
  // the position gives (10, 3, -5).
  EXPECT_TRUE(vecNear(m.multiplyPoint3x4(Vec3::up()), {10, 3, -5}));
}

TEST(Mat4Test, InverseRoundTrips) {
  // Covers rigid, unevenly scaled, perspective, orthographic and view matrices, so a shortcut that
  // only works for rigid transforms would fail.
  const Mat4 mats[] = {
      Mat4::identity(),
      Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {1, 1, 1}),
      Mat4::trs({-40, 5, 300}, Quat::euler(-60, 135, 10), {0.5f, 2, 3}),
      Mat4::perspective(60, 16.0f / 9.0f, 0.3f, 1000),
      Mat4::orthographic(-4, 4, -3, 3, 0.1f, 50),
      Mat4::lookAt({3, 4, -10}, {0, 1, 0}),
  };
  for (const Mat4& m : mats) {
    SCOPED_TRACE(testing::Message() << m);
    const Mat4 inv = m.inverse();
    // Both orders are checked. The tolerance is ten times the default to leave room for rounding
    // with translations of 300 and a far plane of 1000.
    EXPECT_TRUE(matNear(m * inv, Mat4::identity(), 1e-4f));
    EXPECT_TRUE(matNear(inv * m, Mat4::identity(), 1e-4f));
  }
  const Mat4 m = Mat4::trs({5, -1, 2}, Quat::euler(0, 45, 0), {2, 2, 2});
  const Vec3 p{1, 2, 3};
  EXPECT_TRUE(vecNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4(p)), p, 1e-5f));
  // The determinant of a pure scale is the product of its factors: 2 * 3 * 4 = 24.
  EXPECT_NEAR(Mat4::scale({2, 3, 4}).determinant(), 24.0f, 1e-5f);
}

TEST(Mat4Test, SingularInverseIsZero) {
  // Flattening y makes the determinant 0. The result is then exactly the zero matrix rather than
  // infinities or NaNs, so callers can test for it.
  EXPECT_EQ(Mat4::scale({1, 0, 1}).inverse(), Mat4{});
  EXPECT_EQ(Mat4{}.inverse(), Mat4{});
}

TEST(Mat4Test, PerspectiveMapsNearAndFarToClipRange) {
  const float fov = 60, aspect = 2, nearZ = 0.5f, farZ = 200;
  const Mat4 p = Mat4::perspective(fov, aspect, nearZ, farZ);
  // The field of view is vertical and split evenly about the axis, so the top edge lies at height
  // tan(30 degrees) times the depth.
  const float t = std::tan(30.0f * mathf::kDeg2Rad);
  struct Case {
    Vec3 view, ndc;
  };
  const Case cases[] = {
      {{0, 0, nearZ}, {0, 0, -1}},
      {{0, 0, farZ}, {0, 0, 1}},
      {{0, t * 10, 10}, {0, 1, 0}},             // top edge of the field of view
      {{-aspect * t * 10, 0, 10}, {-1, 0, 0}},  // left edge, widened by aspect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view);
    const Vec3 ndc = p.multiplyPoint(c.view);
    EXPECT_TRUE(vecNear({ndc.x, ndc.y, 0}, {c.ndc.x, c.ndc.y, 0}, 1e-5f));
    // An expected z of 0 marks a case where depth isn't checked. Depth is not linear: a point 10
    // units away lands near 0.9, not in the middle.
    if (c.ndc.z != 0) {
      EXPECT_NEAR(ndc.z, c.ndc.z, 1e-5f);
    }
  }
  // Depth grows with distance; clip w is the view depth.
  EXPECT_LT(p.multiplyPoint({0, 0, 1}).z, p.multiplyPoint({0, 0, 2}).z);
  // multiplyPoint divides by this w, which is what makes distant things smaller.
  EXPECT_FLOAT_EQ((p * Vec4{0, 0, 7, 1}).w, 7.0f);
}

TEST(Mat4Test, OrthographicMapsBoxToCube) {
  const Mat4 o = Mat4::orthographic(-4, 8, -1, 5, 1, 11);
  EXPECT_TRUE(vecNear(o.multiplyPoint({-4, -1, 1}), {-1, -1, -1}));
  EXPECT_TRUE(vecNear(o.multiplyPoint({8, 5, 11}), {1, 1, 1}));
  // The centre of the box, ((-4 + 8) / 2, (-1 + 5) / 2, (1 + 11) / 2) = (2, 2, 6), maps to the
  // origin.
  EXPECT_TRUE(vecNear(o.multiplyPoint({2, 2, 6}), {0, 0, 0}));
}

TEST(Mat4Test, LookAtPutsTargetStraightAhead) {
  // Camera behind the origin looking along +Z: a pure translation.
  EXPECT_TRUE(matNear(Mat4::lookAt({0, 0, -10}, Vec3::zero()), Mat4::translate({0, 0, 10})));
  // Camera on +X looking back at the origin: world +Z is on its right.
  const Mat4 v = Mat4::lookAt({10, 0, 0}, Vec3::zero());
  // The target is 10 units away, so it lands on the view's +Z axis at depth 10.
  EXPECT_TRUE(vecNear(v.multiplyPoint(Vec3::zero()), {0, 0, 10}));
  EXPECT_TRUE(vecNear(v.multiplyPoint({0, 1, 0}), {0, 1, 10}));
  EXPECT_TRUE(vecNear(v.multiplyPoint({0, 0, 1}), {1, 0, 10}));
  // It is the inverse of the camera's pose.
  const Vec3 eye{3, 4, -10}, target{2, 1, 3};
  // The scale is one, as a view matrix only moves and turns.
  const Mat4 pose = Mat4::trs(eye, Quat::lookRotation(target - eye), Vec3::one());
  EXPECT_TRUE(matNear(Mat4::lookAt(eye, target), pose.inverse(), 1e-5f));
  // Looking straight down does not produce NaNs.
  const Mat4 down = Mat4::lookAt({0, 10, 0}, Vec3::zero());
  // Here the view direction is parallel to the usual up vector, so their cross product is zero and
  // can't supply a right axis. vecNear fails on NaN, so this also checks that a substitute was
  // found.
  EXPECT_TRUE(vecNear(down.multiplyPoint(Vec3::zero()), {0, 0, 10}, 1e-5f));
}

TEST(Mat4Test, ProductAppliesRightOperandFirst) {
  const Mat4 t = Mat4::translate({5, 0, 0});
  const Mat4 r = Mat4::rotate(Quat::euler(0, 90, 0));
  // Rotate then translate: forward -> right -> (6, 0, 0).
  EXPECT_TRUE(vecNear((t * r).multiplyPoint(Vec3::forward()), {6, 0, 0}));
  // Translate then rotate: forward -> (5, 0, 1) -> (1, 0, -5).
  EXPECT_TRUE(vecNear((r * t).multiplyPoint(Vec3::forward()), {1, 0, -5}));
  EXPECT_EQ(Mat4::identity() * t, t);
}

}  // namespace
}  // namespace racer
