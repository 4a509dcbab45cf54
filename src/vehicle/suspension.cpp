/*
 * Start records two local positions; each update adds the wheel's displacement since then to the
 * part's own start, so rounding errors do not build up over frames.
 */
#include "vehicle/suspension.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/transform.h"

namespace racer {

RACER_REFLECT_IMPL(Suspension)

void Suspension::onStart() {
  m_TargetOriginalPosition = wheel->transform().localPosition();
  m_Origin = transform().localPosition();
}

void Suspension::onUpdate() {
  transform().setLocalPosition(m_Origin +
                               (wheel->transform().localPosition() - m_TargetOriginalPosition));
}

}  // namespace racer
