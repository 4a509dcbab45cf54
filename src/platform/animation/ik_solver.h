#pragma once
// The arithmetic of inverse kinematics, without a scene: two-bone limbs (arm, leg) and a
// look-at. The Animator turns the answers into bone rotations.
//
// A two-bone limb is three joints in world space: root (shoulder, hip), mid (elbow, knee)
// and end (wrist, ankle). The solver keeps both bone lengths, puts the end on the goal
// when it can, and bends the mid joint towards the hint: the mid joint always lies on the
// hint's side of the line from root to goal. A goal past full reach stretches the limb
// straight towards it; a goal closer than the limb can fold puts the end as near as it
// goes. Nothing here ever returns a NaN: degenerate input (a zero-length bone, a goal on
// the root, a hint along the line) falls back to the current pose's bend, then to any
// direction square to the line.
#include <cmath>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace racer {

struct TwoBoneIkResult {
  Vec3 mid;              ///< where the mid joint goes
  Vec3 end;              ///< where the end joint goes
  /// World rotations that take the bones from the given pose to the answer: the upper
  /// bone's new world rotation is upperTurn * its old one; the lower bone's is
  /// lowerTurn * upperTurn * its old one (it rides on the upper bone first).
  Quat upperTurn = Quat::identity();
  Quat lowerTurn = Quat::identity();
  bool reached = false;  ///< the end lies on the goal (within the limb's reach)
};

/// Solves a two-bone limb for `goal`, bending towards the world direction `bendHint`.
TwoBoneIkResult solveTwoBoneIk(const Vec3& root, const Vec3& mid, const Vec3& end,
                               const Vec3& goal, const Vec3& bendHint);

/// The world turn that points `forward` (a direction seen from `eye`) at `target`, with the
/// wanted direction kept within `limitDegrees` of `reference` (the body's forward) and the
/// turn scaled by `weight` (0..1). Identity for a target on the eye or a zero weight.
Quat lookAtTurn(const Vec3& eye, const Vec3& forward, const Vec3& reference, const Vec3& target,
                float limitDegrees, float weight);

/// A unit vector square to `v` (any, but always the same for the same v).
Vec3 anyPerpendicular(const Vec3& v);

/// True when every component is finite.
inline bool isFinite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool isFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace racer
