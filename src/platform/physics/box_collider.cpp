/*
 * Describes the collider as a Box shape carrying its edge lengths, with no scale applied.
 */
#include "platform/physics/box_collider.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(BoxCollider)

ColliderShapeDesc BoxCollider::shapeDesc() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Box;
  d.size = size;
  return d;
}

}  // namespace racer
