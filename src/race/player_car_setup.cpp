/*
 * Turns what the save store holds about the player's car into a car ready to drive.
 * storedVehicleNumber picks the car, PlayerCarTuning::fromStore reads its upgrade levels and the
 * sound setting, and setUpPlayerCar hands them to the car's controller. PlayerCarSetup ties this
 * to the scene: onCreate may place the chosen car and keeps its number in vehicle_, and onStart
 * tunes the player's cars with that number, or with the stored one if nothing was placed.
 */
#include "race/player_car_setup.h"

#include <algorithm>
#include <optional>

#include "data/playable_vehicles.h"
#include "data/saved_keys.h"
#include "platform/core/log.h"
#include "platform/core/errors.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/store/progress_store.h"
#include "presentation/car_dashboard.h"

namespace racer {

// The upgrade keys are built from the vehicle number, so each car has its own levels; a missing
// key reads as level 0, and a missing sound setting as on.
PlayerCarTuning PlayerCarTuning::fromStore(const ProgressStore& store, int32_t vehicle) {
  PlayerCarTuning t;
  t.vehicleNumber = vehicle;
  const int32_t v = vehicle;
  t.upgrades.topSpeed = store.getInt(keys::carTopSpeedLevel(v), 0);
  t.upgrades.acceleration = store.getInt(keys::carTorqueLevel(v), 0);
  t.upgrades.brakePower = store.getInt(keys::carBrakeLevel(v), 0);
  t.upgrades.tireTraction = store.getInt(keys::carTireTractionLevel(v), 0);
  t.upgrades.steerSensitivity = store.getInt(keys::carSteerSensitivityLevel(v), 0);
  t.soundsOff = store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff;
  return t;
}

int32_t storedVehicleNumber(const ProgressStore& store, const PlayableVehicles& cars,
                            std::string_view logTag) {
  // entry() keeps the value's type, so a number saved as text or as a float can be told from a
  // whole one and quoted in the warning. A missing key gives car 0 without a warning.
  const std::optional<ProgressStore::Entry> stored = store.entry(keys::kVehicleNumber);
  if (!stored) return 0;
  std::string shown;
  switch (stored->type) {
    case ProgressStore::Entry::Type::Int: {
      const int32_t v = stored->i;
      // The sign is tested before the cast, which would turn -1 into a huge index. With six cars,
      // 5 is returned if its template is set, while 6 goes on to the warning "(0 to 5)".
      if (v >= 0 && size_t(v) < cars.vehicles.size() && cars.vehicles[size_t(v)].get()) return v;
      shown = std::to_string(v);
      break;
    }
    case ProgressStore::Entry::Type::Float: shown = std::to_string(stored->f); break;
    case ProgressStore::Entry::Type::String: shown = "\"" + stored->s + "\""; break;
  }
  Log::warning(std::string(logTag), "the stored \"" + std::string(keys::kVehicleNumber) + "\" " + shown +
                                        " is not one of the cars (0 to " +
                                        std::to_string(int(cars.vehicles.size()) - 1) + "); car 0 is driven");
  return 0;
}

void setUpPlayerCar(GameObject& car, const PlayerCarTuning& tuning) {
  CarController* controller = car.getComponent<CarController>();
  if (!controller) return;
  controller->handIn(tuning.vehicleNumber, tuning.upgrades, tuning.soundsOff);
  // A dashboard already on the car is kept, so setting the car up twice does not add a second one.
  if (!car.getComponent<CarDashboard>()) car.addComponent<CarDashboard>().car = controller;
}

void PlayerCarSetup::onCreate() {
  if (!scene().isPlaying() || !spawnPoint) return;
  const PlayableVehicles& cars = require(playableVehicles.get(), "playableVehicles");
  const int32_t vehicle = storedVehicleNumber(context().store(), cars, "race");
  vehicle_ = vehicle;
  const Transform& at = spawnPoint->transform();
  // Any number other than 0 was returned only after its template was found, so this check can fail
  // only for car 0.
  GameObject& car = scene().instantiate(require(cars.vehicles[size_t(vehicle)].get(), "car 0's template"),
                                        at.position(), at.rotation());
  car.setName(carName);
  for (const Ref<GameObject>& part : carParts)
    if (GameObject* p = part.get()) p->transform().setParent(&car.transform(), /*keepWorldPose=*/false);
  placed_ = car;
}

GameObject* PlayerCarSetup::placedCar() const { return placed_.get(); }

void PlayerCarSetup::onStart() {
  const ProgressStore& store = context().store();
  // The car placed here, or the stored one (never below 0: a damaged save drives car 0).
  const int32_t vehicle = vehicle_ >= 0 ? vehicle_ : std::max(store.getInt(keys::kVehicleNumber, 0), 0);
  const PlayerCarTuning tuning = PlayerCarTuning::fromStore(store, vehicle);
  for (CarController* car : scene().findComponents<CarController>())
    if (car->playerCar) setUpPlayerCar(car->gameObject(), tuning);
}

RACER_REFLECT_IMPL(PlayerCarSetup)

}  // namespace racer
