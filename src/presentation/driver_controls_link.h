#pragma once
// DriverControlsLink: feeds the driver figure (DriverIk, on the same object) from the car it
// sits in. Every frame it hands over the steering and throttle that last drove the car (so
// the hands follow whoever drives: the player, or the computer after the finish) and lets
// the figure look at the dashboard's gear label, which starts a shift gesture whenever the
// label's text changes.
//
// The car is driven by its CarController, or, where that is switched off and a
// SimpleCarController drives the wheel colliders (the showcase), by that one: the figure then
// takes its smoothed steering (the angle the front wheels are turned to) and its throttle.
//
// Scene file: {"type": "DriverControlsLink"} (the car is the CarController above it).
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;
class DriverIk;
class SimpleCarController;

class DriverControlsLink : public Behaviour {
 public:
  Ref<CarController> car;  ///< the car driven; the nearest CarController above when unset
  /// The showcase's drive, used while `car` is missing or switched off; the nearest
  /// SimpleCarController above when unset.
  Ref<SimpleCarController> simpleCar;
  Ref<DriverIk> driver;    ///< the figure fed; the DriverIk on this object when unset

  template <class V>
  void reflect(V& v) {
    v("car", car)("simpleCar", simpleCar)("driver", driver);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;
};

}  // namespace racer
