#pragma once
// SphereCollider: a ball of `radius` centred on `center` (scaled by the largest
// axis of the object's scale).
#include "platform/physics/collider.h"

namespace racer {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  ///< before scaling (m, > 0)

  ColliderShapeDesc shapeDesc() const override;

  template <class V>
  void reflect(V& v) {
    reflectBase(v);
    v("radius", radius);
  }
  RACER_REFLECT()
};

}  // namespace racer
