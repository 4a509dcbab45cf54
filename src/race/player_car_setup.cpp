#include "race/player_car_setup.h"

#include "data/saved_keys.h"
#include "platform/core/errors.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/store/progress_store.h"
#include "presentation/car_dashboard.h"

namespace racer {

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

void setUpPlayerCar(GameObject& car, const PlayerCarTuning& tuning) {
  CarController* controller = car.getComponent<CarController>();
  if (!controller) return;
  controller->handIn(tuning.vehicleNumber, tuning.upgrades, tuning.soundsOff);
  if (!car.getComponent<CarDashboard>()) car.addComponent<CarDashboard>().car = controller;
}

void PlayerCarSetup::onStart() {
  const ProgressStore& store = context().store();
  const PlayerCarTuning tuning =
      PlayerCarTuning::fromStore(store, store.getInt(keys::kVehicleNumber, 0));
  for (CarController* car : scene().findComponents<CarController>())
    if (car->playerCar) setUpPlayerCar(car->gameObject(), tuning);
}

RACER_REFLECT_IMPL(PlayerCarSetup)

}  // namespace racer
