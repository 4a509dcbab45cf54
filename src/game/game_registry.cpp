// The game's component and data asset types, registered by name for scene and
// asset files. Add a line here for every game type.
#include "game/game_registry.h"

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "garage/garage_types.h"
#include "platform/assets/data_asset.h"
#include "platform/scene/type_registry.h"
#include "props/props_types.h"
#include "presentation/presentation_types.h"
#include "presentation/race_front_end_types.h"
#include "race/race_types.h"
#include "track/track_surface.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_body.h"
#include "vehicle/car_controller.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"
#include "vehicle/wheel_effects.h"
#include "vehicle/car_effects_types.h"

namespace racer {

// The static flag turns later calls into no-ops. It is set before the work starts, so a call made
// again from inside one of the register helpers returns at once too.
void registerGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  // The one registry object takes the r.add calls below and is handed to the helpers that ask for
  // it. The track types and the data assets are registered without it.
  [[maybe_unused]] auto& r = TypeRegistry::instance();
  registerTrackTypes();
  registerPropsTypes(r);
  registerDataAssetType<RaceData>("RaceData");
  registerDataAssetType<PlayableVehicles>("PlayableVehicles");
  registerDataAssetType<OpponentVehicles>("OpponentVehicles");
  registerDataAssetType<PlayerPrefsData>("PlayerPrefsData");
  registerDataAssetType<AudioData>("AudioData");
  registerDataAssetType<InputData>("InputData");
  r.add<WaypointCircuit>("WaypointCircuit");
  r.add<WaypointProgressTracker>("WaypointProgressTracker");
  registerRaceTypes(r);
  registerGarageTypes(r);
  registerPresentationTypes(r);
  registerRaceFrontEndTypes(r);
  // The strings are what data refers to, and they need not match the C++ names: "NitroOn" is bound
  // to startNitro. The member can be renamed freely, but a changed string breaks whatever looks
  // the method up by it.
  r.add<CarController>("CarController")
      .method("NitroOn", &CarController::startNitro)
      .method("NitroOff", &CarController::stopNitro);
  r.add<CarUserControl>("CarUserControl");
  r.add<CarBody>("CarBody");
  // Both spellings lead to the same class, so data written with either one still resolves.
  r.add<CarAiControl>("CarAIControl").alias("CarAiControl");
  r.add<WheelEffects>("WheelEffects")
      .method("EmitTyreSmoke", &WheelEffects::emitTyreSmoke)
      .method("PlayAudio", &WheelEffects::playAudio)
      .method("StopAudio", &WheelEffects::stopAudio)
      .method("EndSkidTrail", &WheelEffects::endSkidTrail);
  registerCarEffectsTypes(r);
}

}  // namespace racer
