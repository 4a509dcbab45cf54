#include "vehicle/car_self_righting.h"

#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(CarSelfRighting)

void CarSelfRighting::onStart() {
  body_ = getComponent<RigidBody>();
}

void CarSelfRighting::onUpdate() {
  // Upright enough, or still moving (rolling over, sliding): nothing to do.
  if (transform().up().y > 0.0f || body_->velocity().length() > velocityThreshold)
    lastOkTime_ = Time::time();
  if (Time::time() > lastOkTime_ + waitTime) rightCar();
}

void CarSelfRighting::rightCar() {
  Transform& t = transform();
  // Lift it clear of the ground, then stand it on its wheels facing the way it faced.
  t.setPosition(t.position() + Vec3::up() * 1.0f);
  t.setRotation(Quat::lookRotation(t.forward(), Vec3::up()));
}

}  // namespace racer
