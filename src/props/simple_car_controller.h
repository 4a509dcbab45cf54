#pragma once
// SimpleCarController: a minimal car on wheel colliders for the showcase. "Vertical" drives
// the motor wheels, "Horizontal" steers through a smoothed input (changing by at most
// SteeringSpeed × the physics step per frame), pushing against the direction a wheel turns
// (faster than 20 rpm) brakes it with BrakingTorque, and Space holds the handbrake wheels
// with 1000 N·m and grips them sideways at 0.7 of their stiffness, each frame starting again
// from the stiffness they had at start. A wheel's optional `wheelMesh` follows its collider.
//
// Scene file: {"type": "SimpleCarController", "MotorPower": 900, "SteeringAngle": 30,
//              "BrakingTorque": 3000, "SteeringSpeed": 2,
//              "Wheels": [{"wheelCollider": {"ref": 5}, "Steering": true, "Motor": false,
//                          "Handbrake": false, "wheelMesh": {"ref": 9}}, ...]}
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class WheelCollider;

/// One wheel of a SimpleCarController.
struct ShowcaseWheel {
  Ref<WheelCollider> wheelCollider;  ///< the physics wheel
  bool steering = false;             ///< steered wheel
  bool motor = false;                ///< driven wheel
  bool handbrake = false;            ///< braked by the handbrake
  float defSidewaysStiffness = 1.0f; ///< the collider's sideways stiffness at start (set at start)
  Ref<GameObject> wheelMesh;         ///< the visible wheel, posed like the collider (may be unset)

  template <class V>
  void reflect(V& v) {
    v("wheelCollider", wheelCollider)("Steering", steering)("Motor", motor)("Handbrake", handbrake)(
        "DefSidewaysStiffness", defSidewaysStiffness)("wheelMesh", wheelMesh);
  }
};

class SimpleCarController : public Behaviour {
 public:
  static constexpr float kHandbrakeTorque = 1000.0f;    ///< N·m
  static constexpr float kHandbrakeStiffness = 0.7f;    ///< sideways stiffness while held
  static constexpr float kCounterBrakeRpm = 20.0f;      ///< counter-braking above this

  std::vector<ShowcaseWheel> wheels;  ///< the car's wheels
  float motorPower = 900.0f;          ///< motor torque at full throttle (N·m)
  float steeringAngle = 30.0f;        ///< steer angle at full lock (degrees)
  float brakingTorque = 3000.0f;      ///< counter-brake torque (N·m)
  float steeringSpeed = 2.0f;         ///< how fast the smoothed steering may change (per second)

  template <class V>
  void reflect(V& v) {
    v("Wheels", wheels)("MotorPower", motorPower)("SteeringAngle", steeringAngle)("BrakingTorque", brakingTorque)(
        "SteeringSpeed", steeringSpeed);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  float smoothSteeringInput() const { return smoothSteeringInput_; }
  /// The "Vertical" input the motor was last driven with (-1..1).
  float throttleInput() const { return throttleInput_; }

 private:
  float smoothSteeringInput_ = 0.0f;
  float throttleInput_ = 0.0f;
};

}  // namespace racer
