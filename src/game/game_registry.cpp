// The game's component and data asset types, registered by name for scene and
// asset files. Add a line here for every game type.
#include "game/game_registry.h"

#include "data/audio_data.h"
#include "data/input_data.h"
#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "platform/assets/data_asset.h"
#include "platform/scene/type_registry.h"
#include "track/track_surface.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

void registerGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  [[maybe_unused]] auto& r = TypeRegistry::instance();
  registerTrackTypes();
  registerDataAssetType<RaceData>("RaceData");
  registerDataAssetType<PlayableVehicles>("PlayableVehicles");
  registerDataAssetType<OpponentVehicles>("OpponentVehicles");
  registerDataAssetType<PlayerPrefsData>("PlayerPrefsData");
  registerDataAssetType<AudioData>("AudioData");
  registerDataAssetType<InputData>("InputData");
  r.add<WaypointCircuit>("WaypointCircuit");
  r.add<WaypointProgressTracker>("WaypointProgressTracker");
}

}  // namespace racer
