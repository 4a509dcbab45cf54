#pragma once
// The player's car at the start of a race or a drive: the race set-up reads from the save
// store which car the player drives, its upgrade levels and the sound setting, hands them to
// the car before its first frame and gives the car its dashboard (CarDashboard). The car
// itself reads nothing from the store.
//
// RaceManager does this for the car it spawns. A scene that places the player's car itself
// carries a PlayerCarSetup listed before the car, so that it starts first; free roam lets the
// PlayerCarSetup place the chosen car at a spawn point.
//
// Scene file: {"type": "PlayerCarSetup"}, or {"type": "PlayerCarSetup", "playableVehicles":
// "PlayableVehicles", "spawnPoint": {"ref": 1}, "carParts": [{"ref": 2}]}
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "vehicle/car_controller.h"

namespace racer {

class GameObject;
class PlayableVehicles;
class ProgressStore;

/// What the save store says of the player's car.
struct PlayerCarTuning {
  int32_t vehicleNumber = 0;  ///< the car chosen in the garage (0..)
  CarUpgrades upgrades;       ///< that car's upgrade levels
  bool soundsOff = false;     ///< the sound setting is "OFF"

  /// Car `vehicle`'s levels and the sound setting.
  static PlayerCarTuning fromStore(const ProgressStore& store, int32_t vehicle);
};

/// The car chosen in the garage, as the save store has it ("Vehicle Number"; car 0 when the key
/// is missing). A stored value that is not one of `cars` (below 0, past the list, a car without
/// a template, or not a whole number: a damaged save) gives car 0 with one warning, tagged
/// `logTag`, naming the key and the value. The store is only read.
int32_t storedVehicleNumber(const ProgressStore& store, const PlayableVehicles& cars,
                            std::string_view logTag);

/// Makes `car` (an object with a CarController) the player's: hands in the tuning and adds
/// its dashboard. Call before the car's first frame. A car without a drive model is left alone.
void setUpPlayerCar(GameObject& car, const PlayerCarTuning& tuning);

/// Sets up every player's car (CarController::playerCar) of its scene at its start, as the
/// car chosen in the garage.
///
/// With a `spawnPoint` it first places the chosen car itself, when the scene is created: a
/// copy of that car's template (PlayableVehicles vehicles) at the spawn point, named
/// `carName`, carrying the objects of `carParts` (moved onto it at their authored offsets,
/// such as a sensor for doors). Its paint and colours are the car's shared materials, as
/// the garage left them. A stored car number the list does not have (a damaged save) gives
/// car 0, with a warning.
class PlayerCarSetup : public Behaviour {
 public:
  AssetRef<PlayableVehicles> playableVehicles;  ///< the cars to choose from (with spawnPoint)
  Ref<GameObject> spawnPoint;                   ///< where the chosen car is placed; unset: placed by the scene
  std::string carName = "Player";               ///< name of the placed car
  std::vector<Ref<GameObject>> carParts;        ///< moved onto the placed car, keeping their local pose

  template <class V>
  void reflect(V& v) {
    v("playableVehicles", playableVehicles)("spawnPoint", spawnPoint)("carName", carName)(
        "carParts", carParts);
  }
  RACER_REFLECT()

  void onCreate() override;
  void onStart() override;

  /// The car placed at the spawn point (unset without one).
  GameObject* placedCar() const;

 private:
  Ref<GameObject> placed_;
  int32_t vehicle_ = -1;  // the car number placed (-1: none placed)
};

}  // namespace racer
