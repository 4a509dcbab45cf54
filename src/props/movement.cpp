/*
 * Scales the velocity by the frame time, so the drift doesn't depend on the frame rate.
 */
#include "props/movement.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(Movement)

void Movement::onUpdate() {
  transform().setPosition(transform().position() + movementVector * Time::deltaTime());
}

}  // namespace racer
