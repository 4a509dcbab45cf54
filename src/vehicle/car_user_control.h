#pragma once
// CarUserControl: the player's controls. Every physics step it reads the
// smoothed "Horizontal" and "Vertical" axes and drives the car's CarController
// with them; "Vertical" is both throttle (its positive part) and brake or
// reverse (its negative part). The player has no handbrake.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;

class CarUserControl : public Behaviour {
 public:
  void onCreate() override;
  void onFixedUpdate() override;

 private:
  Ref<CarController> car_;
};

}  // namespace racer
