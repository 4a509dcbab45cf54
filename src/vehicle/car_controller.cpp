#include "vehicle/car_controller.h"

#include <cmath>
#include <limits>

#include "data/saved_keys.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/services/resources.h"
#include "platform/time/time.h"
#include "platform/ui/number_format.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/wheel_effects.h"

namespace racer {

namespace {

constexpr float kKphPerMph = 1.609344f;
// Gear labels, so that refreshing the dashboard never builds a string.
constexpr const char* kGearLabels[CarController::NoOfGears] = {"1", "2", "3", "4", "5"};

template <class T>
T& requireNamed(Scene& scene, const char* objectName, const char* what) {
  GameObject& object = require(scene.find(objectName), what);
  return require(object.getComponent<T>(), what);
}

}  // namespace

CarController::CarController() {
  nitroON.eventID = EventTriggerType::PointerDown;
  nitroOFF.eventID = EventTriggerType::PointerUp;
}

// ---- Start-up ------------------------------------------------------------------------------

void CarController::onStart() {
  startTuningAndDashboard();
  startDriveModel();
}

void CarController::startTuningAndDashboard() {
  Scene& s = scene();
  if (playerCar) {
    ProgressStore& store = engine().store();
    isAudioMuted = store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff;
    if (GameObject* lobbyImage = s.find("Lobby Loading Image")) lobbyImage->setActive(false);
    vehicleNumber = store.getInt(keys::kVehicleNumber, 0);
    levelTopSpeed = store.getInt(keys::carTopSpeedLevel(vehicleNumber), 0);
    levelAcceleration = store.getInt(keys::carTorqueLevel(vehicleNumber), 0);
    levelBrakePower = store.getInt(keys::carBrakeLevel(vehicleNumber), 0);
    levelTireTraction = store.getInt(keys::carTireTractionLevel(vehicleNumber), 0);
    levelSteerSensitivity = store.getInt(keys::carSteerSensitivityLevel(vehicleNumber), 0);

    m_Topspeed += levelBonusTopSpeed * float(levelTopSpeed);
    m_FullTorqueOverAllWheels += levelBonusAcceleration * float(levelAcceleration);
    m_BrakeTorque += levelBonusBrakePower * float(levelBrakePower);
    m_TractionControl += levelBonusTireTraction * float(levelTireTraction);
    m_SteerSensitivity += levelBonusSteerSensitivity * float(levelSteerSensitivity);

    if (s.find("Car Input")) {
      auto& trigger =
          requireNamed<EventTrigger>(s, "Nitro Button", "the \"Nitro Button\" event trigger");
      // The entries carry their authored bindings; the car adds its own handlers so that a
      // press and a release always reach this car's nitro.
      EventTrigger::Entry on = nitroON;
      EventTrigger::Entry off = nitroOFF;
      // A car built in code has no authored bindings: press and release still reach its nitro.
      Ref<CarController> self(this);
      if (on.callback.empty())
        on.nativeCallbacks.push_back([self] {
          if (CarController* car = self.get()) car->NitroOn();
        });
      if (off.callback.empty())
        off.nativeCallbacks.push_back([self] {
          if (CarController* car = self.get()) car->NitroOff();
        });
      trigger.triggers.push_back(std::move(on));
      trigger.triggers.push_back(std::move(off));
    }
    nitroSlider = &requireNamed<Slider>(s, "Nitro Slider", "the \"Nitro Slider\" slider");
    nitroAmount = nitroDuration;
  }

  if (autoFindDistanceMetricText) {
    distanceMetricText = &requireNamed<Text>(s, "MPH Text", "the \"MPH Text\" label");
    distanceMetricText->text = m_SpeedType == SpeedType::MPH ? "MPH" : "KPH";
  }
  if (autoFindSpeedText)
    speedText = &requireNamed<Text>(s, "Speed Text", "the \"Speed Text\" label");
  if (autoFindGearText) gearText = &requireNamed<Text>(s, "Gear Text", "the \"Gear Text\" label");
  if (autoFindRPMSlider)
    RPMSlider = &requireNamed<Slider>(s, "RPM Slider", "the \"RPM Slider\" slider");
}

void CarController::startDriveModel() {
  RigidBody& wheelBody =
      require(m_WheelColliders[0]->gameObject().getComponentInParent<RigidBody>(),
              "the rigid body of wheel collider 0");
  wheelBody.centerOfMass = m_CentreOfMassOffset;
  wheelBody_ = &wheelBody;
  m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
  m_Rigidbody = &require(getComponent<RigidBody>(), "the car's rigid body");
  m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

// ---- Nitro ---------------------------------------------------------------------------------

void CarController::onUpdate() {
  if (!playerCar) return;
  if (Input* input = engine().findModule<Input>()) {
    if (input->getKeyDown(Key::N)) NitroOn();
    if (input->getKeyUp(Key::N)) NitroOff();
  }
  const float dt = Time::deltaTime();
  nitroSlider->setValue(nitroAmount);
  if (!nitroOn) {
    if (nitroAmount < nitroDuration)
      nitroAmount = std::min(nitroAmount + nitroRefillRate * dt, nitroDuration);
  } else {
    nitroAmount -= nitroSpendRate * dt;
    if (nitroAmount < 0.0f) {
      nitroAmount = 0.0f;
      NitroOff();
    }
  }
}

void CarController::NitroOn() {
  if (nitroOn || !(nitroAmount > 2.0f)) return;
  if (!isAudioMuted) {
    if (GameObject* sound = Resources::instantiate(scene(), "Audio Clip - Nitro"))
      sound->setName("Audio Clip - Nitro");
  }
  if (GameObject* fx = nitroFX.get()) fx->setActive(true);
  nitroOn = true;
  m_Topspeed += nitroTopSpeed;
  m_FullTorqueOverAllWheels += nitroFullTorque;
}

void CarController::NitroOff() {
  if (!nitroOn) return;
  if (GameObject* fx = nitroFX.get()) fx->setActive(false);
  nitroOn = false;
  m_Topspeed -= nitroTopSpeed;
  m_FullTorqueOverAllWheels -= nitroFullTorque;
}

// ---- Drive model ---------------------------------------------------------------------------

float CarController::CurrentSpeed() const {
  const RigidBody* body = m_Rigidbody.get();
  return body ? body->velocity().length() * kMphPerMps : 0.0f;
}

float CarController::CurrentSpeedInCarUnit() const {
  const RigidBody* body = m_Rigidbody.get();
  const float unit = m_SpeedType == SpeedType::MPH ? kMphPerMps : kKphPerMps;
  return body ? body->velocity().length() * unit : 0.0f;
}

bool CarController::isDriven(int slot) const {
  switch (m_CarDriveType) {
    case CarDriveType::FrontWheelDrive:
      return slot < 2;
    case CarDriveType::RearWheelDrive:
      return slot >= 2;
    case CarDriveType::FourWheelDrive:
      return true;
  }
  return true;
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake) {
  // The wheel meshes hang from the car's root: its inverse rotation serves all four.
  const Transform& root = transform();
  const Quat rootInverse = Quat::inverse(root.localRotation());
  for (int i = 0; i < 4; ++i) {
    Vec3 position;
    Quat rotation;
    m_WheelColliders[i]->getWorldPose(position, rotation);
    m_WheelMeshes[i]->transform().setPositionAndRotationUnderRoot(root, rootInverse, position,
                                                                  rotation);
  }

  steering = mathf::clamp(steering, -1.0f, 1.0f);
  accelInput_ = accel = mathf::clamp(accel, 0.0f, 1.0f);
  brakeInput_ = footbrake = -mathf::clamp(footbrake, -1.0f, 0.0f);
  handbrake = mathf::clamp(handbrake, 0.0f, 1.0f);

  const float narrowing = m_SteerSensitivity * CurrentSpeed() * kKphPerMph / m_Topspeed;
  m_SteerAngle = steering * mathf::lerp(m_MaximumSteerAngle, m_SteerAngleAtMaxSpeed, narrowing);
  m_WheelColliders[0]->steerAngle = m_SteerAngle;
  m_WheelColliders[1]->steerAngle = m_SteerAngle;

  steerHelper();
  applyDrive(accel, footbrake);
  capSpeed();

  if (handbrake > 0.0f) {
    const float torque = handbrake * m_MaxHandbrakeTorque;
    m_WheelColliders[2]->brakeTorque = torque;
    m_WheelColliders[3]->brakeTorque = torque;
  }

  calculateRevs();
  gearChanging();
  refreshGearText();
  addDownForce();
  checkForWheelSpin();
  tractionControl();
}

void CarController::steerHelper() {
  for (int i = 0; i < 4; ++i) {
    // A wheel in the air: leave the car to physics.
    if (m_WheelColliders[i]->groundHit().normal == Vec3::zero()) return;
  }
  const float yaw = transform().rotation().yawDegrees();
  if (std::fabs(m_OldRotation - yaw) < 10.0f) {
    const float turn = (yaw - m_OldRotation) * m_SteerHelper;
    // Up is a unit axis: the half-turn form skips its length (same bits).
    m_Rigidbody->setVelocity(Quat::angleAxis(Quat::HalfTurn::of(turn), Vec3::up()) *
                             m_Rigidbody->velocity());
  }
  m_OldRotation = yaw;
}

void CarController::applyDrive(float accel, float footbrake) {
  switch (m_CarDriveType) {
    case CarDriveType::FourWheelDrive: {
      const float torque = accel * (m_CurrentTorque / 4.0f);
      for (int i = 0; i < 4; ++i) m_WheelColliders[i]->motorTorque = torque;
      break;
    }
    // The undriven pair gets no torque: it may still hold the reverse torque of an earlier
    // step, which would otherwise keep it driving backwards against the driven pair.
    case CarDriveType::FrontWheelDrive: {
      const float torque = accel * (m_CurrentTorque / 2.0f);
      m_WheelColliders[0]->motorTorque = m_WheelColliders[1]->motorTorque = torque;
      m_WheelColliders[2]->motorTorque = m_WheelColliders[3]->motorTorque = 0.0f;
      break;
    }
    case CarDriveType::RearWheelDrive: {
      const float torque = accel * (m_CurrentTorque / 2.0f);
      m_WheelColliders[2]->motorTorque = m_WheelColliders[3]->motorTorque = torque;
      m_WheelColliders[0]->motorTorque = m_WheelColliders[1]->motorTorque = 0.0f;
      break;
    }
  }

  const bool rollingForwards =
      CurrentSpeed() > 5.0f && Vec3::angle(transform().forward(), m_Rigidbody->velocity()) < 50.0f;
  for (int i = 0; i < 4; ++i) {
    WheelCollider& wheel = *m_WheelColliders[i];
    if (rollingForwards) {
      reversing = false;
      wheel.brakeTorque = m_BrakeTorque * footbrake;
    } else if (footbrake > 0.0f) {
      reversing = true;
      wheel.brakeTorque = 0.0f;
      wheel.motorTorque = -m_ReverseTorque * footbrake;
    } else {
      // Slow or rolling back, and no brake asked for: the brakes come off. Left on from
      // braking at speed, they would hold a car that was stopped hard (by a wall) for good.
      wheel.brakeTorque = 0.0f;
    }
  }
}

void CarController::capSpeed() {
  const Vec3 velocity = m_Rigidbody->velocity();
  const float metresPerSecond = velocity.length();
  const float unit = m_SpeedType == SpeedType::MPH ? kMphPerMps : kKphPerMps;
  speed = metresPerSecond * unit;
  if (Text* label = speedText.get()) label->text = speedLabel();
  if (speed > m_Topspeed)
    m_Rigidbody->setVelocity(velocity / metresPerSecond * (m_Topspeed / unit));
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
  const float band = 1.0f / float(NoOfGears);
  const float target = mathf::inverseLerp(band * float(m_GearNum), band * float(m_GearNum + 1),
                                          std::fabs(CurrentSpeed() / m_Topspeed));
  m_GearFactor = mathf::lerp(m_GearFactor, target, Time::deltaTime() * 5.0f);
  if (Slider* bar = RPMSlider.get()) {
    if (m_SpeedType == SpeedType::KPH && m_GearNum == 3)
      bar->setValue(0.9f - m_GearFactor);
    else
      bar->setValue(m_GearFactor);
  }
}

void CarController::calculateRevs() {
  calculateGearFactor();
  const float gearNumFactor = float(m_GearNum) / float(NoOfGears);
  const float revsRangeMin = ULerp(0.0f, m_RevRangeBoundary, CurveFactor(gearNumFactor));
  const float revsRangeMax = ULerp(m_RevRangeBoundary, 1.0f, gearNumFactor);
  revs_ = ULerp(revsRangeMin, revsRangeMax, m_GearFactor);
}

void CarController::gearChanging() {
  const float f = std::fabs(CurrentSpeed() / m_Topspeed);
  const float upGearLimit = (1.0f / float(NoOfGears)) * float(m_GearNum + 1);
  const float downGearLimit = (1.0f / float(NoOfGears)) * float(m_GearNum);
  if (m_GearNum > 0 && f < downGearLimit) --m_GearNum;
  if (f > upGearLimit && m_GearNum < NoOfGears - 1) ++m_GearNum;
}

void CarController::refreshGearText() {
  Text* label = gearText.get();
  if (!label) return;
  if (brakeInput_ > 0.0f && reversing)
    label->text = "R";
  else if (m_GearNum == 0)
    label->text = "N";
  if (accelInput_ > 0.0f) label->text = kGearLabels[m_GearNum];
}

void CarController::addDownForce() {
  RigidBody& body = *wheelBody_;
  body.addForce(-transform().up() * m_Downforce * body.velocity().length(), ForceMode::Force);
}

void CarController::checkForWheelSpin() {
  for (int i = 0; i < 4; ++i) {
    const WheelHit& hit = m_WheelColliders[i]->groundHit();
    WheelEffects& effects = *m_WheelEffects[i];
    if (std::fabs(hit.forwardSlip) >= m_SlipLimit || std::fabs(hit.sidewaysSlip) >= m_SlipLimit) {
      effects.EmitTyreSmoke();
      // Only one screech starts per check, and none while another wheel screeches.
      bool anyPlaying = false;
      for (int k = 0; k < 4; ++k) anyPlaying = anyPlaying || m_WheelEffects[k]->PlayingAudio();
      if (!anyPlaying) effects.PlayAudio();
      continue;
    }
    if (effects.PlayingAudio()) effects.StopAudio();
    effects.EndSkidTrail();
  }
}

void CarController::tractionControl() {
  for (int i = 0; i < 4; ++i) {
    if (!isDriven(i)) continue;
    adjustTorque(m_WheelColliders[i]->groundHit().forwardSlip);
  }
}

void CarController::adjustTorque(float forwardSlip) {
  if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.0f) {
    m_CurrentTorque -= 10.0f * m_TractionControl;
  } else {
    m_CurrentTorque += 10.0f * m_TractionControl;
    if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
  }
}

RACER_REFLECT_IMPL(CarController)

}  // namespace racer
