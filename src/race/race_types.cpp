#include "race/race_types.h"

#include "platform/scene/type_registry.h"
#include "race/autopilot_assist.h"
#include "race/checkpoint_gate.h"
#include "race/fall_recovery.h"
#include "race/game_mode_setup.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"
#include "race/race_observer.h"

namespace racer {

void registerRaceTypes(TypeRegistry& r) {
  using M = RaceManager;
  r.add<M>("Vek_SceneManager")
      .alias("RaceManager")
      .method("StartGame", &M::StartGame)
      .method("GetPlayerData", &M::GetPlayerData)
      .method("AudioMusic", &M::AudioMusic)
      .method("PlayNextAudioTrack", &M::PlayNextAudioTrack)
      .method("CalculateRacerPositions", &M::CalculateRacerPositions)
      .method("PauseButton", &M::PauseButton)
      .method("RestartButton", &M::RestartButton)
      .method("LoadGarageButton", &M::LoadGarageButton)
      .method("LoadNextLevelButton", &M::LoadNextLevelButton)
      .method("ResetLostPlayer", &M::ResetLostPlayer)
      .method("CalculateWaypoints", &M::CalculateWaypoints)
      .method("CleanUpWaypoints", &M::CleanUpWaypoints);
  r.add<CheckpointGate>("Vek_Waypoint").alias("CheckpointGate");
  r.add<GameModeSetup>("Vek_LevelManager")
      .alias("GameModeSetup")
      .method("DisableLoadingImage", &GameModeSetup::DisableLoadingImage);
  r.add<OpponentAssist>("Vek_AIHelper")
      .alias("OpponentAssist")
      .method("ResetTimer", &OpponentAssist::ResetTimer);
  r.add<RaceObserver>("RaceObserver");
  r.add<FallRecovery>("FallRecovery");
  r.add<AutopilotAssist>("AutopilotAssist");
}

}  // namespace racer
