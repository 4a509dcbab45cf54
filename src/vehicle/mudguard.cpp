#include "vehicle/mudguard.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/transform.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(Mudguard)

void Mudguard::onStart() {
  originalRotation_ = transform().localRotation();
}

void Mudguard::onUpdate() {
  // Start rotation times the yaw: the turn is about the part's own up axis.
  transform().setLocalRotation(originalRotation_ *
                               Quat::euler(0.0f, carController->currentSteerAngle(), 0.0f));
}

}  // namespace racer
