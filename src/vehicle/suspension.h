#pragma once
// Suspension: on a body part that rides with a wheel (a brake calliper, an axle piece).
// Every frame the part moves by as much as the visible wheel has moved from where it was
// at start, in their parents' local axes, so it follows the wheel's travel.
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class Suspension : public Behaviour {
 public:
  Ref<GameObject> wheel;  ///< the visible wheel to follow (authored)

  template <class V>
  void reflect(V& v) {
    v("wheel", wheel);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

 private:
  Vec3 targetOriginalPosition_;  // the wheel's local position at start
  Vec3 origin_;                  // this part's local position at start
};

}  // namespace racer
