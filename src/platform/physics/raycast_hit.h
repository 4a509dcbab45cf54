#pragma once
// The first surface found by PhysicsWorld::raycast / sphereCast.
#include "platform/math/vec3.h"

namespace racer {

class Collider;
class RigidBody;

struct RaycastHit {
  Collider* collider = nullptr;    ///< the collider hit
  Vec3 point;                      ///< world position of the hit (m)
  Vec3 normal;                     ///< unit surface normal at the hit, facing the caster
  float distance = 0.0f;           ///< distance from the origin along the direction (m)
  RigidBody* rigidbody = nullptr;  ///< the hit collider's attached body, or null
};

}  // namespace racer
