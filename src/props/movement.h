#pragma once
// Movement: moves its object at a constant velocity along the world axes every frame (a
// blimp drifting over the park, clouds, a conveyor's parcels).
//
// Scene file: {"type": "Movement", "movementVector": [1.5, 0, 0]}
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

class Movement : public Behaviour {
 public:
  Vec3 movementVector;  ///< velocity (m/s, world axes)

  template <class V>
  void reflect(V& v) {
    v("movementVector", movementVector);
  }
  RACER_REFLECT()

  void onUpdate() override;
};

}  // namespace racer
