#pragma once
// CarDashboard: the player's dashboard on the race HUD and the nitro control, bound to one
// car. The race set-up adds it to the player's car.
//
// At start it finds the read-outs the car asks for by name ("Speed Text", "Gear Text",
// "RPM Slider" and the unit label "MPH Text"; see CarController::autoFind*) and, for a
// player's car, the "Nitro Slider" bar; a missing one stops the dashboard with a message
// naming it (the car still drives). With touch controls ("Car Input") it appends the car's
// nitro press and release entries to the "Nitro Button" trigger; it hides the "Lobby Loading
// Image". Every frame the N key starts (down) and stops (up) nitro, and the read-outs show
// the car's outputs: its speed in whole units, its gear label, the rev bar (which runs
// backwards in the fourth gear of a KPH car) and the nitro tank.
//
// Other views of the same figures (the cockpit's dot-matrix display, the driver's hand on
// the gear lever) read the labels or CarController::gearLabel() directly.
//
// Scene file: {"type": "CarDashboard"} (the car is the CarController on the same object).
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;
class Slider;
class Text;

class CarDashboard : public Behaviour {
 public:
  Ref<CarController> car;  ///< the car shown; the CarController on this object when unset

  template <class V>
  void reflect(V& v) {
    v("car", car);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;

  /// Shows the car's speed, gear and revs on the read-outs now (done every frame).
  void refresh();

  /// The text for `speed` in whole units (made again only when that number changes).
  const std::string& speedLabel(float speed);

 private:
  Ref<Slider> nitroSlider_;
  Ref<Text> speedText_;
  Ref<Text> gearText_;
  Ref<Slider> rpmSlider_;
  bool started_ = false;
  std::string speedLabel_;  // formatF0 of the whole number speedLabelValue_
  double speedLabelValue_ = 0.0;
  bool speedLabelValid_ = false;
};

}  // namespace racer
