/*
 * Packs the capsule's unscaled fields into a plain description, leaving the unused members at
 * their defaults so equal capsules compare equal.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(CapsuleCollider)

ColliderShapeDesc CapsuleCollider::shapeDesc() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Capsule;
  d.radius = radius;
  d.height = height;
  d.direction = direction;
  return d;
}

}  // namespace racer
