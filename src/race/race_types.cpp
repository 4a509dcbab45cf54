/*
 * Binds the race's components to the text names the registry knows them by, and attaches the
 * methods that can be reached by name. StartGame is spelled here exactly as the race manager's
 * onStart passes it to invoke.
 */
#include "race/race_types.h"

#include "platform/scene/type_registry.h"
#include "race/autopilot_assist.h"
#include "race/race_observer.h"
#include "race/vek_ai_helper.h"
#include "race/vek_level_manager.h"
#include "race/vek_scene_manager.h"
#include "race/vek_waypoint.h"

namespace racer {

void registerRaceTypes(TypeRegistry& r) {
  using M = Vek_SceneManager;
  // The method names are plain strings that the compiler does not compare with the members beside
  // them, so a renamed member needs its string looked at separately, along with whatever uses that
  // string.
  r.add<M>("Vek_SceneManager")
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
  r.add<Vek_Waypoint>("Vek_Waypoint");
  r.add<Vek_LevelManager>("Vek_LevelManager")
      .method("DisableLoadingImage", &Vek_LevelManager::DisableLoadingImage);
  r.add<Vek_AIHelper>("Vek_AIHelper").method("ResetTimer", &Vek_AIHelper::ResetTimer);
  r.add<RaceObserver>("RaceObserver");
  r.add<AutopilotAssist>("AutopilotAssist");
}

}  // namespace racer
