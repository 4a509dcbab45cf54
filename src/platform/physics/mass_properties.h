#pragma once
// Mass properties of a compound body: the mass is shared among the parts by
// volume (uniform density), and the inertia tensor about the given centre of
// mass is diagonalised into principal moments and axes. Internal to physics.
#include <vector>

#include "platform/physics/physics_internal.h"

namespace racer {

struct MassPart {
  const btCollisionShape* shape = nullptr;
  btTransform pose = btTransform::getIdentity();  ///< in object space (unscaled m)
  float volume = 0.0f;                            ///< m³
};

struct MassProperties {
  btTransform bodyFrame = btTransform::getIdentity();  ///< principal frame at the centre of mass
  btVector3 inertia{0, 0, 0};                          ///< principal moments (kg·m²)
};

/// `mass` > 0 (kg); `centerOfMass` in object space. A body without parts gets the inertia
/// of a 0.5 m ball.
MassProperties computeMassProperties(const std::vector<MassPart>& parts, float mass,
                                     const btVector3& centerOfMass);

/// Volume of a built shape (m³; boxes, spheres, capsules exactly, hulls by their box).
float shapeVolume(const btCollisionShape& shape);

}  // namespace racer
