#include "presentation/driver_controls_link.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "presentation/driver_ik.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(DriverControlsLink)

void DriverControlsLink::onStart() {
  if (!car) car = gameObject().getComponentInParent<CarController>();
  if (!driver) driver = getComponent<DriverIk>();
}

void DriverControlsLink::onUpdate() {
  DriverIk* figure = driver.get();
  const CarController* c = car.get();
  if (!figure || !c) return;
  figure->steering = c->steerInput();
  figure->throttle = c->accelInput() - c->brakeInput();
  figure->checkGearLabel();
}

}  // namespace racer
