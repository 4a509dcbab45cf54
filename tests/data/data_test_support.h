#pragma once
// A test engine whose asset root is the fixture folder tests/data/data, and a
// small behaviour that holds the shared data assets the way scenes do.
#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/engine/engine.h"
#include "platform/scene/behaviour.h"

namespace racer::test {

struct DataUser : Behaviour {
  AssetRef<RaceData> raceData;
  AssetRef<PlayableVehicles> playableVehicles;
  template <class V>
  void reflect(V& v) {
    v("raceData", raceData)("playableVehicles", playableVehicles);
  }
  RACER_REFLECT()
};

inline Engine::Config fixtureConfig() {
  Engine::Config c;
  c.inMemoryStore = true;
  c.assetRoot = RACER_TEST_DATA_DIR;
  return c;
}

inline void registerDataTestTypes() {
  registerGameTypes();
  if (!TypeRegistry::instance().find("DataUser")) TypeRegistry::instance().add<DataUser>("DataUser");
}

}  // namespace racer::test
