#pragma once
// Unit quaternion rotations, (x, y, z, w) rotating v as q v q*.
//
// Axes: +X right, +Y up, +Z forward. Euler angles are (pitch, yaw, roll) in
// degrees, applied roll about Z first, then pitch about X, then yaw about Y.
// A positive yaw turns +Z towards +X (clockwise from above); a positive pitch
// turns +Z downwards.
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vec3.h"

namespace racer {

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  /// yaw(Y) * pitch(X) * roll(Z), all in degrees.
  static Quat euler(float pitch, float yaw, float roll);
  static Quat euler(const Vec3& pitchYawRoll) {
    return euler(pitchYawRoll.x, pitchYawRoll.y, pitchYawRoll.z);
  }
  /// (pitch, yaw, roll), each in [0, 360), such that euler(eulerAngles()) is
  /// this rotation. At straight up/down (gimbal lock) roll is reported as 0
  /// and the whole turn about the vertical goes into yaw.
  Vec3 eulerAngles() const;
  /// eulerAngles().y alone, the same value bit for bit, without working out pitch and roll.
  float yawDegrees() const;

  /// Rotation of `degrees` about axis (any length; a zero axis gives identity).
  static Quat angleAxis(float degrees, const Vec3& axis);
  /// The sine and cosine of half a turn of `degrees`, for turning by the same angle about
  /// axes that change: angleAxis(HalfTurn::of(d), axis) is angleAxis(d, axis) bit for bit.
  struct HalfTurn {
    float degrees = 0.0f;  ///< the turn these are for (deg)
    float sin = 0.0f, cos = 1.0f;
    static HalfTurn of(float degrees);
  };
  static Quat angleAxis(const HalfTurn& turn, const Vec3& axis) {
    const float len = axis.length();
    if (len == 0.0f) return identity();
    const float s = turn.sin / len;
    return {axis.x * s, axis.y * s, axis.z * s, turn.cos};
  }
  /// Angle in [0, 360] and unit axis of this rotation; identity gives 0 about +X.
  void toAngleAxis(float& degrees, Vec3& axis) const;

  /// Rotation whose +Z is `forward` and whose +Y is as close to `up` as
  /// possible. Identity for a zero forward. When forward is parallel to up the
  /// shortest turn from +Z onto forward is used.
  static Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3::up());
  /// Shortest rotation turning direction a onto direction b (identity if either is zero).
  static Quat fromToRotation(const Vec3& a, const Vec3& b);

  /// Spherical interpolation the shortest way round, t clamped to [0, 1].
  static Quat slerp(const Quat& a, const Quat& b, float t) {
    return slerpUnclamped(a, b, mathf::clamp01(t));
  }
  static Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
  /// Normalised linear interpolation the shortest way round, t clamped to [0, 1].
  /// Cheaper than slerp; the speed is not constant along the arc.
  static Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = mathf::clamp01(t);
    const float s = dot(a, b) < 0.0f ? -t : t;
    const float u = 1.0f - t;
    return Quat{u * a.x + s * b.x, u * a.y + s * b.y, u * a.z + s * b.z, u * a.w + s * b.w}
        .normalized();
  }
  /// Rotates from towards to by at most maxDegrees (lands exactly on to).
  static Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f) return to;
    const float t = maxDegrees / total;
    return t >= 1.0f ? to : slerpUnclamped(from, to, t);
  }

  /// Inverse rotation (conjugate over the squared length); identity for a zero quaternion.
  static constexpr Quat inverse(const Quat& q) {
    const float n = dot(q, q);
    if (n == 0.0f) return identity();
    const float s = 1.0f / n;
    return {-q.x * s, -q.y * s, -q.z * s, q.w * s};
  }
  static constexpr float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  /// Angle in degrees (0..180) of the rotation taking a to b.
  static float angle(const Quat& a, const Quat& b) {
    const Quat d = inverse(a) * b;
    const float v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0f * std::atan2(v, std::fabs(d.w)) * mathf::kRad2Deg;
  }

  float length() const { return std::sqrt(dot(*this, *this)); }
  /// Unit quaternion; identity when the length is (near) zero.
  Quat normalized() const {
    const float len = length();
    if (len < 1e-12f) return identity();
    const float s = 1.0f / len;
    return {x * s, y * s, z * s, w * s};
  }

  /// Composition: (a * b) applied to v rotates by b first, then by a.
  constexpr Quat operator*(const Quat& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  /// Rotates v (q v q* for a unit q).
  constexpr Vec3 operator*(const Vec3& v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = Vec3::cross(u, v) * 2.0f;
    return v + t * w + Vec3::cross(u, t);
  }
  /// Exact component comparison (q and -q are the same rotation but compare unequal).
  constexpr bool operator==(const Quat&) const = default;

  constexpr Vec3 forward() const { return *this * Vec3::forward(); }
  constexpr Vec3 right() const { return *this * Vec3::right(); }
  constexpr Vec3 up() const { return *this * Vec3::up(); }
};

}  // namespace racer
