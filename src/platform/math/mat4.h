#pragma once
// 4x4 matrix, column-major like OpenGL: element (row, col) is m[col * 4 + row],
// so m can be handed to glUniformMatrix4fv without transposing.
// Points are column vectors: (a * b) * p applies b first.
#include <cassert>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

namespace racer {

struct Mat4 {
  float m[16] = {};  ///< column-major; a default Mat4 is all zeros

  static constexpr Mat4 identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }
  static constexpr Mat4 translate(const Vec3& t) {
    return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1}};
  }
  static constexpr Mat4 scale(const Vec3& s) {
    return {{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}};
  }
  static Mat4 rotate(const Quat& q);
  /// translate(pos) * rotate(rot) * scale(scale).
  static Mat4 trs(const Vec3& pos, const Quat& rot, const Vec3& scale);
  /// Projection for our view space (+X right, +Y up, looking down +Z) into
  /// OpenGL clip space: z = nearZ maps to NDC -1 and z = farZ to +1.
  /// fovYDegrees is the full vertical field of view; aspect = width / height.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  /// Box [left, right] x [bottom, top] x [nearZ, farZ] of view space onto the
  /// NDC cube, nearZ -> -1 and farZ -> +1.
  static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ,
                           float farZ);
  /// World-to-view matrix of a camera at eye looking at target (our +Z-forward
  /// view space), with +Y as close to up as possible.
  static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3::up());

  constexpr float& operator()(int row, int col) {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  constexpr float operator()(int row, int col) const {
    assert(row >= 0 && row < 4 && col >= 0 && col < 4);
    return m[col * 4 + row];
  }
  constexpr Vec4 column(int col) const {
    return {m[col * 4], m[col * 4 + 1], m[col * 4 + 2], m[col * 4 + 3]};
  }
  constexpr Vec4 row(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }

  constexpr Mat4 operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c) {
      for (int i = 0; i < 4; ++i) {
        r.m[c * 4 + i] = m[i] * b.m[c * 4] + m[4 + i] * b.m[c * 4 + 1] + m[8 + i] * b.m[c * 4 + 2] +
                         m[12 + i] * b.m[c * 4 + 3];
      }
    }
    return r;
  }
  constexpr Vec4 operator*(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
  }
  /// Full transform of point p, divided by the resulting w (when w is not 0).
  constexpr Vec3 multiplyPoint(const Vec3& p) const {
    const Vec4 r = *this * Vec4{p.x, p.y, p.z, 1.0f};
    if (r.w == 0.0f) return r.xyz();
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
  }
  /// Affine transform of point p (ignores the bottom row; fast path for TRS matrices).
  constexpr Vec3 multiplyPoint3x4(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  /// Transforms direction v by the upper 3x3 (no translation).
  constexpr Vec3 multiplyVector(const Vec3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }

  /// General inverse; all zeros when the matrix is singular.
  Mat4 inverse() const;
  constexpr Mat4 transpose() const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < 4; ++i) r.m[i * 4 + c] = m[c * 4 + i];
    return r;
  }
  float determinant() const;

  /// Exact element comparison.
  constexpr bool operator==(const Mat4&) const = default;
};

}  // namespace racer
