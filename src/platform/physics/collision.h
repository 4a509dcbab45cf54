#pragma once
// What onCollisionEnter / onCollisionStay receive: the other collider of the pair
// and the contact as seen from the receiving object.
#include <vector>

#include "platform/math/vec3.h"
#include "platform/physics/collider.h"

namespace racer {

class RigidBody;
class GameObject;

struct ContactPoint {
  Vec3 point;              ///< world position of the contact (m)
  Vec3 normal;             ///< unit normal pointing from the other collider towards this object
  float separation = 0.0f; ///< distance between the surfaces (m, negative when they overlap)
};

struct Collision {
  Collider* collider = nullptr;    ///< the other collider
  RigidBody* rigidbody = nullptr;  ///< the other collider's attached body (null when static)
  /// The other side's velocity minus ours at the first contact point, taken before the
  /// solver resolved the contact (m/s). Its length is the impact speed.
  Vec3 relativeVelocity;
  std::vector<ContactPoint> contacts;

  /// The object of the other collider.
  GameObject& gameObject() const { return collider->gameObject(); }
};

}  // namespace racer
