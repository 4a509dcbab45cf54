#include "vehicle/car_controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/saved_keys.h"
#include "platform/core/errors.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/services/resources.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/wheel_effects.h"

namespace racer {

namespace {

constexpr float kKphPerMph = 1.609344f;
// Gear labels, so that refreshing the dashboard never builds a string.
constexpr const char* kGearLabels[CarController::kGearCount] = {"1", "2", "3", "4", "5"};

template <class T>
T& requireNamed(Scene& scene, const char* objectName, const char* what) {
  GameObject& object = require(scene.find(objectName), what);
  return require(object.getComponent<T>(), what);
}

}  // namespace

CarController::CarController() {
  nitroPress.eventID = EventTriggerType::PointerDown;
  nitroRelease.eventID = EventTriggerType::PointerUp;
}

// ---- Start-up ------------------------------------------------------------------------------

void CarController::onStart() {
  startTuningAndDashboard();
  startDriveModel();
}

void CarController::startTuningAndDashboard() {
  Scene& s = scene();
  if (playerCar) {
    ProgressStore& store = context().store();
    audioMuted_ = store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff;
    if (GameObject* lobbyImage = s.find("Lobby Loading Image")) lobbyImage->setActive(false);
    vehicleNumber = store.getInt(keys::kVehicleNumber, 0);
    levelTopSpeed = store.getInt(keys::carTopSpeedLevel(vehicleNumber), 0);
    levelAcceleration = store.getInt(keys::carTorqueLevel(vehicleNumber), 0);
    levelBrakePower = store.getInt(keys::carBrakeLevel(vehicleNumber), 0);
    levelTireTraction = store.getInt(keys::carTireTractionLevel(vehicleNumber), 0);
    levelSteerSensitivity = store.getInt(keys::carSteerSensitivityLevel(vehicleNumber), 0);

    topSpeed += levelBonusTopSpeed * float(levelTopSpeed);
    fullTorqueOverAllWheels += levelBonusAcceleration * float(levelAcceleration);
    brakeTorque += levelBonusBrakePower * float(levelBrakePower);
    tractionControl += levelBonusTireTraction * float(levelTireTraction);
    steerSensitivity += levelBonusSteerSensitivity * float(levelSteerSensitivity);

    if (s.find("Car Input")) {
      auto& trigger =
          requireNamed<EventTrigger>(s, "Nitro Button", "the \"Nitro Button\" event trigger");
      // The entries carry their authored bindings; the car adds its own handlers so that a
      // press and a release always reach this car's nitro.
      EventTrigger::Entry on = nitroPress;
      EventTrigger::Entry off = nitroRelease;
      // A car built in code has no authored bindings: press and release still reach its nitro.
      Ref<CarController> self(this);
      if (on.callback.empty())
        on.nativeCallbacks.push_back([self] {
          if (CarController* car = self.get()) car->startNitro();
        });
      if (off.callback.empty())
        off.nativeCallbacks.push_back([self] {
          if (CarController* car = self.get()) car->stopNitro();
        });
      trigger.triggers.push_back(std::move(on));
      trigger.triggers.push_back(std::move(off));
    }
    nitroSlider_ = &requireNamed<Slider>(s, "Nitro Slider", "the \"Nitro Slider\" slider");
    nitroAmount_ = nitroDuration;
  }

  if (autoFindDistanceMetricText) {
    distanceMetricText_ = &requireNamed<Text>(s, "MPH Text", "the \"MPH Text\" label");
    distanceMetricText_->text = speedType == SpeedType::Mph ? "MPH" : "KPH";
  }
  if (autoFindSpeedText)
    speedText_ = &requireNamed<Text>(s, "Speed Text", "the \"Speed Text\" label");
  if (autoFindGearText) gearText_ = &requireNamed<Text>(s, "Gear Text", "the \"Gear Text\" label");
  if (autoFindRpmSlider)
    rpmSlider_ = &requireNamed<Slider>(s, "RPM Slider", "the \"RPM Slider\" slider");
}

void CarController::startDriveModel() {
  RigidBody& wheelBody = require(wheelColliders[0]->gameObject().getComponentInParent<RigidBody>(),
                                 "the rigid body of wheel collider 0");
  wheelBody.centerOfMass = centreOfMassOffset;
  wheelBody_ = &wheelBody;
  maxHandbrakeTorque = std::numeric_limits<float>::max();
  body_ = &require(getComponent<RigidBody>(), "the car's rigid body");
  currentTorque_ = fullTorqueOverAllWheels - tractionControl * fullTorqueOverAllWheels;
}

// ---- Nitro ---------------------------------------------------------------------------------

void CarController::onUpdate() {
  if (!playerCar) return;
  if (Input* input = context().findModule<Input>()) {
    if (input->getKeyDown(Key::N)) startNitro();
    if (input->getKeyUp(Key::N)) stopNitro();
  }
  const float dt = Time::deltaTime();
  nitroSlider_->setValue(nitroAmount_);
  if (!nitroRunning) {
    if (nitroAmount_ < nitroDuration)
      nitroAmount_ = std::min(nitroAmount_ + nitroRefillRate * dt, nitroDuration);
  } else {
    nitroAmount_ -= nitroSpendRate * dt;
    if (nitroAmount_ < 0.0f) {
      nitroAmount_ = 0.0f;
      stopNitro();
    }
  }
}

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

float CarController::currentSpeedInCarUnit() const {
  const RigidBody* body = body_.get();
  const float unit = speedType == SpeedType::Mph ? kMphPerMps : kKphPerMps;
  return body ? body->velocity().length() * unit : 0.0f;
}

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

  steering = mathf::clamp(steering, -1.0f, 1.0f);
  accelInput_ = accel = mathf::clamp(accel, 0.0f, 1.0f);
  brakeInput_ = footbrake = -mathf::clamp(footbrake, -1.0f, 0.0f);
  handbrake = mathf::clamp(handbrake, 0.0f, 1.0f);

  const float narrowing = steerSensitivity * currentSpeed() * kKphPerMph / topSpeed;
  steerAngle_ = steering * mathf::lerp(maximumSteerAngle, steerAngleAtMaxSpeed, narrowing);
  wheelColliders[0]->steerAngle = steerAngle_;
  wheelColliders[1]->steerAngle = steerAngle_;

  applySteerHelper();
  applyDrive(accel, footbrake);
  capSpeed();

  if (handbrake > 0.0f) {
    const float torque = handbrake * maxHandbrakeTorque;
    wheelColliders[2]->brakeTorque = torque;
    wheelColliders[3]->brakeTorque = torque;
  }

  calculateRevs();
  gearChanging();
  refreshGearText();
  addDownForce();
  checkForWheelSpin();
  applyTractionControl();
}

void CarController::applySteerHelper() {
  for (int i = 0; i < 4; ++i) {
    // A wheel in the air: leave the car to physics.
    if (wheelColliders[i]->groundHit().normal == Vec3::zero()) return;
  }
  const float yaw = transform().rotation().yawDegrees();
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

  const bool rollingForwards =
      currentSpeed() > 5.0f && Vec3::angle(transform().forward(), body_->velocity()) < 50.0f;
  for (int i = 0; i < 4; ++i) {
    WheelCollider& wheel = *wheelColliders[i];
    if (rollingForwards) {
      reversing = false;
      wheel.brakeTorque = brakeTorque * footbrake;
    } else if (footbrake > 0.0f) {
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
  speed = metresPerSecond * unit;
  if (Text* label = speedText_.get()) label->text = speedLabel();
  if (speed > topSpeed) body_->setVelocity(velocity / metresPerSecond * (topSpeed / unit));
}

const std::string& CarController::speedLabel() {
  // The label shows whole units: the text is only made again when that number changes.
  const double rounded = std::round(double(speed));
  if (!speedLabelValid_ || !std::isfinite(rounded) || rounded != speedLabelValue_) {
    speedLabel_ = formatF0(speed);
    speedLabelValue_ = rounded;
    speedLabelValid_ = std::isfinite(rounded);
  }
  return speedLabel_;
}

void CarController::calculateGearFactor() {
  const float band = 1.0f / float(kGearCount);
  const float target = mathf::inverseLerp(band * float(gearNum_), band * float(gearNum_ + 1),
                                          std::fabs(currentSpeed() / topSpeed));
  gearFactor_ = mathf::lerp(gearFactor_, target, Time::deltaTime() * 5.0f);
  if (Slider* bar = rpmSlider_.get()) {
    if (speedType == SpeedType::Kph && gearNum_ == 3)
      bar->setValue(0.9f - gearFactor_);
    else
      bar->setValue(gearFactor_);
  }
}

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
  const float upGearLimit = (1.0f / float(kGearCount)) * float(gearNum_ + 1);
  const float downGearLimit = (1.0f / float(kGearCount)) * float(gearNum_);
  int32_t gear = gearNum_;
  if (f < downGearLimit)
    --gear;
  else if (f > upGearLimit)
    ++gear;
  gearNum_ = std::clamp(gear, int32_t(0), kGearCount - 1);
}

void CarController::refreshGearText() {
  Text* label = gearText_.get();
  if (!label) return;
  if (brakeInput_ > 0.0f && reversing)
    label->text = "R";
  else if (gearNum_ == 0)
    label->text = "N";
  if (accelInput_ > 0.0f) label->text = kGearLabels[gearNum_];
}

void CarController::addDownForce() {
  RigidBody& body = *wheelBody_;
  body.addForce(-transform().up() * downforce * body.velocity().length(), ForceMode::Force);
}

void CarController::checkForWheelSpin() {
  for (int i = 0; i < 4; ++i) {
    const WheelHit& hit = wheelColliders[i]->groundHit();
    WheelEffects& effects = *wheelEffects[i];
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
    currentTorque_ += 10.0f * tractionControl;
    if (currentTorque_ > fullTorqueOverAllWheels) currentTorque_ = fullTorqueOverAllWheels;
  }
}

RACER_REFLECT_IMPL(CarController)

}  // namespace racer
