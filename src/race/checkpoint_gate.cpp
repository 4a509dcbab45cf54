/*
 * Turns a trigger contact into a checkpoint report: onStart finds the race manager on the parent
 * object, and onTriggerEnter compares the name of the car's root with each racer's configured
 * name.
 */
#include "race/checkpoint_gate.h"

#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "platform/physics/collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(CheckpointGate)

void CheckpointGate::onStart() {
  GameObject* parent = gameObject().transform().parentObject();
  // This replaces whatever reference the scene data supplied.
  sceneManager = parent ? parent->getComponent<RaceManager>() : nullptr;
}

void CheckpointGate::onTriggerEnter(Collider& other) {
  // A car's colliders sit directly under its root object, which bears the racer's name.
  const GameObject* root = other.gameObject().transform().parentObject();
  if (!root) return;
  const std::string& name = root->name();

  RaceManager& manager = *sceneManager;
  const int n = manager.racerCount();
  for (int i = 0; i < n; ++i) {
    // Racer 0 is the player and opponents follow, so racer 1 reads opponentNames[0]; at() throws
    // if the list is too short.
    const std::string& expected =
        i == 0 ? require(manager.playableVehicles.get(), "playableVehicles").playerName
               : require(manager.opponentVehicles.get(), "opponentVehicles")
                     .opponentNames.at(size_t(i - 1));
    if (name == expected) manager.checkpointEntered(i, waypointNumber);
  }
}

}  // namespace racer
