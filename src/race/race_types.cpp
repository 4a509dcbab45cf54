/*
 * Ties the race's component classes to the text names they are registered under, in one function
 * that fills the TypeRegistry passed to it. Each type gets a main name, in some cases an alias,
 * and named methods where an operation is to be found by its text.
 */
#include "race/race_types.h"

#include "platform/scene/type_registry.h"
#include "race/autopilot_assist.h"
#include "race/checkpoint_arch.h"
#include "race/checkpoint_gate.h"
#include "race/fall_recovery.h"
#include "race/player_car_setup.h"
#include "race/game_mode_setup.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"
#include "race/race_observer.h"

namespace racer {

void registerRaceTypes(TypeRegistry& r) {
  using M = RaceManager;
  // The strings are separate from the C++ names beside them: "GetPlayerData" runs loadPlayerData,
  // and "ResetLostPlayer" runs resetLostRacer. Renaming a member function leaves its string as it
  // is, while changing a string changes the name the registry is given.
  r.add<M>("Vek_SceneManager")
      .alias("RaceManager")
      .method("StartGame", &M::startGame)
      .method("GetPlayerData", &M::loadPlayerData)
      .method("AudioMusic", &M::startMusic)
      .method("PlayNextAudioTrack", &M::playNextTrack)
      .method("CalculateRacerPositions", &M::calculateRacerPositions)
      .method("PauseButton", &M::togglePause)
      .method("RestartButton", &M::restartRace)
      .method("LoadGarageButton", &M::loadGarage)
      .method("LoadNextLevelButton", &M::loadNextRace)
      .method("ResetLostPlayer", &M::resetLostRacer)
      .method("CalculateWaypoints", &M::layOutCheckpoints)
      .method("CleanUpWaypoints", &M::cleanUpCheckpoints);
  r.add<CheckpointGate>("Vek_Waypoint").alias("CheckpointGate");
  r.add<GameModeSetup>("Vek_LevelManager").alias("GameModeSetup");
  r.add<OpponentAssist>("Vek_AIHelper")
      .alias("OpponentAssist")
      .method("ResetTimer", &OpponentAssist::resetTimer);
  r.add<RaceObserver>("RaceObserver");
  r.add<FallRecovery>("FallRecovery");
  r.add<PlayerCarSetup>("PlayerCarSetup");
  r.add<AutopilotAssist>("AutopilotAssist");
  r.add<CheckpointArch>("CheckpointArch");
}

}  // namespace racer
