#include "platform/math/quat.h"

#include <cmath>

namespace racer {
namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;
constexpr double kRadToDegD = 180.0 / 3.14159265358979323846;

// Wraps degrees into [0, 360); -0 and values that round up to 360 become 0.
float wrapDegrees(double deg) {
  deg = std::fmod(deg, 360.0);
  if (deg < 0.0) deg += 360.0;
  float f = static_cast<float>(deg) + 0.0f;
  if (f >= 360.0f) f = 0.0f;
  return f;
}

// Quaternion from an orthonormal basis given as the columns of a rotation
// matrix (r = image of +X, u = image of +Y, f = image of +Z).
Quat fromBasis(const Vec3& r, const Vec3& u, const Vec3& f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

}  // namespace

Quat Quat::euler(float pitch, float yaw, float roll) {
  const double hp = pitch * kDegToRadD * 0.5, hy = yaw * kDegToRadD * 0.5,
               hr = roll * kDegToRadD * 0.5;
  const double sp = std::sin(hp), cp = std::cos(hp);
  const double sy = std::sin(hy), cy = std::cos(hy);
  const double sr = std::sin(hr), cr = std::cos(hr);
  // Expanded yaw(Y) * pitch(X) * roll(Z).
  return {static_cast<float>(cy * sp * cr + sy * cp * sr),
          static_cast<float>(sy * cp * cr - cy * sp * sr),
          static_cast<float>(cy * cp * sr - sy * sp * cr),
          static_cast<float>(cy * cp * cr + sy * sp * sr)};
}

namespace {

// The rotation-matrix entries eulerAngles() reads, worked out in double on the normalised
// quaternion; R = Ry * Rx * Rz, where
//   R[1][2] = -sin(pitch), R[0][2] = sin(yaw)cos(pitch), R[2][2] = cos(yaw)cos(pitch),
//   R[1][0] = cos(pitch)sin(roll), R[1][1] = cos(pitch)cos(roll).
struct EulerBasis {
  double qx, qy, qz, qw;
  double m02, m22, m10, m11, cosPitch;
};

// False for a zero quaternion.
bool eulerBasis(const Quat& q, EulerBasis& b) {
  double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (n == 0.0) return false;
  qx /= n, qy /= n, qz /= n, qw /= n;
  b.qx = qx, b.qy = qy, b.qz = qz, b.qw = qw;
  b.m02 = 2.0 * (qx * qz + qy * qw);
  b.m22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  b.m10 = 2.0 * (qx * qy + qz * qw);
  b.m11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  b.cosPitch = std::sqrt(b.m10 * b.m10 + b.m11 * b.m11);
  return true;
}

// Near straight up or down yaw and roll turn about the same axis.
bool gimbalLocked(const EulerBasis& b) {
  return !(b.cosPitch > 1e-6);
}

// Yaw in radians; at gimbal lock the whole turn about the vertical (roll = 0), from
// R[0][0] = cos(yaw), R[2][0] = -sin(yaw).
double yawRadians(const EulerBasis& b) {
  if (!gimbalLocked(b)) return std::atan2(b.m02, b.m22);
  const double m00 = 1.0 - 2.0 * (b.qy * b.qy + b.qz * b.qz);
  const double m20 = 2.0 * (b.qx * b.qz - b.qy * b.qw);
  return std::atan2(-m20, m00);
}

}  // namespace

Vec3 Quat::eulerAngles() const {
  EulerBasis b;
  if (!eulerBasis(*this, b)) return Vec3::zero();
  const double m12 = 2.0 * (b.qy * b.qz - b.qx * b.qw);
  const double pitch = std::atan2(-m12, b.cosPitch);
  const double yaw = yawRadians(b);
  const double roll = gimbalLocked(b) ? 0.0 : std::atan2(b.m10, b.m11);
  return {wrapDegrees(pitch * kRadToDegD), wrapDegrees(yaw * kRadToDegD),
          wrapDegrees(roll * kRadToDegD)};
}

float Quat::yawDegrees() const {
  EulerBasis b;
  if (!eulerBasis(*this, b)) return 0.0f;
  return wrapDegrees(yawRadians(b) * kRadToDegD);
}

Quat Quat::angleAxis(float degrees, const Vec3& axis) {
  const float len = axis.length();
  if (len == 0.0f) return identity();
  const double half = degrees * kDegToRadD * 0.5;
  const float s = static_cast<float>(std::sin(half)) / len;
  return {axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half))};
}

Quat::HalfTurn Quat::HalfTurn::of(float degrees) {
  const double half = degrees * kDegToRadD * 0.5;
  return {degrees, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))};
}

void Quat::toAngleAxis(float& degrees, Vec3& axis) const {
  const Quat q = normalized();
  const float v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  if (v < 1e-7f) {
    degrees = 0.0f;
    axis = Vec3::right();
    return;
  }
  degrees = 2.0f * std::atan2(v, q.w) * mathf::kRad2Deg;
  axis = Vec3{q.x / v, q.y / v, q.z / v};
}

Quat Quat::lookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return identity();
  Vec3 r = Vec3::cross(up, f);
  const float rLen = r.length();
  if (rLen < 1e-6f) return fromToRotation(Vec3::forward(), f);
  r = r / rLen;
  const Vec3 u = Vec3::cross(f, r);
  return fromBasis(r, u, f);
}

Quat Quat::fromToRotation(const Vec3& a, const Vec3& b) {
  const Vec3 na = a.normalized(), nb = b.normalized();
  if (na == Vec3::zero() || nb == Vec3::zero()) return identity();
  // The half-way vector h gives the rotation directly: (a x h, a . h) is
  // (axis sin(theta/2), cos(theta/2)) and is already unit length.
  Vec3 h = na + nb;
  const float hLen = h.length();
  if (hLen < 1e-6f) {
    // Opposite directions: half a turn about an axis perpendicular to a,
    // preferring world up so that forward -> back is a plain 180 yaw.
    Vec3 axis = Vec3::up() - na * na.y;
    if (axis.sqrLength() < 1e-6f) axis = Vec3::right() - na * na.x;
    axis.normalize();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  h = h / hLen;
  const Vec3 c = Vec3::cross(na, h);
  return Quat{c.x, c.y, c.z, Vec3::dot(na, h)}.normalized();
}

Quat Quat::slerpUnclamped(const Quat& a, const Quat& b, float t) {
  float cosTheta = dot(a, b);
  Quat to = b;
  if (cosTheta < 0.0f) {  // go the short way round
    cosTheta = -cosTheta;
    to = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa, wb;
  if (cosTheta > 0.9995f) {
    // Nearly the same rotation: linear blend is exact enough and avoids 0/0.
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(cosTheta);
    const float invSin = 1.0f / std::sin(theta);
    wa = std::sin((1.0f - t) * theta) * invSin;
    wb = std::sin(t * theta) * invSin;
  }
  return Quat{wa * a.x + wb * to.x, wa * a.y + wb * to.y, wa * a.z + wb * to.z,
              wa * a.w + wb * to.w}
      .normalized();
}

}  // namespace racer
