/*
 * Records both local positions in onStart(), then has onUpdate() add the wheel's whole
 * displacement to the part's own start position, so no error builds up over frames.
 */
#include "vehicle/suspension.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/transform.h"

namespace racer {

RACER_REFLECT_IMPL(Suspension)

void Suspension::onStart() {
  targetOriginalPosition_ = wheel->transform().localPosition();
  origin_ = transform().localPosition();
}

void Suspension::onUpdate() {
  transform().setLocalPosition(origin_ +
                               (wheel->transform().localPosition() - targetOriginalPosition_));
}

}  // namespace racer
