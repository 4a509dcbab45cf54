/*
 * Looks the body up once in onStart, then compares the marker's local position with its centre of
 * mass every frame.
 */
#include "props/center_of_mass_changer.h"

#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(CenterOfMassChanger)

void CenterOfMassChanger::onStart() {
  for (GameObject* o = &gameObject(); o && !rigidBody_; o = o->transform().parentObject())
    rigidBody_ = Ref<RigidBody>(o->getComponent<RigidBody>());
}

void CenterOfMassChanger::onUpdate() {
  if (!target) return;
  RigidBody& body = *rigidBody_;
  const Vec3 p = transform().inverseTransformPoint(target->transform().position());
  // Compares squared lengths: 1e-10 is 0.00001 squared. An unmoved marker causes no write.
  if ((p - body.centerOfMass).sqrLength() >= 1e-10f) body.centerOfMass = p;
}

}  // namespace racer
