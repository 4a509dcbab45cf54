/*
 * Builds rotation, placement, projection and view matrices, and inverts general 4x4 ones. The
 * builders write through r(row, col) or straight into the column-major array m. A camera's lookAt
 * result takes world points to view space, where +Z is forward, and a projection then takes them
 * to clip space. Inversion and determinant share one cofactor routine.
 */
#include "platform/math/mat4.h"

#include <cmath>

namespace racer {
namespace {

// Cofactor expansion shared by inverse() and determinant(): fills inv with
// the adjugate (transposed cofactors) and returns the determinant.
float adjugate(const float* a, float* inv) {
  // Elements of a are still read after the first writes to inv, so the two arrays must not
  // overlap.
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Column 0 of a times row 0 of the adjugate gives the determinant, which reuses four cofactors
  // already computed.
  return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

Mat4 Mat4::rotate(const Quat& q) {
  // q must have unit length, as nothing here normalizes it. A quarter turn about Z, q = (0, 0,
  // 0.707, 0.707), gives zz = 1 and wz = 1, so r(0, 0) = 0 and r(1, 0) = 1: +X turns to +Y.
  const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
  const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Mat4 r = identity();
  r(0, 0) = 1.0f - (yy + zz);
  r(0, 1) = xy - wz;
  r(0, 2) = xz + wy;
  r(1, 0) = xy + wz;
  r(1, 1) = 1.0f - (xx + zz);
  r(1, 2) = yz - wx;
  r(2, 0) = xz - wy;
  r(2, 1) = yz + wx;
  r(2, 2) = 1.0f - (xx + yy);
  return r;
}

Mat4 Mat4::trs(const Vec3& pos, const Quat& rot, const Vec3& s) {
  Mat4 r = rotate(rot);
  // Scaling the first three columns equals multiplying by a scale matrix on the right, so a point
  // is scaled before it is rotated. The fourth column stays out of it, leaving pos unscaled.
  for (int i = 0; i < 3; ++i) {
    r.m[i] *= s.x;
    r.m[4 + i] *= s.y;
    r.m[8 + i] *= s.z;
  }
  r.m[12] = pos.x;
  r.m[13] = pos.y;
  r.m[14] = pos.z;
  return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  // Cotangent of half the view angle: 90 degrees gives f = 1, so a point at y = z lands on the top
  // edge. The angle and aspect must not be 0.
  const float f = 1.0f / std::tan(fovYDegrees * mathf::kDeg2Rad * 0.5f);
  const float depth = farZ - nearZ;
  Mat4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  // With nearZ = 1 and farZ = 3 these two terms are 2 and -3: z = 1 gives (2 - 3) / 1 = -1, and z
  // = 3 gives (6 - 3) / 3 = 1. Equal planes would divide by zero.
  r(2, 2) = (farZ + nearZ) / depth;
  r(2, 3) = -2.0f * farZ * nearZ / depth;
  r(3, 2) = 1.0f;  // clip w = view z (positive in front of the camera)
  return r;
}

// The bottom row stays that of the identity, so w remains 1 and depth does not shrink anything.
// With left = 0 and right = 800, x is scaled by 0.0025 and shifted by -1, which sends 0 to -1 and
// 800 to +1. Each pair of bounds must differ.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
  Mat4 r = identity();
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = 2.0f / (farZ - nearZ);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
  return r;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
  // The camera's pose is a rotation q at eye; the view matrix is its inverse:
  // rows are the camera axes, translation is -axis . eye.
  const Quat q = Quat::lookRotation(target - eye, up);
  // For an eye at (0, 0, -5) looking at the origin, f is (0, 0, 1) and v(2, 3) is 5, so the origin
  // ends up 5 units in front.
  const Vec3 r = q.right(), u = q.up(), f = q.forward();
  Mat4 v = identity();
  v(0, 0) = r.x, v(0, 1) = r.y, v(0, 2) = r.z, v(0, 3) = -Vec3::dot(r, eye);
  v(1, 0) = u.x, v(1, 1) = u.y, v(1, 2) = u.z, v(1, 3) = -Vec3::dot(u, eye);
  v(2, 0) = f.x, v(2, 1) = f.y, v(2, 2) = f.z, v(2, 3) = -Vec3::dot(f, eye);
  return v;
}

Mat4 Mat4::inverse() const {
  Mat4 inv;
  const float det = adjugate(m, inv.m);
  // Compared with exactly 0, not a tolerance, because small scales are still invertible: a uniform
  // scale of 0.001 has a determinant of only about 1e-9.
  if (det == 0.0f || !std::isfinite(det)) return Mat4{};
  const float s = 1.0f / det;
  for (float& e : inv.m) e *= s;
  return inv;
}

float Mat4::determinant() const {
  // Required because adjugate writes all 16 elements, though only its return value is used here.
  float scratch[16];
  return adjugate(m, scratch);
}

}  // namespace racer
