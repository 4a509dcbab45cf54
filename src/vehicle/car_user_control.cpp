/*
 * Finds the car's controller once at creation, then passes it fresh axis values each physics step.
 */
#include "vehicle/car_user_control.h"

#include "platform/core/errors.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene_context.h"
#include "vehicle/car_controller.h"

namespace racer {

void CarUserControl::onCreate() {
  car_ = getComponent<CarController>();
}

void CarUserControl::onFixedUpdate() {
  Input& input = require(context().findModule<Input>(), "the input module");
  const float h = input.getAxis("Horizontal");
  const float v = input.getAxis("Vertical");
  // move() clamps accel to 0..1 and footbrake to -1..0, so v = 0.6 is throttle only and v = -0.6
  // footbrake only.
  car_->move(h, v, v, 0.0f);
}

}  // namespace racer
