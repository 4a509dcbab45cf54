#include "vehicle/skid_trail.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace racer {

RACER_REFLECT_IMPL(SkidTrail)

void SkidTrail::onStart() {
  // A routine's first step runs in the frame after this one.
  startRoutine([this] {
    const Transform* parent = transform().parent();
    if (parent && !parent->parent() && !scheduled_) {
      // Detached: scheduling again every frame would only add later deadlines, and the
      // earliest one wins, so once is enough.
      scheduled_ = true;
      scene().destroy(gameObject(), m_PersistTime);
    }
    return RoutineStep::Continue;
  });
}

}  // namespace racer
