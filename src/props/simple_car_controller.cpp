/*
 * Turns player input into motor torque, steer angle, brake torque and sideways grip on the wheel
 * colliders, then poses the visible wheels from them. onStart must run first, since onUpdate
 * rewrites the stiffness from the value stored there.
 */
#include "props/simple_car_controller.h"

#include <cmath>

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(SimpleCarController)

namespace {

float signOf(float x) { return x >= 0.0f ? 1.0f : -1.0f; }  // the sign of 0 counts as positive

}  // namespace

void SimpleCarController::onStart() {
  for (ShowcaseWheel& w : wheels)
    if (w.wheelCollider) w.defSidewaysStiffness = w.wheelCollider->sidewaysFriction.stiffness;
}

void SimpleCarController::onUpdate() {
  const Input& in = context().module<Input>();
  const float v = in.getAxis("Vertical");
  throttleInput_ = v;
  // With steeringSpeed 2 and a 0.02 s physics step, the input moves by at most 0.04 per update.
  smoothSteeringInput_ =
      mathf::moveTowards(smoothSteeringInput_, in.getAxisRaw("Horizontal"), steeringSpeed * Time::fixedDeltaTime());
  const bool handbrake = in.getKey(Key::Space);
  for (ShowcaseWheel& w : wheels) {
    WheelCollider& c = *w.wheelCollider;  // a wheel without a collider is not a car (reported by the loop)
    WheelFrictionCurve sideways = c.sidewaysFriction;
    sideways.stiffness = w.defSidewaysStiffness;
    if (w.motor) c.motorTorque = v * motorPower;
    if (w.steering) c.steerAngle = steeringAngle * smoothSteeringInput_;
    const float rpm = c.rpm();
    // Throttle -1 at 50 rpm has opposite signs and brakes; at 15 rpm it does not. The torque is
    // written on every update, so it drops back to 0 once the condition ends.
    c.brakeTorque = (signOf(v) != signOf(rpm) && std::fabs(rpm) > kCounterBrakeRpm && v != 0.0f) ? brakingTorque : 0.0f;
    if (w.handbrake && handbrake) {
      c.brakeTorque = kHandbrakeTorque;
      // Replaces the stiffness outright instead of scaling the stored one.
      sideways.stiffness = kHandbrakeStiffness;
    }
    c.sidewaysFriction = sideways;
    if (GameObject* mesh = w.wheelMesh.get()) {
      Vec3 p;
      Quat q;
      c.getWorldPose(p, q);
      mesh->transform().setPositionAndRotation(p, q);
    }
  }
}

}  // namespace racer
