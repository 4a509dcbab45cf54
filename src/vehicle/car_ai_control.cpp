#include "vehicle/car_ai_control.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/noise.h"
#include "platform/math/random.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"
#include "vehicle/car_controller.h"

namespace racer {

void CarAiControl::onCreate() {
  car_ = getComponent<CarController>();
  randomPerlin_ = context().random().value();
  body_ = getComponent<RigidBody>();
}

void CarAiControl::setTarget(GameObject* target) {
  driveTarget = target;
  driving = true;
}

void CarAiControl::onFixedUpdate() {
  CarController& car = *car_;
  GameObject* target = driveTarget.get();
  if (!target || !driving) {
    car.move(0.0f, 0.0f, -1.0f, 1.0f);
    return;
  }
  RigidBody& body = *body_;
  const Vec3 velocity = body.velocity();
  // The wanted speed comes from the top speed, in the car's own unit: the car's speed is
  // measured in that unit too (in miles per hour a km/h car was driven at 1.6 times it).
  const float maxSpeed = car.maxSpeed();
  const float currentSpeed = car.currentSpeedInCarUnit();

  Vec3 fwd = transform().forward();
  if (velocity.length() > maxSpeed * 0.1f) fwd = velocity;

  float wanted = maxSpeed;
  switch (brakeCondition) {
    case BrakeCondition::NeverBrake:
      break;
    case BrakeCondition::TargetDirectionDifference: {
      const float approachAngle = Vec3::angle(target->transform().forward(), fwd);
      const float spinAngle = body.angularVelocity().length() * cautiousAngularVelocityFactor;
      const float caution =
          mathf::inverseLerp(0.0f, cautiousMaxAngle, std::max(spinAngle, approachAngle));
      wanted = mathf::lerp(maxSpeed, maxSpeed * cautiousSpeedFactor, caution);
      break;
    }
    case BrakeCondition::TargetDistance: {
      const float distance = (target->transform().position() - transform().position()).length();
      const float distanceCaution = mathf::inverseLerp(cautiousMaxDistance, 0.0f, distance);
      const float spinAngle = body.angularVelocity().length() * cautiousAngularVelocityFactor;
      const float caution =
          std::max(mathf::inverseLerp(0.0f, cautiousMaxAngle, spinAngle), distanceCaution);
      wanted = mathf::lerp(maxSpeed, maxSpeed * cautiousSpeedFactor, caution);
      break;
    }
  }

  if (Time::time() < avoidOtherCarTime_) wanted *= avoidOtherCarSlowdown_;

  const float sensitivity = wanted < currentSpeed ? brakeSensitivity : accelSensitivity;
  float accel = mathf::clamp(sensitivity * (wanted - currentSpeed), -1.0f, 1.0f);
  // Pedals eased off as a driver feels the tyres go: a tyre that spins or locks holds no
  // line, and a rear-driven car spins out of the bend. Past the slip limit the pedal comes
  // off, all the way at twice the limit: the throttle while a driven wheel spins (the car's
  // own traction control trims the torque only while the driven wheels spin together, not
  // for one unloaded inside wheel), the brake while a wheel locks.
  const float slipLimit = car.slipLimit;
  if (accel > 0.0f) {
    const float spin = car.drivenWheelSlip();
    if (spin > slipLimit) accel *= std::max(0.0f, 2.0f - spin / slipLimit);
  } else if (accel < 0.0f) {
    const float lock = -car.lockingWheelSlip();
    if (lock > slipLimit) accel *= std::max(0.0f, 2.0f - lock / slipLimit);
  }
  const float wander = perlinNoise(Time::time() * accelWanderSpeed, randomPerlin_);
  accel *= (1.0f - accelWanderAmount) + wander * accelWanderAmount;

  const Vec3 local = transform().inverseTransformPoint(target->transform().position());
  const float bearing = std::atan2(local.x, local.z) * mathf::kRad2Deg;
  const float steer =
      mathf::clamp(bearing * steerSensitivity, -1.0f, 1.0f) * mathf::sign(currentSpeed);

  car.move(steer, accel, accel, 0.0f);

  if (stopWhenTargetReached && local.length() < reachTargetThreshold) driving = false;
}

void CarAiControl::onCollisionEnter(const Collision& collision) {
  contactStep(collision);
}
void CarAiControl::onCollisionStay(const Collision& collision) {
  contactStep(collision);
}

void CarAiControl::contactStep(const Collision& collision) {
  RigidBody* other = collision.rigidbody;
  if (!other || !other->getComponent<CarAiControl>()) return;
  avoidOtherCarTime_ = Time::time() + 1.0f;
  const Vec3 toOther = other->transform().position() - transform().position();
  avoidOtherCarSlowdown_ = Vec3::angle(transform().forward(), toOther) < 90.0f ? 0.5f : 1.0f;
}

RACER_REFLECT_IMPL(CarAiControl)

}  // namespace racer
