#pragma once
// The player's car at the start of a race or a drive: the race set-up reads from the save
// store which car the player drives, its upgrade levels and the sound setting, hands them to
// the car before its first frame and gives the car its dashboard (CarDashboard). The car
// itself reads nothing from the store.
//
// RaceManager does this for the car it spawns. A scene that places the player's car itself
// (free roam) carries a PlayerCarSetup listed before the car, so that it starts first.
//
// Scene file: {"type": "PlayerCarSetup"}
#include <cstdint>

#include "platform/scene/behaviour.h"
#include "vehicle/car_controller.h"

namespace racer {

class GameObject;
class ProgressStore;

/// What the save store says of the player's car.
struct PlayerCarTuning {
  int32_t vehicleNumber = 0;  ///< the car chosen in the garage (0..)
  CarUpgrades upgrades;       ///< that car's upgrade levels
  bool soundsOff = false;     ///< the sound setting is "OFF"

  /// Car `vehicle`'s levels and the sound setting.
  static PlayerCarTuning fromStore(const ProgressStore& store, int32_t vehicle);
};

/// Makes `car` (an object with a CarController) the player's: hands in the tuning and adds
/// its dashboard. Call before the car's first frame. A car without a drive model is left alone.
void setUpPlayerCar(GameObject& car, const PlayerCarTuning& tuning);

/// Sets up every player's car (CarController::playerCar) of its scene at its start, as the
/// car chosen in the garage.
class PlayerCarSetup : public Behaviour {
 public:
  template <class V>
  void reflect(V&) {}
  RACER_REFLECT()

  void onStart() override;
};

}  // namespace racer
