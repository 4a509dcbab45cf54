/*
 * Copies the inputs of one of two car controllers to the driver figure each frame, then has it
 * check the gear label. References left unset are looked up once, at the start.
 */
#include "presentation/driver_controls_link.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "presentation/driver_ik.h"
#include "props/simple_car_controller.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(DriverControlsLink)

void DriverControlsLink::onStart() {
  if (!car) car = gameObject().getComponentInParent<CarController>();
  if (!simpleCar) simpleCar = gameObject().getComponentInParent<SimpleCarController>();
  if (!driver) driver = getComponent<DriverIk>();
}

void DriverControlsLink::onUpdate() {
  DriverIk* figure = driver.get();
  if (!figure) return;
  const CarController* c = car.get();
  const SimpleCarController* simple = simpleCar.get();
  // The simple controller counts only while enabled with the other missing or off; otherwise a
  // CarController is read even when disabled.
  if (simple && simple->enabled() && !(c && c->enabled())) {
    figure->steering = simple->smoothSteeringInput();
    figure->throttle = simple->throttleInput();
  } else if (c) {
    figure->steering = c->steerInput();
    figure->throttle = c->accelInput() - c->brakeInput();
  } else {
    return;
  }
  figure->checkGearLabel();
}

}  // namespace racer
