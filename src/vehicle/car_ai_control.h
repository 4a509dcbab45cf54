#pragma once
// CarAiControl: the computer driver. Every physics step it steers towards a
// target object (the one the car's WaypointProgressTracker keeps ahead on the
// route), picks a wanted speed that drops when the route bends, the target is
// near or the car spins, and for a second after bumping into a car ahead, and
// turns the speed difference into throttle or brake with a slow random wander.
// Speeds are in the car's own unit (miles or kilometres per hour), as its top speed is.
//
// Scene and template files name this type "CarAIControl" (docs/type-names.md).
#include <cstdint>

#include "platform/json/enum_names.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarController;
class GameObject;
class RigidBody;

class CarAiControl : public Behaviour {
 public:
  /// Which rule lowers the wanted speed.
  enum class BrakeCondition : int32_t {
    NeverBrake = 0,                 ///< always the car's top speed
    TargetDirectionDifference = 1,  ///< the target's heading against the direction of travel, and spin
    TargetDistance = 2,             ///< the nearness of the target, and spin
  };

  float m_CautiousSpeedFactor = 0.05f;  ///< fraction of top speed wanted at full caution (0..1)
  float m_CautiousMaxAngle = 50.0f;     ///< angle at which caution is full (deg, > 0)
  float m_CautiousMaxDistance = 100.0f; ///< target distance at and beyond which caution is 0 (m, > 0)
  float m_CautiousAngularVelocityFactor = 30.0f;  ///< spin to angle (deg per rad/s, >= 0)
  float m_SteerSensitivity = 0.05f;  ///< steering per degree of target bearing (1/deg, > 0)
  float m_AccelSensitivity = 0.04f;  ///< throttle per unit of speed shortfall (>= 0)
  float m_BrakeSensitivity = 1.0f;   ///< brake per unit of speed excess (>= 0)
  float m_AccelWanderAmount = 0.1f;  ///< depth of the random throttle wander (0..1)
  float m_AccelWanderSpeed = 0.1f;   ///< rate of the random throttle wander (1/s, >= 0)
  BrakeCondition m_BrakeCondition = BrakeCondition::TargetDistance;  ///< caution rule
  bool m_Driving = false;              ///< drives only while true
  Ref<GameObject> m_Target;            ///< the object to drive towards
  bool m_StopWhenTargetReached = false;  ///< stop driving once the target is reached
  float m_ReachTargetThreshold = 2.0f;   ///< distance that counts as reaching the target (m, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_CautiousSpeedFactor", m_CautiousSpeedFactor)("m_CautiousMaxAngle", m_CautiousMaxAngle)(
        "m_CautiousMaxDistance", m_CautiousMaxDistance)("m_CautiousAngularVelocityFactor",
                                                        m_CautiousAngularVelocityFactor)(
        "m_SteerSensitivity", m_SteerSensitivity)("m_AccelSensitivity", m_AccelSensitivity)(
        "m_BrakeSensitivity", m_BrakeSensitivity)("m_AccelWanderAmount", m_AccelWanderAmount)(
        "m_AccelWanderSpeed", m_AccelWanderSpeed)("m_BrakeCondition", m_BrakeCondition)(
        "m_Driving", m_Driving)("m_Target", m_Target)("m_StopWhenTargetReached",
                                                      m_StopWhenTargetReached)(
        "m_ReachTargetThreshold", m_ReachTargetThreshold);
  }
  RACER_REFLECT()

  void onCreate() override;
  void onFixedUpdate() override;
  void onCollisionEnter(const Collision& collision) override;
  void onCollisionStay(const Collision& collision) override;

  /// Drives towards `target` from now on.
  void SetTarget(GameObject* target);

  /// This car's fixed second coordinate into the wander noise (0..1).
  float randomPerlin() const { return m_RandomPerlin; }
  /// Game time until which the contact caution lasts.
  float avoidOtherCarTime() const { return m_AvoidOtherCarTime; }
  /// Speed factor during the contact caution (0.5 behind a car, 1 ahead of it).
  float avoidOtherCarSlowdown() const { return m_AvoidOtherCarSlowdown; }

 private:
  void contactStep(const Collision& collision);

  float m_RandomPerlin = 0.0f;
  Ref<CarController> m_CarController;
  float m_AvoidOtherCarTime = 0.0f;
  float m_AvoidOtherCarSlowdown = 0.0f;
  Ref<RigidBody> m_Rigidbody;
};
RACER_ENUM_NAMES(CarAiControl::BrakeCondition, "NeverBrake", "TargetDirectionDifference",
                 "TargetDistance")

}  // namespace racer
