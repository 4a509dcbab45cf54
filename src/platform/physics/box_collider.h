#pragma once
// BoxCollider: a box of edge lengths `size` centred on `center`.
#include "platform/physics/collider.h"

namespace racer {

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();  ///< edge lengths before scaling (m, each > 0)

  ColliderShapeDesc shapeDesc() const override;

  template <class V>
  void reflect(V& v) {
    reflectBase(v);
    v("size", size);
  }
  RACER_REFLECT()
};

}  // namespace racer
