#include "platform/animation/ik_solver.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

namespace {

constexpr float kTiny = 1e-6f;

/// v / |v|, or `fallback` when v is (near) zero.
Vec3 unitOr(const Vec3& v, const Vec3& fallback) {
  const float len = v.length();
  return len > kTiny ? v / len : fallback;
}

/// The part of v square to the unit direction d.
Vec3 across(const Vec3& v, const Vec3& d) { return v - d * Vec3::dot(v, d); }

/// Signed angle (degrees) from a to b about the unit axis, both square to it.
float signedAngle(const Vec3& a, const Vec3& b, const Vec3& axis) {
  return std::atan2(Vec3::dot(Vec3::cross(a, b), axis), Vec3::dot(a, b)) * mathf::kRad2Deg;
}

/// The shortest turn from a to b followed by a twist about b's direction that brings the
/// turned `normal` onto `wantedNormal` (when both are defined), so a hinge keeps its plane.
Quat turnKeepingPlane(const Vec3& a, const Vec3& b, const Vec3& normal, const Vec3& wantedNormal) {
  const Quat swing = Quat::fromToRotation(a, b);
  const Vec3 axis = unitOr(b, Vec3::zero());
  if (axis == Vec3::zero()) return swing;
  const Vec3 n0 = across(swing * normal, axis);
  const Vec3 n1 = across(wantedNormal, axis);
  if (n0.length() < kTiny || n1.length() < kTiny) return swing;
  return Quat::angleAxis(signedAngle(n0, n1, axis), axis) * swing;
}

}  // namespace

Vec3 anyPerpendicular(const Vec3& v) {
  const Vec3 d = unitOr(v, Vec3::forward());
  const Vec3 helper = std::fabs(d.y) < 0.9f ? Vec3::up() : Vec3::right();
  return unitOr(Vec3::cross(d, helper), Vec3::right());
}

TwoBoneIkResult solveTwoBoneIk(const Vec3& root, const Vec3& mid, const Vec3& end,
                               const Vec3& goal, const Vec3& bendHint) {
  TwoBoneIkResult out;
  out.mid = mid;
  out.end = end;
  const float upper = (mid - root).length();
  const float lower = (end - mid).length();
  if (!(upper > kTiny) || !(lower > kTiny) || !isFinite(root) || !isFinite(mid) ||
      !isFinite(end) || !isFinite(goal))
    return out;

  // The line from the root towards the goal (the current reach when the goal is on the root).
  const Vec3 toGoal = goal - root;
  const float distance = toGoal.length();
  const Vec3 along = unitOr(toGoal, unitOr(end - root, unitOr(mid - root, Vec3::forward())));

  // The bend: the hint square to the line, else the current elbow's side, else any side.
  Vec3 hint = isFinite(bendHint) ? across(bendHint, along) : Vec3::zero();
  if (hint.length() < kTiny * std::max(1.0f, bendHint.length())) hint = across(mid - root, along);
  const Vec3 bend = unitOr(hint, anyPerpendicular(along));

  const float reach = upper + lower;
  const float fold = std::fabs(upper - lower);
  const float d = mathf::clamp(distance, std::max(fold, reach * 1e-4f), reach);
  out.reached = distance <= reach * (1.0f + 1e-5f) && distance >= fold * (1.0f - 1e-5f);
  // Law of cosines at the root.
  const float cosRoot =
      mathf::clamp((upper * upper + d * d - lower * lower) / (2.0f * upper * d), -1.0f, 1.0f);
  const float sinRoot = std::sqrt(std::max(0.0f, 1.0f - cosRoot * cosRoot));
  out.mid = root + along * (upper * cosRoot) + bend * (upper * sinRoot);
  out.end = root + along * d;

  // Rotations: the upper bone swings onto its new direction and twists so the limb's bend
  // plane is the new one; the lower bone then hinges onto the end.
  const Vec3 oldNormal = Vec3::cross(mid - root, end - mid);
  const Vec3 newNormal = Vec3::cross(out.mid - root, out.end - out.mid);
  out.upperTurn = turnKeepingPlane(mid - root, out.mid - root, oldNormal, newNormal);
  out.lowerTurn = Quat::fromToRotation(out.upperTurn * (end - mid), out.end - out.mid);
  return out;
}

Quat lookAtTurn(const Vec3& eye, const Vec3& forward, const Vec3& reference, const Vec3& target,
                float limitDegrees, float weight) {
  weight = mathf::clamp01(weight);
  if (!(weight > 0.0f) || !isFinite(eye) || !isFinite(target) || !isFinite(forward) ||
      !isFinite(reference))
    return Quat::identity();
  const Vec3 f = unitOr(forward, Vec3::zero());
  const Vec3 toTarget = unitOr(target - eye, Vec3::zero());
  if (f == Vec3::zero() || toTarget == Vec3::zero()) return Quat::identity();
  Vec3 wanted = toTarget;
  const Vec3 ref = unitOr(reference, f);
  const float off = std::acos(mathf::clamp(Vec3::dot(ref, toTarget), -1.0f, 1.0f)) * mathf::kRad2Deg;
  const float limit = std::max(0.0f, limitDegrees);
  if (off > limit) {
    // Keep the wanted direction on the cone's edge, on the target's side.
    const Quat full = Quat::fromToRotation(ref, toTarget);
    wanted = Quat::slerp(Quat::identity(), full, off > 0.0f ? limit / off : 0.0f) * ref;
  }
  return Quat::slerp(Quat::identity(), Quat::fromToRotation(f, wanted), weight);
}

}  // namespace racer
