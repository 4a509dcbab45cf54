#include "vehicle/car_ai_control.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/math/mathf.h"
#include "platform/math/noise.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"
#include "vehicle/car_controller.h"

namespace racer {

void CarAiControl::onCreate() {
  m_CarController = getComponent<CarController>();
  m_RandomPerlin = engine().random().value();
  m_Rigidbody = getComponent<RigidBody>();
}

void CarAiControl::SetTarget(GameObject* target) {
  m_Target = target;
  m_Driving = true;
}

void CarAiControl::onFixedUpdate() {
  CarController& car = *m_CarController;
  GameObject* target = m_Target.get();
  if (!target || !m_Driving) {
    car.Move(0.0f, 0.0f, -1.0f, 1.0f);
    return;
  }
  RigidBody& body = *m_Rigidbody;
  const Vec3 velocity = body.velocity();
  // The wanted speed comes from the top speed, in the car's own unit: the car's speed is
  // measured in that unit too (in miles per hour a km/h car was driven at 1.6 times it).
  const float maxSpeed = car.MaxSpeed();
  const float currentSpeed = car.CurrentSpeedInCarUnit();

  Vec3 fwd = transform().forward();
  if (velocity.length() > maxSpeed * 0.1f) fwd = velocity;

  float wanted = maxSpeed;
  switch (m_BrakeCondition) {
    case BrakeCondition::NeverBrake:
      break;
    case BrakeCondition::TargetDirectionDifference: {
      const float approachAngle = Vec3::angle(target->transform().forward(), fwd);
      const float spinAngle = body.angularVelocity().length() * m_CautiousAngularVelocityFactor;
      const float caution = mathf::inverseLerp(0.0f, m_CautiousMaxAngle, std::max(spinAngle, approachAngle));
      wanted = mathf::lerp(maxSpeed, maxSpeed * m_CautiousSpeedFactor, caution);
      break;
    }
    case BrakeCondition::TargetDistance: {
      const float distance = (target->transform().position() - transform().position()).length();
      const float distanceCaution = mathf::inverseLerp(m_CautiousMaxDistance, 0.0f, distance);
      const float spinAngle = body.angularVelocity().length() * m_CautiousAngularVelocityFactor;
      const float caution =
          std::max(mathf::inverseLerp(0.0f, m_CautiousMaxAngle, spinAngle), distanceCaution);
      wanted = mathf::lerp(maxSpeed, maxSpeed * m_CautiousSpeedFactor, caution);
      break;
    }
  }

  if (Time::time() < m_AvoidOtherCarTime) wanted *= m_AvoidOtherCarSlowdown;

  const float sensitivity = wanted < currentSpeed ? m_BrakeSensitivity : m_AccelSensitivity;
  float accel = mathf::clamp(sensitivity * (wanted - currentSpeed), -1.0f, 1.0f);
  const float wander = perlinNoise(Time::time() * m_AccelWanderSpeed, m_RandomPerlin);
  accel *= (1.0f - m_AccelWanderAmount) + wander * m_AccelWanderAmount;

  const Vec3 local = transform().inverseTransformPoint(target->transform().position());
  const float bearing = std::atan2(local.x, local.z) * mathf::kRad2Deg;
  const float steer =
      mathf::clamp(bearing * m_SteerSensitivity, -1.0f, 1.0f) * mathf::sign(currentSpeed);

  car.Move(steer, accel, accel, 0.0f);

  if (m_StopWhenTargetReached && local.length() < m_ReachTargetThreshold) m_Driving = false;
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
  m_AvoidOtherCarTime = Time::time() + 1.0f;
  const Vec3 toOther = other->transform().position() - transform().position();
  m_AvoidOtherCarSlowdown = Vec3::angle(transform().forward(), toOther) < 90.0f ? 0.5f : 1.0f;
}

RACER_REFLECT_IMPL(CarAiControl)

}  // namespace racer
