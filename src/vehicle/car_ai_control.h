#pragma once
// CarAiControl: the computer driver. Every physics step it steers towards a
// target object (the one the car's WaypointProgressTracker keeps ahead on the
// route), picks a wanted speed that drops when the route bends, the target is
// near or the car spins, and for a second after bumping into a car ahead, and
// turns the speed difference into throttle or brake with a slow random wander. It
// eases the throttle while a driven wheel spins and the brake while a wheel locks.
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

  float cautiousSpeedFactor = 0.05f;  ///< fraction of top speed wanted at full caution (0..1)
  float cautiousMaxAngle = 50.0f;     ///< angle at which caution is full (deg, > 0)
  float cautiousMaxDistance =
      100.0f;  ///< target distance at and beyond which caution is 0 (m, > 0)
  float cautiousAngularVelocityFactor = 30.0f;  ///< spin to angle (deg per rad/s, >= 0)
  float steerSensitivity = 0.05f;  ///< steering per degree of target bearing (1/deg, > 0)
  float accelSensitivity = 0.04f;  ///< throttle per unit of speed shortfall (>= 0)
  float brakeSensitivity = 1.0f;   ///< brake per unit of speed excess (>= 0)
  float accelWanderAmount = 0.1f;  ///< depth of the random throttle wander (0..1)
  float accelWanderSpeed = 0.1f;   ///< rate of the random throttle wander (1/s, >= 0)
  BrakeCondition brakeCondition = BrakeCondition::TargetDistance;  ///< caution rule
  bool driving = false;                                            ///< drives only while true
  Ref<GameObject> driveTarget;                                     ///< the object to drive towards
  bool stopWhenTargetReached = false;  ///< stop driving once the target is reached
  float reachTargetThreshold = 2.0f;   ///< distance that counts as reaching the target (m, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_CautiousSpeedFactor", cautiousSpeedFactor)("m_CautiousMaxAngle", cautiousMaxAngle)(
        "m_CautiousMaxDistance", cautiousMaxDistance)("m_CautiousAngularVelocityFactor",
                                                      cautiousAngularVelocityFactor)(
        "m_SteerSensitivity", steerSensitivity)("m_AccelSensitivity", accelSensitivity)(
        "m_BrakeSensitivity", brakeSensitivity)("m_AccelWanderAmount", accelWanderAmount)(
        "m_AccelWanderSpeed", accelWanderSpeed)("m_BrakeCondition", brakeCondition)(
        "m_Driving", driving)("m_Target", driveTarget)(
        "m_StopWhenTargetReached", stopWhenTargetReached)("m_ReachTargetThreshold",
                                                          reachTargetThreshold);
  }
  RACER_REFLECT()

  void onCreate() override;
  void onFixedUpdate() override;
  void onCollisionEnter(const Collision& collision) override;
  void onCollisionStay(const Collision& collision) override;

  /// Drives towards `target` from now on.
  void setTarget(GameObject* target);

  /// This car's fixed second coordinate into the wander noise (0..1).
  float randomPerlin() const { return randomPerlin_; }
  /// Game time until which the contact caution lasts.
  float avoidOtherCarTime() const { return avoidOtherCarTime_; }
  /// Speed factor during the contact caution (0.5 behind a car, 1 ahead of it).
  float avoidOtherCarSlowdown() const { return avoidOtherCarSlowdown_; }

 private:
  void contactStep(const Collision& collision);

  float randomPerlin_ = 0.0f;
  Ref<CarController> car_;
  float avoidOtherCarTime_ = 0.0f;
  float avoidOtherCarSlowdown_ = 0.0f;
  Ref<RigidBody> body_;
};
RACER_ENUM_NAMES(CarAiControl::BrakeCondition, "NeverBrake", "TargetDirectionDifference",
                 "TargetDistance")

}  // namespace racer
