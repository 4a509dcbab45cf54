/*
 * Describes the sphere by its kind and radius, leaving the description's other fields at their
 * defaults.
 */
#include "platform/physics/sphere_collider.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(SphereCollider)

ColliderShapeDesc SphereCollider::shapeDesc() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Sphere;
  d.radius = radius;
  return d;
}

}  // namespace racer
