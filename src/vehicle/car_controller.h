#pragma once
// CarController: the drive model of every car, with the player's upgrade
// bonuses, the nitro boost and the dashboard read-outs.
//
// A driver (CarUserControl for the player, CarAiControl for the computer) calls
// Move once per physics step with four normalised inputs; Move turns them into
// wheel torques and steer angles, helps the car hold its line, caps its speed,
// picks a gear, works out the engine revs, presses the car onto the road,
// switches the tyre effects and trims the engine torque by wheel slip.
//
// Speeds: CurrentSpeed is always miles per hour; m_Topspeed, the speed cap and
// `speed` are in the car's own unit (m_SpeedType).
#include <array>
#include <cstdint>
#include <string>

#include "platform/json/enum_names.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/event_trigger.h"

namespace racer {

class GameObject;
class RigidBody;
class Slider;
class Text;
class WheelCollider;
class WheelEffects;

/// Which wheels get motor torque and traction control.
enum class CarDriveType : int32_t {
  FrontWheelDrive = 0,  ///< wheel slots 0 and 1
  RearWheelDrive = 1,   ///< wheel slots 2 and 3
  FourWheelDrive = 2,   ///< all four slots
};
RACER_ENUM_NAMES(CarDriveType, "FrontWheelDrive", "RearWheelDrive", "FourWheelDrive")

/// Unit of a car's top speed, speed cap and dashboard speed.
enum class SpeedType : int32_t { MPH = 0, KPH = 1 };
RACER_ENUM_NAMES(SpeedType, "MPH", "KPH")

class CarController : public Behaviour {
 public:
  /// Number of forward gears, shared by every car.
  static constexpr int32_t NoOfGears = 5;
  static constexpr float kMphPerMps = 2.23693629f;  ///< metres per second to miles per hour
  static constexpr float kKphPerMps = 3.6f;         ///< metres per second to km per hour

  CarController();

  // ---- Upgrades, nitro and dashboard (authored) ------------------------------------------
  int32_t vehicleNumber =
      0;                   ///< the car's number in the player's list; player: read from the store
  bool playerCar = false;  ///< driven by the player: upgrades, nitro and its controls
  float nitroTopSpeed = 0.0f;  ///< added to m_Topspeed while nitro runs (car's speed unit, >= 0)
  float nitroFullTorque =
      0.0f;                    ///< added to m_FullTorqueOverAllWheels while nitro runs (N·m, >= 0)
  float nitroDuration = 0.0f;  ///< tank capacity (units; 1 unit = 1 s at spend rate 1, >= 0)
  float nitroSpendRate = 0.0f;   ///< tank units spent per second while nitro runs (>= 0)
  float nitroRefillRate = 0.0f;  ///< tank units regained per second while nitro is off (>= 0)
  Ref<GameObject> nitroFX;       ///< visual nitro effect, shown while nitro runs (may be unset)
  EventTrigger::Entry nitroON;   ///< appended to the "Nitro Button" trigger: press starts nitro
  EventTrigger::Entry nitroOFF;  ///< appended to the "Nitro Button" trigger: release stops nitro
  bool nitroOn = false;          ///< nitro is running

  int32_t levelTopSpeed = 0;                 ///< top-speed upgrade level (0..9)
  int32_t levelAcceleration = 0;             ///< torque upgrade level (0..9)
  int32_t levelBrakePower = 0;               ///< brake upgrade level (0..9)
  int32_t levelTireTraction = 0;             ///< traction-control upgrade level (0..9)
  int32_t levelSteerSensitivity = 0;         ///< steering upgrade level (0..9)
  float levelBonusTopSpeed = 5.0f;           ///< top speed per level (car's speed unit)
  float levelBonusAcceleration = 75.0f;      ///< full torque per level (N·m)
  float levelBonusBrakePower = 100.0f;       ///< brake torque per level (N·m)
  float levelBonusTireTraction = 0.04f;      ///< traction control per level (0..1 scale)
  float levelBonusSteerSensitivity = 0.02f;  ///< steer sensitivity per level

  bool autoFindSpeedText = true;           ///< look up "Speed Text" at start
  bool autoFindGearText = true;            ///< look up "Gear Text" at start
  bool autoFindRPMSlider = true;           ///< look up "RPM Slider" at start
  bool autoFindDistanceMetricText = true;  ///< look up "MPH Text" at start

  // ---- Drive model (authored) ------------------------------------------------------------
  CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;  ///< driven wheels
  SpeedType m_SpeedType = SpeedType::MPH;  ///< unit of m_Topspeed, the cap and `speed`
  float m_Topspeed = 200.0f;               ///< top speed (car's speed unit, > 0)
  float m_FullTorqueOverAllWheels =
      0.0f;                           ///< engine torque ceiling over the driven wheels (N·m, >= 0)
  float m_ReverseTorque = 0.0f;       ///< motor torque per wheel at full reverse (N·m, >= 0)
  float m_BrakeTorque = 0.0f;         ///< brake torque per wheel at full brake (N·m, >= 0)
  float m_MaxHandbrakeTorque = 0.0f;  ///< rear brake torque at full handbrake; set at start (N·m)
  float m_Downforce = 100.0f;         ///< downforce per unit of speed (N per m/s, >= 0)
  float m_RevRangeBoundary = 1.0f;    ///< end of the lowest gear's rev range (0..1)
  float m_SlipLimit = 0.0f;           ///< slip at which a wheel spins or skids (> 0)
  Vec3 m_CentreOfMassOffset;          ///< centre of mass of the body, local (m)
  float m_SteerSensitivity = 0.0f;    ///< how fast the steering range narrows with speed (>= 0)
  float m_MaximumSteerAngle = 0.0f;   ///< full-lock steer angle at standstill (deg, 0..60)
  float m_SteerAngleAtMaxSpeed = 0.0f;  ///< full-lock steer angle once narrowed (deg, 0..60)
  float m_SteerHelper = 0.0f;           ///< 0 = pure physics, 1 = velocity follows heading (0..1)
  float m_TractionControl = 0.0f;       ///< traction-control strength (0 = none, 0..1)
  std::array<Ref<WheelCollider>, 4> m_WheelColliders;  ///< FL, FR, RL, RR
  std::array<Ref<GameObject>, 4> m_WheelMeshes;        ///< visible wheels, same order
  std::array<Ref<WheelEffects>, 4> m_WheelEffects;     ///< tyre effects, same order

  // ---- Live state read by others ---------------------------------------------------------
  float speed = 0.0f;      ///< speed in the car's unit, refreshed by every speed-cap step
  bool reversing = false;  ///< the brake input is driving the car backwards

  template <class V>
  void reflect(V& v) {
    v("vehicleNumber", vehicleNumber)("playerCar", playerCar)("nitroTopSpeed", nitroTopSpeed)(
        "nitroFullTorque", nitroFullTorque)("nitroDuration", nitroDuration)(
        "nitroSpendRate", nitroSpendRate)("nitroRefillRate", nitroRefillRate)("nitroFX", nitroFX)(
        "nitroON", nitroON)("nitroOFF", nitroOFF)("nitroOn", nitroOn)(
        "levelTopSpeed", levelTopSpeed)("levelAcceleration", levelAcceleration)(
        "levelBrakePower", levelBrakePower)("levelTireTraction", levelTireTraction)(
        "levelSteerSensitivity", levelSteerSensitivity)("levelBonusTopSpeed", levelBonusTopSpeed)(
        "levelBonusAcceleration", levelBonusAcceleration)("levelBonusBrakePower",
                                                          levelBonusBrakePower)(
        "levelBonusTireTraction", levelBonusTireTraction)("levelBonusSteerSensitivity",
                                                          levelBonusSteerSensitivity)(
        "autoFindSpeedText", autoFindSpeedText)("autoFindGearText", autoFindGearText)(
        "autoFindRPMSlider", autoFindRPMSlider)("autoFindDistanceMetricText",
                                                autoFindDistanceMetricText);
    v("m_CarDriveType", m_CarDriveType)("m_SpeedType", m_SpeedType)("m_Topspeed", m_Topspeed)(
        "m_FullTorqueOverAllWheels", m_FullTorqueOverAllWheels)("m_ReverseTorque", m_ReverseTorque)(
        "m_BrakeTorque", m_BrakeTorque)("m_MaxHandbrakeTorque", m_MaxHandbrakeTorque)(
        "m_Downforce", m_Downforce)("m_RevRangeBoundary", m_RevRangeBoundary)(
        "m_SlipLimit", m_SlipLimit)("m_CentreOfMassOffset", m_CentreOfMassOffset)(
        "m_SteerSensitivity", m_SteerSensitivity)("m_MaximumSteerAngle", m_MaximumSteerAngle)(
        "m_SteerAngleAtMaxSpeed", m_SteerAngleAtMaxSpeed)("m_SteerHelper", m_SteerHelper)(
        "m_TractionControl", m_TractionControl)("m_WheelColliders", m_WheelColliders)(
        "m_WheelMeshes", m_WheelMeshes)("m_WheelEffects", m_WheelEffects);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// The whole driving interface, called once per physics step by the active driver.
  /// steering -1 (left) .. 1 (right); accel 0..1; footbrake -1 (full brake / reverse) .. 0;
  /// handbrake 0..1. Values outside are clamped; a positive footbrake counts as 0.
  void Move(float steering, float accel, float footbrake, float handbrake);

  /// Starts nitro when it is off and more than two tank units are left.
  void NitroOn();
  /// Stops nitro when it runs.
  void NitroOff();

  // ---- Read-only properties --------------------------------------------------------------
  /// Speed in miles per hour, whatever m_SpeedType says.
  float CurrentSpeed() const;
  /// The same speed in the car's own unit (m_SpeedType), the unit of MaxSpeed and `speed`.
  float CurrentSpeedInCarUnit() const;
  float MaxSpeed() const { return m_Topspeed; }
  float CurrentSteerAngle() const { return m_SteerAngle; }
  float Revs() const { return revs_; }
  float AccelInput() const { return accelInput_; }
  float BrakeInput() const { return brakeInput_; }
  bool Skidding() const { return false; }

  // ---- Working state, read by tools and tests --------------------------------------------
  int32_t gearNum() const { return m_GearNum; }
  float gearFactor() const { return m_GearFactor; }
  float currentTorque() const { return m_CurrentTorque; }
  float nitroTank() const { return nitroAmount; }
  bool audioMuted() const { return isAudioMuted; }

  /// Unclamped interpolation: (1 - value) * from + value * to.
  static float ULerp(float from, float to, float value) {
    return (1.0f - value) * from + value * to;
  }
  /// Eases a 0..1 factor towards 1: 1 - (1 - factor)^2.
  static float CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

 private:
  void startTuningAndDashboard();
  void startDriveModel();
  void steerHelper();
  void applyDrive(float accel, float footbrake);
  void capSpeed();
  const std::string& speedLabel();
  void calculateGearFactor();
  void calculateRevs();
  void gearChanging();
  void refreshGearText();
  void addDownForce();
  void checkForWheelSpin();
  void tractionControl();
  void adjustTorque(float forwardSlip);
  bool isDriven(int slot) const;

  Ref<Slider> nitroSlider;
  Ref<Text> distanceMetricText;
  Ref<Text> speedText;
  Ref<Text> gearText;
  Ref<Slider> RPMSlider;
  float nitroAmount = 0.0f;
  bool isAudioMuted = false;

  float m_SteerAngle = 0.0f;
  int32_t m_GearNum = 0;
  float m_GearFactor = 0.0f;
  float m_OldRotation = 0.0f;
  float m_CurrentTorque = 0.0f;
  Ref<RigidBody> m_Rigidbody;
  Ref<RigidBody> wheelBody_;  // the body wheel collider 0 belongs to (the car's own)
  float revs_ = 0.0f;
  float accelInput_ = 0.0f;
  float brakeInput_ = 0.0f;
  std::string speedLabel_;  // formatF0(speed) for the whole number speedLabelValue_
  double speedLabelValue_ = 0.0;
  bool speedLabelValid_ = false;
};

}  // namespace racer
