/*
 * Derives a body's principal moments of inertia and the frame they apply in from its shapes. Mass
 * is shared out by volume, each part's inertia is rotated and shifted to the common centre of
 * mass, and the summed tensor is then diagonalized.
 */
#include "platform/physics/mass_properties.h"

#include <algorithm>
#include <cmath>

namespace racer {

float shapeVolume(const btCollisionShape& shape) {
  constexpr float kPi = 3.14159265358979f;
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      btVector3 h = box.getHalfExtentsWithMargin();
      // Half extents of 0.5, 1 and 2 give 8 * 1 = 8, the same as edges 1 * 2 * 4.
      return float(8.0 * h.x() * h.y() * h.z());
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      float r = float(static_cast<const btSphereShape&>(shape).getRadius());
      return 4.0f / 3.0f * kPi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      float r = float(c.getRadius());
      // Bullet's half height excludes the caps, so the two half spheres are added as one full
      // sphere.
      float cyl = float(2.0 * c.getHalfHeight());
      return kPi * r * r * cyl + 4.0f / 3.0f * kPi * r * r * r;
    }
    // Other shapes count as their axis-aligned box, which can exceed the real volume.
    default: {
      btVector3 lo, hi;
      shape.getAabb(btTransform::getIdentity(), lo, hi);
      btVector3 d = hi - lo;
      return float(std::max<btScalar>(d.x() * d.y() * d.z(), 0));
    }
  }
}

MassProperties computeMassProperties(const std::vector<MassPart>& parts, float mass,
                                     const btVector3& centerOfMass) {
  MassProperties out;
  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  float totalVolume = 0.0f;
  for (const MassPart& p : parts) totalVolume += std::max(p.volume, 0.0f);

  if (parts.empty()) {
    // Without parts the body acts as a solid sphere of radius 0.5: 0.4 * m * r², so mass 10 gives
    // 1.
    const btScalar i = btScalar(0.4) * mass * 0.25f;
    tensor = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
  }
  for (const MassPart& p : parts) {
    // Volumes 3 and 1 split a mass of 8 into 6 and 2. If no part has volume, equal shares avoid
    // dividing by zero.
    const float share = totalVolume > 0 ? std::max(p.volume, 0.0f) / totalVolume : 1.0f / float(parts.size());
    const btScalar m = mass * share;
    btVector3 local(0, 0, 0);
    if (m > 0) p.shape->calculateLocalInertia(m, local);
    // Own inertia turned into object axes, then moved to the centre of mass.
    const btMatrix3x3& r = p.pose.getBasis();
    btMatrix3x3 own = r.scaled(local) * r.transpose();
    const btVector3 d = p.pose.getOrigin() - centerOfMass;
    const btScalar d2 = d.length2();
    // Parallel axis term: an offset of (0, 2, 0) gives diagonal (4, 0, 4), so a 3 kg part adds 12
    // about X and Z and nothing about Y.
    btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),  //
                      -d.y() * d.x(), d2 - d.y() * d.y(), -d.y() * d.z(),  //
                      -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) tensor[row][col] += own[row][col] + m * shift[row][col];
  }

  btMatrix3x3 axes;
  // Works in place: the tensor's diagonal becomes the principal moments and axes receives the
  // rotation from that frame back to object axes.
  tensor.diagonalize(axes, btScalar(1e-6), 32);
  btVector3 moments(tensor[0][0], tensor[1][1], tensor[2][2]);
  // A flat or empty part list can leave a zero moment; Bullet would read it as infinite.
  const btScalar floor = std::max<btScalar>(btScalar(1e-6) * mass, btScalar(1e-9));
  for (int i = 0; i < 3; ++i) moments[i] = std::max(moments[i], floor);
  out.inertia = moments;
  out.bodyFrame = btTransform(axes, centerOfMass);
  return out;
}

}  // namespace racer
