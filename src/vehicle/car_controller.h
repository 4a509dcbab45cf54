#pragma once
// CarController: the drive model of every car, with the player's upgrade
// bonuses and the nitro boost.
//
// A driver (CarUserControl for the player, CarAiControl for the computer) calls
// move() once per physics step with four normalised inputs; move() turns them into
// wheel torques and steer angles, helps the car hold its line, caps its speed,
// picks a gear, works out the engine revs, presses the car onto the road,
// switches the tyre effects and trims the engine torque by wheel slip.
//
// Speeds: currentSpeed is always miles per hour; topSpeed, the speed cap and
// `speed` are in the car's own unit (speedType).
//
// The car reads nothing from the save store and looks up no scene object by name: the race
// set-up hands in the player's car number, upgrade levels and sound setting (handIn()) before
// the car's first frame, and the player's dashboard (CarDashboard) shows the outputs below
// (speed, gearLabel(), gearFactor(), nitroTank()) and drives the nitro control. Read the
// driver's inputs with steerInput(), accelInput() and brakeInput().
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
enum class SpeedType : int32_t { Mph = 0, Kph = 1 };
RACER_ENUM_NAMES(SpeedType, "MPH", "KPH")

/// Upgrade levels of one car, bought in the garage (each 0..9).
struct CarUpgrades {
  int32_t topSpeed = 0;          ///< top-speed level
  int32_t acceleration = 0;      ///< torque level
  int32_t brakePower = 0;        ///< brake level
  int32_t tireTraction = 0;      ///< traction-control level
  int32_t steerSensitivity = 0;  ///< steering level
};

class CarController : public Behaviour {
 public:
  /// Number of forward gears, shared by every car.
  static constexpr int32_t kGearCount = 5;
  static constexpr float kMphPerMps = 2.23693629f;  ///< metres per second to miles per hour
  static constexpr float kKphPerMps = 3.6f;         ///< metres per second to km per hour

  CarController();

  // ---- Upgrades, nitro and dashboard (authored) ------------------------------------------
  int32_t vehicleNumber = 0;  ///< the car's number in the player's list (handed in for the player)
  bool playerCar = false;     ///< driven by the player: upgrades, nitro and its controls
  float nitroTopSpeed = 0.0f;    ///< added to topSpeed while nitro runs (car's speed unit, >= 0)
  float nitroFullTorque = 0.0f;  ///< added to fullTorqueOverAllWheels while nitro runs (N·m, >= 0)
  float nitroDuration = 0.0f;  ///< tank capacity (units; 1 unit = 1 s at spend rate 1, >= 0)
  float nitroSpendRate = 0.0f;   ///< tank units spent per second while nitro runs (>= 0)
  float nitroRefillRate = 0.0f;  ///< tank units regained per second while nitro is off (>= 0)
  Ref<GameObject> nitroEffect;   ///< visual nitro effect, shown while nitro runs (may be unset)
  /// Appended to the "Nitro Button" trigger by the player's dashboard: press starts nitro.
  EventTrigger::Entry nitroPress;
  /// Appended to the "Nitro Button" trigger by the player's dashboard: release stops nitro.
  EventTrigger::Entry nitroRelease;
  bool nitroRunning = false;  ///< nitro is running

  // Upgrade levels: applied at start to a player's car (handed in by the race set-up).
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

  // Which read-outs this car's dashboard (CarDashboard) drives.
  bool autoFindSpeedText = true;           ///< the "Speed Text" label
  bool autoFindGearText = true;            ///< the "Gear Text" label
  bool autoFindRpmSlider = true;           ///< the "RPM Slider" bar
  bool autoFindDistanceMetricText = true;  ///< the "MPH Text" unit label

  // ---- Drive model (authored) ------------------------------------------------------------
  CarDriveType driveType = CarDriveType::FourWheelDrive;  ///< driven wheels
  SpeedType speedType = SpeedType::Mph;                   ///< unit of topSpeed, the cap and `speed`
  float topSpeed = 200.0f;                                ///< top speed (car's speed unit, > 0)
  float fullTorqueOverAllWheels =
      0.0f;                           ///< engine torque ceiling over the driven wheels (N·m, >= 0)
  float reverseTorque = 0.0f;         ///< motor torque per wheel at full reverse (N·m, >= 0)
  float brakeTorque = 0.0f;           ///< brake torque per wheel at full brake (N·m, >= 0)
  float maxHandbrakeTorque = 0.0f;    ///< rear brake torque at full handbrake; set at start (N·m)
  float downforce = 100.0f;           ///< downforce per unit of speed (N per m/s, >= 0)
  float revRangeBoundary = 1.0f;      ///< end of the lowest gear's rev range (0..1)
  float slipLimit = 0.0f;             ///< slip at which a wheel spins or skids (> 0)
  Vec3 centreOfMassOffset;            ///< centre of mass of the body, local (m)
  float steerSensitivity = 0.0f;      ///< how fast the steering range narrows with speed (>= 0)
  float maximumSteerAngle = 0.0f;     ///< full-lock steer angle at standstill (deg, 0..60)
  float steerAngleAtMaxSpeed = 0.0f;  ///< full-lock steer angle once narrowed (deg, 0..60)
  float steerHelper = 0.0f;           ///< 0 = pure physics, 1 = velocity follows heading (0..1)
  float tractionControl = 0.0f;       ///< traction-control strength (0 = none, 0..1)
  std::array<Ref<WheelCollider>, 4> wheelColliders;  ///< FL, FR, RL, RR
  std::array<Ref<GameObject>, 4> wheelMeshes;        ///< visible wheels, same order
  std::array<Ref<WheelEffects>, 4> wheelEffects;     ///< tyre effects, same order

  // ---- Live state read by others ---------------------------------------------------------
  float speed = 0.0f;      ///< speed in the car's unit, refreshed by every speed-cap step
  bool reversing = false;  ///< the brake input is driving the car backwards

  template <class V>
  void reflect(V& v) {
    v("vehicleNumber", vehicleNumber)("playerCar", playerCar)("nitroTopSpeed", nitroTopSpeed)(
        "nitroFullTorque", nitroFullTorque)("nitroDuration", nitroDuration)(
        "nitroSpendRate", nitroSpendRate)("nitroRefillRate", nitroRefillRate)(
        "nitroFX", nitroEffect)("nitroON", nitroPress)("nitroOFF", nitroRelease)(
        "nitroOn", nitroRunning)("levelTopSpeed", levelTopSpeed)(
        "levelAcceleration", levelAcceleration)("levelBrakePower", levelBrakePower)(
        "levelTireTraction", levelTireTraction)("levelSteerSensitivity", levelSteerSensitivity)(
        "levelBonusTopSpeed", levelBonusTopSpeed)("levelBonusAcceleration", levelBonusAcceleration)(
        "levelBonusBrakePower", levelBonusBrakePower)(
        "levelBonusTireTraction", levelBonusTireTraction)("levelBonusSteerSensitivity",
                                                          levelBonusSteerSensitivity)(
        "autoFindSpeedText", autoFindSpeedText)("autoFindGearText", autoFindGearText)(
        "autoFindRPMSlider", autoFindRpmSlider)("autoFindDistanceMetricText",
                                                autoFindDistanceMetricText);
    v("m_CarDriveType", driveType)("m_SpeedType", speedType)("m_Topspeed", topSpeed)(
        "m_FullTorqueOverAllWheels", fullTorqueOverAllWheels)("m_ReverseTorque", reverseTorque)(
        "m_BrakeTorque", brakeTorque)("m_MaxHandbrakeTorque", maxHandbrakeTorque)(
        "m_Downforce", downforce)("m_RevRangeBoundary", revRangeBoundary)("m_SlipLimit", slipLimit)(
        "m_CentreOfMassOffset", centreOfMassOffset)("m_SteerSensitivity", steerSensitivity)(
        "m_MaximumSteerAngle", maximumSteerAngle)("m_SteerAngleAtMaxSpeed", steerAngleAtMaxSpeed)(
        "m_SteerHelper", steerHelper)("m_TractionControl", tractionControl)(
        "m_WheelColliders", wheelColliders)("m_WheelMeshes", wheelMeshes)("m_WheelEffects",
                                                                          wheelEffects);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// The whole driving interface, called once per physics step by the active driver.
  /// steering -1 (left) .. 1 (right); accel 0..1; footbrake -1 (full brake / reverse) .. 0;
  /// handbrake 0..1. Values outside are clamped; a positive footbrake counts as 0.
  void move(float steering, float accel, float footbrake, float handbrake);

  /// Hands in what the race set-up knows of the player's car: its number, its upgrade levels
  /// and whether sounds are off. Call before the car's first frame: the levels are applied
  /// at start (to a player's car only).
  void handIn(int32_t vehicle, const CarUpgrades& levels, bool soundsOff);

  /// Starts nitro when it is off and more than two tank units are left.
  void startNitro();
  /// Stops nitro when it runs.
  void stopNitro();

  // ---- Read-only properties --------------------------------------------------------------
  /// Speed in miles per hour, whatever speedType says.
  float currentSpeed() const;
  /// The same speed in the car's own unit (speedType), the unit of maxSpeed and `speed`.
  float currentSpeedInCarUnit() const;
  float maxSpeed() const { return topSpeed; }
  float currentSteerAngle() const { return steerAngle_; }
  float revs() const { return revs_; }
  float steerInput() const { return steerInput_; }  ///< last steering of move(), -1..1
  float accelInput() const { return accelInput_; }  ///< last throttle of move(), 0..1
  float brakeInput() const { return brakeInput_; }  ///< last footbrake of move(), 0..1
  /// The gear the dashboard shows: "N" standing in first gear, "R" reversing, "1".."5" under
  /// throttle; otherwise the last one shown. Empty before the first move() that sets it.
  const char* gearLabel() const { return gearLabel_; }

  /// The largest forward slip of the driven wheels on the ground (0 with none down): above
  /// slipLimit a driven wheel spins. For drivers that manage the throttle.
  float drivenWheelSlip() const;
  /// The lowest forward slip of the wheels on the ground (0 with none down, never above 0):
  /// below -slipLimit a wheel locks under the brake.
  float lockingWheelSlip() const;

  // ---- Working state, read by tools and tests --------------------------------------------
  int32_t gearNum() const { return gearNum_; }
  float gearFactor() const { return gearFactor_; }
  float currentTorque() const { return currentTorque_; }
  float nitroTank() const { return nitroAmount_; }
  bool audioMuted() const { return audioMuted_; }

  /// Unclamped interpolation: (1 - value) * from + value * to.
  static float unclampedLerp(float from, float to, float value) {
    return (1.0f - value) * from + value * to;
  }
  /// Eases a 0..1 factor towards 1: 1 - (1 - factor)^2.
  static float curveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

 private:
  void applyUpgrades();
  void startDriveModel();
  void applySteerHelper();
  void applyDrive(float accel, float footbrake);
  void capSpeed();
  void calculateGearFactor();
  void calculateRevs();
  void gearChanging();
  void refreshGearLabel();
  void addDownForce();
  void checkForWheelSpin();
  void applyTractionControl();
  void adjustTorque(float forwardSlip);
  bool isDriven(int slot) const;

  float nitroAmount_ = 0.0f;
  bool audioMuted_ = false;

  float steerAngle_ = 0.0f;
  int32_t gearNum_ = 0;
  float gearFactor_ = 0.0f;
  float oldRotation_ = 0.0f;
  float currentTorque_ = 0.0f;
  Ref<RigidBody> body_;
  Ref<RigidBody> wheelBody_;  // the body wheel collider 0 belongs to (the car's own)
  float revs_ = 0.0f;
  float accelInput_ = 0.0f;
  float brakeInput_ = 0.0f;
  float steerInput_ = 0.0f;
  const char* gearLabel_ = "";
};

}  // namespace racer
