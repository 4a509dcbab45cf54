#pragma once
// CapsuleCollider: a cylinder with half-sphere caps along one local axis.
// The radius scales with the larger of the two other axes' scale, the height
// with the scale along the capsule's axis.
#include "platform/physics/collider.h"

namespace racer {

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  ///< before scaling (m, > 0)
  float height = 2.0f;  ///< total length including both caps (m, >= 2 * radius; less acts as a sphere)
  int direction = 1;    ///< axis of the capsule: 0 = X, 1 = Y, 2 = Z

  ColliderShapeDesc shapeDesc() const override;

  template <class V>
  void reflect(V& v) {
    reflectBase(v);
    v("radius", radius)("height", height)("direction", direction);
  }
  RACER_REFLECT()
};

}  // namespace racer
