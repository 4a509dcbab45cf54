/*
 * Detaches its object at the start, then places it beside a target and turns it to face that
 * target after each frame's updates, so movement made in those updates is included.
 */
#include "presentation/follow_target.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(FollowTarget)

void FollowTarget::onStart() {
  transform().setParent(nullptr, true);
  if (!autoTargetPlayer) return;
  // Replaces a target set in the scene, even when the search finds nothing.
  target = Ref<GameObject>(scene().find("Player"));
  if (!target)
    Log::warning("scene", "FollowTarget on '" + gameObject().name() + "': there is no object named 'Player' to follow");
}

void FollowTarget::onLateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  const Vec3 at = t->transform().position();
  transform().setPosition(at + offset);
  transform().lookAt(at);
}

}  // namespace racer
