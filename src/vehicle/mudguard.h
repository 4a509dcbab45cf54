#pragma once
// Mudguard: on a front mudguard. Every frame it turns from its starting orientation by
// the car's current steer angle about its own vertical axis, so it follows the front wheels.
#include "platform/math/quat.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;

class Mudguard : public Behaviour {
 public:
  Ref<CarController> carController;  ///< the car whose steer angle it follows (authored)

  template <class V>
  void reflect(V& v) {
    v("carController", carController);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

 private:
  Quat originalRotation_ = Quat::identity();  // local rotation at start
};

}  // namespace racer
