#pragma once
// FollowTarget: an overhead follower. Before its first frame it leaves its parent (keeping
// its world pose) and, with `autoTargetPlayer`, takes the scene object named "Player" as
// its target (by name, not by tag; a scene without one gives one warning and the follower
// stays where it is). After the frame updates it sits at the target's position + `offset`
// and looks at the target's origin, world up as up: with the default offset 7.5 m above it,
// looking straight down (screen up along world +Z).
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class FollowTarget : public Behaviour {
 public:
  bool autoTargetPlayer = false;  ///< find the target by the name "Player" before the first frame
  Ref<GameObject> target;         ///< the followed object
  Vec3 offset{0.0f, 7.5f, 0.0f};  ///< position relative to the target (m, world axes)

  void onStart() override;
  void onLateUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("autoTargetPlayer", autoTargetPlayer)("target", target)("offset", offset);
  }
  RACER_REFLECT()
};

}  // namespace racer
