/*
 * Drives a four-wheeled car: pedal and steering values become wheel torques and angles, and the
 * car's body is nudged towards the handling wanted. onStart() adds the upgrade levels to the
 * tuning values and then derives the starting torque from them, so handIn() has to come first.
 * move() is the physics path and needs onStart() to have run, while onUpdate() only refills or
 * drains the nitro. The two meet in topSpeed and fullTorqueOverAllWheels, which nitro raises for
 * as long as it runs. Torque is a feedback loop: the wheel slip read at the end of one move() sets
 * currentTorque_ for the next.
 */
#include "vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/errors.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/services/resources.h"
#include "platform/time/time.h"
#include "vehicle/wheel_effects.h"

namespace racer {

namespace {

// Turns the mph of currentSpeed() into km/h for the steering in move().
constexpr float kKphPerMph = 1.609344f;
// Gear labels, so that a move() never builds a string.
constexpr const char* kGearLabels[CarController::kGearCount] = {"1", "2", "3", "4", "5"};

}  // namespace

CarController::CarController() {
  nitroPress.eventID = EventTriggerType::PointerDown;
  nitroRelease.eventID = EventTriggerType::PointerUp;
}

// ---- Start-up ------------------------------------------------------------------------------

void CarController::onStart() {
  applyUpgrades();
  startDriveModel();
}

// Only stores the levels; applyUpgrades() reads them once from onStart(), so levels handed in
// later change nothing.
void CarController::handIn(int32_t vehicle, const CarUpgrades& levels, bool soundsOff) {
  vehicleNumber = vehicle;
  levelTopSpeed = levels.topSpeed;
  levelAcceleration = levels.acceleration;
  levelBrakePower = levels.brakePower;
  levelTireTraction = levels.tireTraction;
  levelSteerSensitivity = levels.steerSensitivity;
  audioMuted_ = soundsOff;
}

// Adds on top of the present values, so a second call would count the upgrades twice. A bonus of 5
// at level 3 raises its value by 15.
void CarController::applyUpgrades() {
  if (!playerCar) return;
  topSpeed += levelBonusTopSpeed * float(levelTopSpeed);
  fullTorqueOverAllWheels += levelBonusAcceleration * float(levelAcceleration);
  brakeTorque += levelBonusBrakePower * float(levelBrakePower);
  tractionControl += levelBonusTireTraction * float(levelTireTraction);
  steerSensitivity += levelBonusSteerSensitivity * float(levelSteerSensitivity);
  nitroAmount_ = nitroDuration;
}

void CarController::startDriveModel() {
  RigidBody& wheelBody = require(wheelColliders[0]->gameObject().getComponentInParent<RigidBody>(),
                                 "the rigid body of wheel collider 0");
  wheelBody.centerOfMass = centreOfMassOffset;
  wheelBody_ = &wheelBody;
  // Replaces whatever was set before. The handbrake input is clamped to 0..1, so its product with
  // this largest float cannot overflow.
  maxHandbrakeTorque = std::numeric_limits<float>::max();
  body_ = &require(getComponent<RigidBody>(), "the car's rigid body");
  // Traction control holds back part of the torque at the start: 2000 with tractionControl 0.6
  // begins at 800, and adjustTorque() lets it climb from there.
  currentTorque_ = fullTorqueOverAllWheels - tractionControl * fullTorqueOverAllWheels;
}

// ---- Nitro ---------------------------------------------------------------------------------

void CarController::onUpdate() {
  if (!playerCar) return;
  const float dt = Time::deltaTime();
  if (!nitroRunning) {
    if (nitroAmount_ < nitroDuration)
      nitroAmount_ = std::min(nitroAmount_ + nitroRefillRate * dt, nitroDuration);
  } else {
    // An emptied tank is set to exactly zero and ends the nitro by itself, without waiting for a
    // release.
    nitroAmount_ -= nitroSpendRate * dt;
    if (nitroAmount_ < 0.0f) {
      nitroAmount_ = 0.0f;
      stopNitro();
    }
  }
}

// Needs more than 2 units in the tank, so a nearly empty one cannot be fired in short bursts. The
// running check keeps the boosts from being added twice.
void CarController::startNitro() {
  if (nitroRunning || !(nitroAmount_ > 2.0f)) return;
  if (!audioMuted_) {
    if (GameObject* sound = Resources::instantiate(scene(), "Audio Clip - Nitro"))
      sound->setName("Audio Clip - Nitro");
  }
  if (GameObject* fx = nitroEffect.get()) fx->setActive(true);
  nitroRunning = true;
  topSpeed += nitroTopSpeed;
  fullTorqueOverAllWheels += nitroFullTorque;
}

// Takes off the same amounts startNitro() added, so nitroTopSpeed and nitroFullTorque must not
// change in between. The next move() then cuts the car back to the lower topSpeed.
void CarController::stopNitro() {
  if (!nitroRunning) return;
  if (GameObject* fx = nitroEffect.get()) fx->setActive(false);
  nitroRunning = false;
  topSpeed -= nitroTopSpeed;
  fullTorqueOverAllWheels -= nitroFullTorque;
}

// ---- Drive model ---------------------------------------------------------------------------

float CarController::currentSpeed() const {
  const RigidBody* body = body_.get();
  return body ? body->velocity().length() * kMphPerMps : 0.0f;
}

// Same unit as topSpeed, unlike currentSpeed(), which gives mph whatever speedType says. Both
// return 0 until onStart() has found the body.
float CarController::currentSpeedInCarUnit() const {
  const RigidBody* body = body_.get();
  const float unit = speedType == SpeedType::Mph ? kMphPerMps : kKphPerMps;
  return body ? body->velocity().length() * unit : 0.0f;
}

// Slots 0 and 1 are the front wheels, 2 and 3 the rear; wheelColliders must be filled in that
// order.
bool CarController::isDriven(int slot) const {
  switch (driveType) {
    case CarDriveType::FrontWheelDrive:
      return slot < 2;
    case CarDriveType::RearWheelDrive:
      return slot >= 2;
    case CarDriveType::FourWheelDrive:
      return true;
  }
  return true;
}

// Largest positive slip among the driven wheels on the ground. The search starts at 0, so a
// locking wheel, whose slip is negative, doesn't count.
float CarController::drivenWheelSlip() const {
  float slip = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (!isDriven(i)) continue;
    const WheelHit& hit = wheelColliders[i]->groundHit();
    if (hit.normal == Vec3::zero()) continue;  // in the air
    slip = std::max(slip, hit.forwardSlip);
  }
  return slip;
}

// Most negative slip over all four wheels, since the brakes act on undriven ones too: slips of
// 0.1, -0.3, -0.5 and 0 give -0.5.
float CarController::lockingWheelSlip() const {
  float slip = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const WheelHit& hit = wheelColliders[i]->groundHit();
    if (hit.normal == Vec3::zero()) continue;  // in the air
    slip = std::min(slip, hit.forwardSlip);
  }
  return slip;
}

void CarController::move(float steering, float accel, float footbrake, float handbrake) {
  // The wheel meshes hang from the car's root: its inverse rotation serves all four.
  const Transform& root = transform();
  const Quat rootInverse = Quat::inverse(root.localRotation());
  for (int i = 0; i < 4; ++i) {
    Vec3 position;
    Quat rotation;
    wheelColliders[i]->getWorldPose(position, rotation);
    wheelMeshes[i]->transform().setPositionAndRotationUnderRoot(root, rootInverse, position,
                                                                rotation);
  }

  steerInput_ = steering = mathf::clamp(steering, -1.0f, 1.0f);
  accelInput_ = accel = mathf::clamp(accel, 0.0f, 1.0f);
  // The brake comes in as -1..0 and is used as 0..1: -0.6 becomes 0.6, and a positive value means
  // no braking.
  brakeInput_ = footbrake = -mathf::clamp(footbrake, -1.0f, 0.0f);
  handbrake = mathf::clamp(handbrake, 0.0f, 1.0f);

  // Steering narrows with speed. With steerSensitivity 1 and topSpeed 160, 50 mph is about 80
  // km/h, which gives 0.5: halfway between the two steering angles.
  const float narrowing = steerSensitivity * currentSpeed() * kKphPerMph / topSpeed;
  steerAngle_ = steering * mathf::lerp(maximumSteerAngle, steerAngleAtMaxSpeed, narrowing);
  wheelColliders[0]->steerAngle = steerAngle_;
  wheelColliders[1]->steerAngle = steerAngle_;

  applySteerHelper();
  applyDrive(accel, footbrake);
  capSpeed();

  // Must follow applyDrive(), which rewrites the brake torque of all four wheels and would wipe
  // this out. For the same reason letting go needs no code here: the next move() clears it.
  if (handbrake > 0.0f) {
    const float torque = handbrake * maxHandbrakeTorque;
    wheelColliders[2]->brakeTorque = torque;
    wheelColliders[3]->brakeTorque = torque;
  }

  calculateRevs();
  gearChanging();
  refreshGearLabel();
  addDownForce();
  checkForWheelSpin();
  applyTractionControl();
}

// Turns the velocity along with the body so the car slides less. With steerHelper 0.5, a yaw going
// from 30 to 34 degrees swings the velocity by 2 degrees and leaves its length alone.
void CarController::applySteerHelper() {
  for (int i = 0; i < 4; ++i) {
    // A wheel in the air: leave the car to physics.
    if (wheelColliders[i]->groundHit().normal == Vec3::zero()) return;
  }
  const float yaw = transform().rotation().yawDegrees();
  // Skips sudden jumps in yaw, such as the wrap from 359 to 1 degree, which would otherwise fling
  // the velocity round. After a flight the difference spans the whole time in the air, as the
  // early return leaves oldRotation_ untouched.
  if (std::fabs(oldRotation_ - yaw) < 10.0f) {
    const float turn = (yaw - oldRotation_) * steerHelper;
    // Up is a unit axis: the half-turn form skips its length (same bits).
    body_->setVelocity(Quat::angleAxis(Quat::HalfTurn::of(turn), Vec3::up()) * body_->velocity());
  }
  oldRotation_ = yaw;
}

void CarController::applyDrive(float accel, float footbrake) {
  switch (driveType) {
    case CarDriveType::FourWheelDrive: {
      const float torque = accel * (currentTorque_ / 4.0f);
      for (int i = 0; i < 4; ++i) wheelColliders[i]->motorTorque = torque;
      break;
    }
    // The undriven pair gets no torque: it may still hold the reverse torque of an earlier
    // step, which would otherwise keep it driving backwards against the driven pair.
    case CarDriveType::FrontWheelDrive: {
      const float torque = accel * (currentTorque_ / 2.0f);
      wheelColliders[0]->motorTorque = wheelColliders[1]->motorTorque = torque;
      wheelColliders[2]->motorTorque = wheelColliders[3]->motorTorque = 0.0f;
      break;
    }
    case CarDriveType::RearWheelDrive: {
      const float torque = accel * (currentTorque_ / 2.0f);
      wheelColliders[2]->motorTorque = wheelColliders[3]->motorTorque = torque;
      wheelColliders[0]->motorTorque = wheelColliders[1]->motorTorque = 0.0f;
      break;
    }
  }

  // The brake pedal has two meanings: above 5 mph and moving within 50 degrees of the nose it
  // brakes, otherwise it drives backwards.
  const bool rollingForwards =
      currentSpeed() > 5.0f && Vec3::angle(transform().forward(), body_->velocity()) < 50.0f;
  for (int i = 0; i < 4; ++i) {
    WheelCollider& wheel = *wheelColliders[i];
    if (rollingForwards) {
      reversing = false;
      wheel.brakeTorque = brakeTorque * footbrake;
    } else if (footbrake > 0.0f) {
      // Reverse torque goes to all four wheels whatever the driveType, and overwrites the motor
      // torque set above, so this loop has to come after the switch.
      reversing = true;
      wheel.brakeTorque = 0.0f;
      wheel.motorTorque = -reverseTorque * footbrake;
    } else {
      // Slow or rolling back, and no brake asked for: the brakes come off. Left on from
      // braking at speed, they would hold a car that was stopped hard (by a wall) for good.
      wheel.brakeTorque = 0.0f;
    }
  }
}

void CarController::capSpeed() {
  const Vec3 velocity = body_->velocity();
  const float metresPerSecond = velocity.length();
  const float unit = speedType == SpeedType::Mph ? kMphPerMps : kKphPerMps;
  // Stored before the cap, so speed can read above topSpeed for one step.
  speed = metresPerSecond * unit;
  // Scales the velocity and keeps its direction. The length is above zero here as long as topSpeed
  // isn't negative.
  if (speed > topSpeed) body_->setVelocity(velocity / metresPerSecond * (topSpeed / unit));
}

void CarController::calculateGearFactor() {
  const float band = 1.0f / float(kGearCount);
  // Place within the gear's own fifth of topSpeed: gear 2 covers 0.4 to 0.6, so a fraction of 0.5
  // gives 0.5. The line after eases towards it, closing a tenth of the gap in a 0.02 s step.
  const float target = mathf::inverseLerp(band * float(gearNum_), band * float(gearNum_ + 1),
                                          std::fabs(currentSpeed() / topSpeed));
  gearFactor_ = mathf::lerp(gearFactor_, target, Time::deltaTime() * 5.0f);
}

// Uses the gear from the previous step, because gearChanging() runs after it. Both ends of the rev
// range rise with the gear: with a boundary of 0.8, gear 2 tops out at 0.8 + 0.2 * 0.4 = 0.88.
void CarController::calculateRevs() {
  calculateGearFactor();
  const float gearNumFactor = float(gearNum_) / float(kGearCount);
  const float revsRangeMin = unclampedLerp(0.0f, revRangeBoundary, curveFactor(gearNumFactor));
  const float revsRangeMax = unclampedLerp(revRangeBoundary, 1.0f, gearNumFactor);
  revs_ = unclampedLerp(revsRangeMin, revsRangeMax, gearFactor_);
}

void CarController::gearChanging() {
  // One gear per step, up or down, and never out of 0 .. kGearCount - 1: at or past the top
  // speed (a nitro let go, a long downhill) the speed fraction passes the last gear's band.
  const float f = std::fabs(currentSpeed() / topSpeed);
  // At half of topSpeed, gear 0 goes to 1 and then 2 over two calls, and stays there because 0.5
  // lies between 0.4 and 0.6.
  const float upGearLimit = (1.0f / float(kGearCount)) * float(gearNum_ + 1);
  const float downGearLimit = (1.0f / float(kGearCount)) * float(gearNum_);
  int32_t gear = gearNum_;
  if (f < downGearLimit)
    --gear;
  else if (f > upGearLimit)
    ++gear;
  gearNum_ = std::clamp(gear, int32_t(0), kGearCount - 1);
}

void CarController::refreshGearLabel() {
  // With none of these cases met, as when coasting in a higher gear, the old label stays. Throttle
  // is tested last and wins over R and N.
  if (brakeInput_ > 0.0f && reversing)
    gearLabel_ = "R";
  else if (gearNum_ == 0)
    gearLabel_ = "N";
  if (accelInput_ > 0.0f) gearLabel_ = kGearLabels[gearNum_];
}

// Pushes along the car's own down axis, in proportion to speed, so a standing car gets none.
void CarController::addDownForce() {
  RigidBody& body = *wheelBody_;
  body.addForce(-transform().up() * downforce * body.velocity().length(), ForceMode::Force);
}

void CarController::checkForWheelSpin() {
  for (int i = 0; i < 4; ++i) {
    const WheelHit& hit = wheelColliders[i]->groundHit();
    WheelEffects& effects = *wheelEffects[i];
    // Slip counts in both directions, so locked wheels smoke as well as spinning ones.
    if (std::fabs(hit.forwardSlip) >= slipLimit || std::fabs(hit.sidewaysSlip) >= slipLimit) {
      effects.emitTyreSmoke();
      // Only one screech starts per check, and none while another wheel screeches.
      bool anyPlaying = false;
      for (int k = 0; k < 4; ++k) anyPlaying = anyPlaying || wheelEffects[k]->playingAudio();
      if (!anyPlaying) effects.playAudio();
      continue;
    }
    if (effects.playingAudio()) effects.stopAudio();
    effects.endSkidTrail();
  }
}

// All driven wheels adjust the one shared currentTorque_, so with four-wheel drive it moves up to
// four steps per call; two slipping and two gripping wheels roughly cancel out.
void CarController::applyTractionControl() {
  for (int i = 0; i < 4; ++i) {
    if (!isDriven(i)) continue;
    adjustTorque(wheelColliders[i]->groundHit().forwardSlip);
  }
}

void CarController::adjustTorque(float forwardSlip) {
  if (forwardSlip >= slipLimit && currentTorque_ >= 0.0f) {
    currentTorque_ -= 10.0f * tractionControl;
  } else {
    // Also taken when the torque has dropped below zero, so it recovers even while the wheel
    // slips. The cap below brings the torque down again once nitro ends.
    currentTorque_ += 10.0f * tractionControl;
    if (currentTorque_ > fullTorqueOverAllWheels) currentTorque_ = fullTorqueOverAllWheels;
  }
}

RACER_REFLECT_IMPL(CarController)

}  // namespace racer
