#pragma once
// ColliderShapeDesc: the shape a collider asks for, in its own units before the
// object's scale. The physics world compares it every step to notice edits.
#include <cstdint>

#include "platform/math/vec3.h"

namespace racer {

struct ColliderShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vec3 size;              ///< box edge lengths (m)
  float radius = 0.0f;    ///< sphere / capsule radius (m)
  float height = 0.0f;    ///< capsule total height, caps included (m)
  int direction = 1;      ///< capsule axis: 0 = X, 1 = Y, 2 = Z
  uint64_t revision = 0;  ///< mesh data revision (bumped by MeshCollider::setMesh)

  bool operator==(const ColliderShapeDesc&) const = default;
};

}  // namespace racer
